#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "scene/GLFile3DS.h"
#include "tools/RobotHull.h"

namespace {

// Where the robot puts the hull: it adds this to every vertex of the file's first mesh.
const glm::vec3 kRobotOffset(-2, 3, 0);

std::vector<std::uint8_t> CommittedHull() {
  std::ifstream file(VORLIX_ROBOT_HULL_FILE, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The hull's first mesh as the robot sees it: read by our reader and moved into the robot frame.
TMeshObject HullInRobotFrame() {
  TMeshObject hull = Read3DSMeshes(CommittedHull(), "robot3.3ds").at(0);
  hull.Translate(kRobotOffset);
  return hull;
}

TEST(RobotHull, TheCommittedFileIsWhatTheGeneratorWrites) {
  const std::vector<std::uint8_t> committed = CommittedHull();
  ASSERT_FALSE(committed.empty()) << "cannot read " << VORLIX_ROBOT_HULL_FILE;
  EXPECT_TRUE(committed == MakeRobotHull3DS())
      << "data/robot3.3ds is out of date: build the target update_robot_hull and commit the file";
}

TEST(RobotHull, FitsBetweenTheWheelsAndAboveTheCasters) {
  const TMeshObject hull = HullInRobotFrame();
  EXPECT_EQ(hull.Name(), "Chassis");
  glm::vec3 low(1e9f), high(-1e9f);
  for (const glm::vec3& v : hull.Vertices()) {
    low = glm::min(low, v);
    high = glm::max(high, v);
  }
  // Span x -16..8, y 3..11, z -10..10 of the robot frame.
  EXPECT_EQ(low, glm::vec3(-16, 3, -10));
  EXPECT_EQ(high, glm::vec3(8, 11, 10));
  // Casters reach up to y = 2; the wheels' inner faces stand at |z| = 12.5 - 1 = 11.5.
  EXPECT_GT(low.y, 2.0f);
  EXPECT_LT(std::max(-low.z, high.z), 11.5f);
}

using TPoint = std::tuple<float, float, float>;

// The hull's faces grouped into shells: faces that share a corner position are in one shell.
std::map<TPoint, std::vector<glm::uvec3>> ShellsOf(const TMeshObject& mesh) {
  std::map<TPoint, TPoint> parent;
  const auto findRoot = [&parent](TPoint p) {
    while (parent.at(p) != p) p = parent.at(p);
    return p;
  };
  const auto pointOf = [&mesh](std::uint32_t i) {
    const glm::vec3& v = mesh.Vertices()[i];
    return TPoint(v.x, v.y, v.z);
  };
  for (const glm::uvec3& f : mesh.Faces()) {
    for (int j = 0; j < 3; ++j) parent.emplace(pointOf(f[j]), pointOf(f[j]));
    parent[findRoot(pointOf(f.y))] = findRoot(pointOf(f.x));
    parent[findRoot(pointOf(f.z))] = findRoot(pointOf(f.x));
  }
  std::map<TPoint, std::vector<glm::uvec3>> shells;
  for (const glm::uvec3& f : mesh.Faces()) shells[findRoot(pointOf(f.x))].push_back(f);
  return shells;
}

TEST(RobotHull, IsMadeOfClosedOutwardFacingShellsOfAFewHundredTriangles) {
  const TMeshObject hull = HullInRobotFrame();
  EXPECT_GE(hull.Faces().size(), 100u);
  EXPECT_LE(hull.Faces().size(), 400u);

  const auto shells = ShellsOf(hull);
  EXPECT_EQ(shells.size(), 2u) << "the body and the cabin";
  for (const auto& [key, faces] : shells) {
    // Closed: each directed edge, compared by position (the reader may have copied vertices),
    // is matched by the same edge in the opposite direction exactly once.
    std::map<std::pair<TPoint, TPoint>, int> edges;
    double volume6 = 0;
    for (const glm::uvec3& f : faces) {
      for (int j = 0; j < 3; ++j) {
        const glm::vec3& a = hull.Vertices()[f[j]];
        const glm::vec3& b = hull.Vertices()[f[(j + 1) % 3]];
        ++edges[{TPoint(a.x, a.y, a.z), TPoint(b.x, b.y, b.z)}];
      }
      const glm::dvec3 a(hull.Vertices()[f.x]), b(hull.Vertices()[f.y]), c(hull.Vertices()[f.z]);
      volume6 += glm::dot(a, glm::cross(b, c));
    }
    for (const auto& [edge, count] : edges) {
      ASSERT_EQ(count, 1) << "edge used twice in one direction";
      ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << "open edge";
    }
    // Counter-clockwise faces seen from outside enclose a positive volume.
    EXPECT_GT(volume6 / 6, 100.0);
  }
}

}  // namespace
