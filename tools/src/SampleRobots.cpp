#include "tools/SampleRobots.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace {

// Where the robot puts the file's first mesh in its frame.
const glm::vec3 kHullOffset(-2.0f, 3.0f, 0.0f);

// Coordinates lie on a grid of 1/1024, so the files do not depend on the last bit of the maths
// library's sine and cosine.
float OnGrid(double value) { return static_cast<float>(std::round(value * 1024.0) / 1024.0); }

struct TRing {
  float y;
  float shrink;  // scale of the plan about its centre
};

// A convex solid lofted through rings of one plan shape (x, z points around it) at rising
// heights, closed at both ends; in the robot frame.
TTriangleMesh Loft(const std::string& name, const std::vector<glm::vec2>& plan, const std::vector<TRing>& rings) {
  TTriangleMesh mesh;
  mesh.name = name;
  glm::vec2 centre(0.0f);
  for (const glm::vec2& p : plan) centre += p;
  centre /= float(plan.size());
  const auto n = std::uint32_t(plan.size());
  for (const TRing& ring : rings) {
    for (const glm::vec2& p : plan) {
      const glm::vec2 q = centre + (p - centre) * ring.shrink;
      mesh.vertices.emplace_back(OnGrid(q.x), OnGrid(ring.y), OnGrid(q.y));
    }
  }
  const auto bottom = std::uint32_t(mesh.vertices.size());
  mesh.vertices.emplace_back(OnGrid(centre.x), OnGrid(rings.front().y), OnGrid(centre.y));
  const auto top = std::uint32_t(mesh.vertices.size());
  mesh.vertices.emplace_back(OnGrid(centre.x), OnGrid(rings.back().y), OnGrid(centre.y));
  const auto last = std::uint32_t(rings.size() - 1);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t j = (i + 1) % n;
    for (std::uint32_t r = 0; r < last; ++r) {
      mesh.faces.push_back({r * n + i, r * n + j, (r + 1) * n + j});
      mesh.faces.push_back({r * n + i, (r + 1) * n + j, (r + 1) * n + i});
    }
    mesh.faces.push_back({bottom, j, i});
    mesh.faces.push_back({top, last * n + i, last * n + j});
  }
  // Counter-clockwise from outside: the solid is convex, so outside is away from its middle.
  glm::vec3 middle(0.0f);
  for (const glm::vec3& v : mesh.vertices) middle += v;
  middle /= float(mesh.vertices.size());
  for (auto& face : mesh.faces) {
    const glm::vec3 a = mesh.vertices[face[0]], b = mesh.vertices[face[1]], c = mesh.vertices[face[2]];
    if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - middle) < 0) std::swap(face[1], face[2]);
  }
  return mesh;
}

// From the robot frame to the file's coordinates: the hull offset taken off, then the inverse of
// the file's scale and of its +Z up (the robot reads (x, y, z) of the file as (x, z, -y)).
TTriangleMesh ToFile(TTriangleMesh mesh, float scale, bool zUp) {
  for (glm::vec3& v : mesh.vertices) {
    const glm::vec3 local = (v - kHullOffset) / scale;
    v = zUp ? glm::vec3(local.x, -local.z, local.y) : local;
  }
  return mesh;
}

}  // namespace

TTriangleMesh MakeRoundHullMesh() {
  constexpr int kSides = 24;
  std::vector<glm::vec2> plan;
  for (int i = 0; i < kSides; ++i) {
    const double angle = 2 * std::numbers::pi * i / kSides;
    plan.emplace_back(float(6.5 * std::cos(angle)), float(6.5 * std::sin(angle)));
  }
  return ToFile(Loft("RoundHull", plan, {{2.0f, 1.0f}, {5.0f, 1.0f}, {6.5f, 0.75f}}), 1.0f, false);
}

TTriangleMesh MakeLongHullMesh() {
  const std::vector<glm::vec2> plan = {{-32, -15}, {14, -15}, {20, -7}, {20, 7}, {14, 15}, {-32, 15}};
  return ToFile(Loft("LongHull", plan, {{2.5f, 1.0f}, {7.0f, 1.0f}, {8.5f, 0.8f}}), kLongHullScale, true);
}

TTriangleMesh ToTriangleMesh(const T3DSMesh& mesh) {
  TTriangleMesh result;
  result.name = mesh.name;
  result.vertices = mesh.vertices;
  for (const auto& face : mesh.faces) result.faces.push_back({face[0], face[1], face[2]});
  return result;
}
