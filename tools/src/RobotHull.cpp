#include "tools/RobotHull.h"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace {

// A cross-section of the body at one x: a rectangle in the z-y plane with rounded corners.
struct TStation {
  float x;
  float halfWidth;  // along z
  float bottom;
  float top;
  float cornerRadius;
};

// From the sloping rear (-x) to the rounded nose (+x).
constexpr TStation kStations[] = {
    {-14.0f, 9.0f, 1.0f, 3.0f, 0.8f}, {-10.0f, 10.0f, 0.0f, 5.5f, 2.0f}, {6.0f, 10.0f, 0.0f, 5.5f, 2.0f},
    {8.5f, 9.5f, 0.3f, 5.0f, 2.0f},   {10.0f, 8.0f, 1.5f, 3.8f, 1.0f},
};
constexpr int kCornerSegments = 3;
constexpr int kSectionPoints = 4 * (kCornerSegments + 1);

// The cabin: a frustum whose base sits inside the body's top.
constexpr float kCabinBaseY = 5.2f;
constexpr float kCabinTopY = 8.0f;
constexpr float kCabinBaseX[2] = {-7.0f, 3.0f};
constexpr float kCabinBaseHalfWidth = 7.5f;
constexpr float kCabinTopX[2] = {-5.5f, 0.5f};
constexpr float kCabinTopHalfWidth = 6.0f;

constexpr std::uint32_t kBodySmoothing = 1u << 0;
constexpr std::uint32_t kRearCapSmoothing = 1u << 1;
constexpr std::uint32_t kNoseCapSmoothing = 1u << 2;
constexpr int kFirstCabinSmoothingBit = 3;  // one bit per cabin face, so its edges stay sharp

// Coordinates lie on a grid of 1/1024, so the file's bytes do not depend on the last bit of the
// math library's sine and cosine.
float OnGrid(double value) { return static_cast<float>(std::round(value * 1024.0) / 1024.0); }

class THullBuilder {
 public:
  std::uint16_t AddVertex(const glm::vec3& v) {
    FMesh.vertices.push_back(v);
    return static_cast<std::uint16_t>(FMesh.vertices.size() - 1);
  }
  // a, b, c counter-clockwise seen from outside.
  void AddTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint32_t smoothing) {
    FMesh.faces.push_back({a, b, c});
    FMesh.smoothingGroups.push_back(smoothing);
  }
  void AddQuad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, std::uint32_t smoothing) {
    AddTriangle(a, b, c, smoothing);
    AddTriangle(a, c, d, smoothing);
  }
  T3DSMesh Take(std::string name) {
    FMesh.name = std::move(name);
    return std::move(FMesh);
  }

 private:
  T3DSMesh FMesh;
};

// Section points counter-clockwise in the z-y plane (z to the right, y up), starting at +z.
std::vector<std::uint16_t> AddSection(THullBuilder& hull, const TStation& s) {
  const double cz = s.halfWidth - s.cornerRadius;
  const double cy[2] = {s.top - s.cornerRadius, s.bottom + s.cornerRadius};
  const double cornerCentres[4][2] = {{cz, cy[0]}, {-cz, cy[0]}, {-cz, cy[1]}, {cz, cy[1]}};
  std::vector<std::uint16_t> points;
  for (int corner = 0; corner < 4; ++corner) {
    for (int i = 0; i <= kCornerSegments; ++i) {
      const double angle = (corner + static_cast<double>(i) / kCornerSegments) * std::numbers::pi / 2;
      const double z = cornerCentres[corner][0] + s.cornerRadius * std::cos(angle);
      const double y = cornerCentres[corner][1] + s.cornerRadius * std::sin(angle);
      points.push_back(hull.AddVertex(glm::vec3(s.x, OnGrid(y), OnGrid(z))));
    }
  }
  return points;
}

void AddBody(THullBuilder& hull) {
  std::vector<std::vector<std::uint16_t>> sections;
  for (const TStation& station : kStations) sections.push_back(AddSection(hull, station));

  for (std::size_t s = 0; s + 1 < sections.size(); ++s) {
    const auto& rear = sections[s];
    const auto& front = sections[s + 1];
    for (int j = 0; j < kSectionPoints; ++j) {
      const int k = (j + 1) % kSectionPoints;
      hull.AddQuad(rear[j], front[j], front[k], rear[k], kBodySmoothing);
    }
  }

  const auto addCap = [&hull](const std::vector<std::uint16_t>& section, const TStation& station, bool facesForward,
                              std::uint32_t smoothing) {
    const float midY = OnGrid((station.bottom + station.top) / 2.0);
    const std::uint16_t centre = hull.AddVertex(glm::vec3(station.x, midY, 0.0f));
    for (int j = 0; j < kSectionPoints; ++j) {
      const std::uint16_t a = section[j];
      const std::uint16_t b = section[(j + 1) % kSectionPoints];
      facesForward ? hull.AddTriangle(centre, b, a, smoothing) : hull.AddTriangle(centre, a, b, smoothing);
    }
  };
  addCap(sections.front(), kStations[0], false, kRearCapSmoothing);
  addCap(sections.back(), kStations[std::size(kStations) - 1], true, kNoseCapSmoothing);
}

void AddCabin(THullBuilder& hull) {
  // Base corners, then top corners, each counter-clockwise seen from above.
  const auto ring = [&hull](const float x[2], float halfWidth, float y) {
    return std::array<std::uint16_t, 4>{hull.AddVertex({x[0], y, halfWidth}), hull.AddVertex({x[1], y, halfWidth}),
                                        hull.AddVertex({x[1], y, -halfWidth}), hull.AddVertex({x[0], y, -halfWidth})};
  };
  const auto base = ring(kCabinBaseX, kCabinBaseHalfWidth, kCabinBaseY);
  const auto top = ring(kCabinTopX, kCabinTopHalfWidth, kCabinTopY);
  int bit = kFirstCabinSmoothingBit;
  hull.AddQuad(top[0], top[1], top[2], top[3], 1u << bit++);
  hull.AddQuad(base[3], base[2], base[1], base[0], 1u << bit++);
  for (int i = 0; i < 4; ++i) {
    const int k = (i + 1) % 4;
    hull.AddQuad(base[i], base[k], top[k], top[i], 1u << bit++);
  }
}

}  // namespace

T3DSMesh MakeRobotHullMesh() {
  THullBuilder hull;
  AddBody(hull);
  AddCabin(hull);
  return hull.Take("Chassis");
}

std::vector<std::uint8_t> MakeRobotHull3DS() { return Write3DS({MakeRobotHullMesh()}); }
