#include "render/OutlineSegments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace {

std::vector<glm::vec3> Outline(const std::vector<glm::vec3>& polygon) {
  std::vector<glm::vec3> emitted;
  EmitPolygonOutline(static_cast<int>(polygon.size()), polygon.empty() ? nullptr : &polygon[0].x,
                     [&](const glm::vec3& from, const glm::vec3& to) {
                       emitted.push_back(from);
                       emitted.push_back(to);
                     });
  return emitted;
}

const glm::vec3 a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, d{-1, -2, -3};

TEST(OutlineSegments, TriangleGivesItsThreeSegmentsStartingFromTheLastVertex) {
  EXPECT_EQ(Outline({a, b, c}), (std::vector<glm::vec3>{c, a, a, b, b, c}));
}

TEST(OutlineSegments, QuadIsClosed) {
  EXPECT_EQ(Outline({a, b, c, d}), (std::vector<glm::vec3>{d, a, a, b, b, c, c, d}));
}

TEST(OutlineSegments, PolygonWithoutVerticesEmitsNothing) { EXPECT_TRUE(Outline({}).empty()); }

// The segments of the given polygons' outlines, each once, as sorted vertex pairs.
std::vector<std::pair<glm::vec3, glm::vec3>> UniqueSegments(const std::vector<std::vector<glm::vec3>>& polygons) {
  TOutlineSegments segments;
  for (const auto& polygon : polygons)
    EmitPolygonOutline(static_cast<int>(polygon.size()), &polygon[0].x,
                       [&](const glm::vec3& from, const glm::vec3& to) { segments.Add(from, to); });
  std::vector<std::pair<glm::vec3, glm::vec3>> pairs;
  for (const auto& segment : segments.Unique()) pairs.emplace_back(segment.from, segment.to);
  return pairs;
}

TEST(OutlineSegments, AnEdgeSharedByTwoFacesIsDrawnOnce) {
  // Two triangles of the quad a b c d, wound the same way: the diagonal a-c runs in opposite
  // directions in the two.
  const auto pairs = UniqueSegments({{a, b, c}, {a, c, d}});
  EXPECT_EQ(pairs.size(), 5u);
  for (const auto& [from, to] : pairs) EXPECT_NE(from, to);
  EXPECT_EQ(
      std::count(pairs.begin(), pairs.end(), std::pair(d, a)) + std::count(pairs.begin(), pairs.end(), std::pair(a, d)),
      1);
}

TEST(OutlineSegments, EdgesOfDifferentShapesThatOnlyTouchStayApart) {
  const glm::vec3 e{1, 2, 3.0001f};
  EXPECT_EQ(UniqueSegments({{a, b, c}, {e, b, c}}).size(), 5u);  // b-c shared, a and e differ
  EXPECT_EQ(UniqueSegments({{a, b, c}, {a, b, c}}).size(), 3u);  // the same face twice
}

}  // namespace
