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

const glm::vec3 kA{1, 2, 3}, kB{4, 5, 6}, kC{7, 8, 9}, kD{-1, -2, -3};

TEST(OutlineSegments, TriangleGivesItsThreeSegmentsStartingFromTheLastVertex) {
  EXPECT_EQ(Outline({kA, kB, kC}), (std::vector<glm::vec3>{kC, kA, kA, kB, kB, kC}));
}

TEST(OutlineSegments, QuadIsClosed) {
  EXPECT_EQ(Outline({kA, kB, kC, kD}), (std::vector<glm::vec3>{kD, kA, kA, kB, kB, kC, kC, kD}));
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
  // Two triangles of the quad A B C D, wound the same way: the diagonal A-C runs in opposite
  // directions in the two.
  const auto pairs = UniqueSegments({{kA, kB, kC}, {kA, kC, kD}});
  EXPECT_EQ(pairs.size(), 5u);
  for (const auto& [from, to] : pairs) EXPECT_NE(from, to);
  EXPECT_EQ(std::count(pairs.begin(), pairs.end(), std::pair(kD, kA)) +
                std::count(pairs.begin(), pairs.end(), std::pair(kA, kD)),
            1);
}

TEST(OutlineSegments, EdgesOfDifferentShapesThatOnlyTouchStayApart) {
  const glm::vec3 e{1, 2, 3.0001f};
  EXPECT_EQ(UniqueSegments({{kA, kB, kC}, {e, kB, kC}}).size(), 5u);   // B-C shared, A and e differ
  EXPECT_EQ(UniqueSegments({{kA, kB, kC}, {kA, kB, kC}}).size(), 3u);  // the same face twice
}

}  // namespace
