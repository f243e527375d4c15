#include "tools/WorldMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace {

// Coordinates lie on a grid of 1/1024, so the files do not depend on the last bit of the maths
// library's sine, cosine and tangent.
float OnGrid(double value) { return static_cast<float>(std::round(value * 1024.0) / 1024.0); }

float SignedArea(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
  return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

// Where a profile's plane and its extrusion go: the point (u, v) of the profile at depth w is
// u * u + v * v + w * w in the file (unit axes; the three may be in either handedness).
struct TAxes {
  glm::vec3 u, v, w;
};

// A prism: the polygon outline (in order around it, either way round) swept from depth 0 to
// depth. cap divides the outline into triangles of its own corners (indices into outline, in
// either winding), so a concave outline (a U) needs no corner of its own inside. Faces come out
// counter-clockwise seen from outside.
TTriangleMesh Prism(const std::string& name, std::vector<glm::vec2> outline,
                    std::vector<std::array<std::uint32_t, 3>> cap, float depth, const TAxes& axes) {
  float area = 0.0f;
  for (std::size_t i = 1; i + 1 < outline.size(); ++i) area += SignedArea(outline[0], outline[i], outline[i + 1]);
  const auto n = std::uint32_t(outline.size());
  if (area < 0) {
    // Reversed, so that the outline runs counter-clockwise in (u, v); cap indices follow.
    std::reverse(outline.begin(), outline.end());
    for (auto& triangle : cap)
      for (std::uint32_t& index : triangle) index = n - 1 - index;
  }
  for (auto& triangle : cap) {
    if (SignedArea(outline[triangle[0]], outline[triangle[1]], outline[triangle[2]]) < 0)
      std::swap(triangle[1], triangle[2]);
  }

  TTriangleMesh mesh;
  mesh.name = name;
  for (const float w : {0.0f, depth}) {
    for (const glm::vec2& p : outline) {
      const glm::vec3 q = p.x * axes.u + p.y * axes.v + w * axes.w;
      mesh.vertices.emplace_back(OnGrid(q.x), OnGrid(q.y), OnGrid(q.z));
    }
  }
  // In (u, v, w) right-handed: the far cap faces +w, the near one -w, and a side quad faces the
  // right of its edge, which is outside for a counter-clockwise outline.
  for (const auto& [a, b, c] : cap) {
    mesh.faces.push_back({a, c, b});
    mesh.faces.push_back({n + a, n + b, n + c});
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t j = (i + 1) % n;
    mesh.faces.push_back({i, j, n + j});
    mesh.faces.push_back({i, n + j, n + i});
  }
  // Left-handed axes mirror the solid, which turns every face inside out.
  if (glm::dot(glm::cross(axes.u, axes.v), axes.w) < 0)
    for (auto& face : mesh.faces) std::swap(face[1], face[2]);
  return mesh;
}

}  // namespace

TTriangleMesh MakeBayMesh() {
  const float x0 = -kBayInnerDepth, x1 = -kBayInnerDepth - kBayWall;
  const float z0 = kBayInnerWidth / 2, z1 = kBayInnerWidth / 2 + kBayWall;
  // The U seen from above, (x, z): round the outside from the right arm's mouth, then back along
  // the inside. Each arm and the back are a trapezoid of four of these corners.
  const std::vector<glm::vec2> outline = {{0, -z1}, {x1, -z1}, {x1, z1},  {0, z1},
                                          {0, z0},  {x0, z0},  {x0, -z0}, {0, -z0}};
  const std::vector<std::array<std::uint32_t, 3>> cap = {{0, 1, 6}, {0, 6, 7}, {1, 2, 5},
                                                         {1, 5, 6}, {2, 3, 4}, {2, 4, 5}};
  return Prism("Bay", outline, cap, kBayHeight, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}});
}

float RampHeight() { return OnGrid(kRampRun * std::tan(kRampDegrees * std::numbers::pi / 180.0)); }

TTriangleMesh MakeRampMesh() {
  const float h = RampHeight(), top = -kRampRun, end = -kRampRun - kRampPlateau;
  // The side view, (x, y): foot, top of the slope, end of the plateau, under its end.
  const std::vector<glm::vec2> outline = {{0, 0}, {top, h}, {end, h}, {end, 0}};
  const std::vector<std::array<std::uint32_t, 3>> cap = {{0, 1, 2}, {0, 2, 3}};
  TTriangleMesh mesh = Prism("Ramp", outline, cap, kRampWidth, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  for (glm::vec3& v : mesh.vertices) v.z -= kRampWidth / 2;
  return mesh;
}

TTriangleMesh MakeTunnelMesh() {
  const double inner = kTunnelInnerRadius, outer = kTunnelInnerRadius + kTunnelWall;
  // The cross-section, (z, y): the outer arc from +z over the top to -z, then the inner arc back;
  // between the arcs, one quad of four corners per segment.
  std::vector<glm::vec2> outline;
  for (int k = 0; k <= kTunnelSegments; ++k) {
    const double angle = std::numbers::pi * k / kTunnelSegments;
    outline.emplace_back(OnGrid(outer * std::cos(angle)), OnGrid(outer * std::sin(angle)));
  }
  for (int k = kTunnelSegments; k >= 0; --k) {
    const double angle = std::numbers::pi * k / kTunnelSegments;
    outline.emplace_back(OnGrid(inner * std::cos(angle)), OnGrid(inner * std::sin(angle)));
  }
  const auto last = std::uint32_t(outline.size() - 1);
  std::vector<std::array<std::uint32_t, 3>> cap;
  for (std::uint32_t k = 0; k < std::uint32_t(kTunnelSegments); ++k) {
    const std::uint32_t innerK = last - k, innerNext = last - k - 1;
    cap.push_back({k, k + 1, innerNext});
    cap.push_back({k, innerNext, innerK});
  }
  return Prism("Tunnel", outline, cap, kTunnelLength, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}});
}
