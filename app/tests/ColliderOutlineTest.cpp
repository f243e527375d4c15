/*
 * Checks that a polygon's outline comes out as pairs of points, one pair per edge, with the
 * closing edge first.
 */
#include "ColliderOverlay.h"

#include <gtest/gtest.h>

#include <vector>

#include <glm/vec3.hpp>

namespace {

std::vector<glm::vec3> Outline(const std::vector<glm::vec3>& polygon) {
  std::vector<glm::vec3> emitted;
  // The vertices go in as packed floats, three to a vertex. An empty vector has no element 0 to
  // point at, hence the null.
  EmitPolygonOutline(static_cast<int>(polygon.size()), polygon.empty() ? nullptr : &polygon[0].x,
                     [&](float x, float y, float z) { emitted.emplace_back(x, y, z); });
  return emitted;
}

const glm::vec3 a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, d{-1, -2, -3};

TEST(ColliderOutline, TriangleGivesItsThreeSegmentsStartingFromTheLastVertex) {
  EXPECT_EQ(Outline({a, b, c}), (std::vector<glm::vec3>{c, a, a, b, b, c}));
}

TEST(ColliderOutline, QuadIsClosed) {
  EXPECT_EQ(Outline({a, b, c, d}), (std::vector<glm::vec3>{d, a, a, b, b, c, c, d}));
}

TEST(ColliderOutline, PolygonWithoutVerticesEmitsNothing) { EXPECT_TRUE(Outline({}).empty()); }

}  // namespace
