#include "ShapeOutline.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

namespace vxphys {
namespace {

// Round shapes are cut into edges of about the length that the bench's ball (radius 8) gets from
// 24 slices: a small shape gets fewer, down to 12 slices, so that a caster of radius 1, a few
// pixels across, is not outlined with 550 lines. Every line costs a software rasteriser the same
// setup however short it is. Counts stay multiples of 4, so the extremes on the axes are vertices.
constexpr btScalar kOutlineEdgeLength = btScalar(2 * M_PI * 8 / 24);
constexpr int kFewestSlices = 12;
constexpr int kMostSlices = 24;
// A hull enclosing less than this share of its diagonal's cube is flat: a plane of points that
// the computer's rounding thickened.
constexpr btScalar kLeastHullVolume = btScalar(1e-9);

btScalar SliceAngle(int i, int slices) { return btScalar(2.0 * M_PI * i / slices); }

}  // namespace

int SlicesAround(btScalar radius) {
  const int slices = 4 * int(std::ceil(btScalar(2 * M_PI) * radius / kOutlineEdgeLength / 4));
  return std::clamp(slices, kFewestSlices, kMostSlices);
}

std::vector<TPolygon> BoxFaces(const btVector3& h) {
  auto corner = [&](int sx, int sy, int sz) { return btVector3(sx * h.x(), sy * h.y(), sz * h.z()); };
  // Each face counter-clockwise seen from outside.
  return {
      {corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1)},
      {corner(-1, -1, -1), corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1)},
      {corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1)},
      {corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1)},
      {corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1)},
      {corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1)},
  };
}

std::vector<TPolygon> EllipsoidFaces(const btVector3& r, int slices) {
  const int stacks = slices / 2;
  auto point = [&](int stack, int slice) {
    const btScalar polar = btScalar(M_PI * stack / stacks);
    const btScalar a = SliceAngle(slice, slices);
    return btVector3(r.x() * std::sin(polar) * std::cos(a), r.y() * std::cos(polar),
                     r.z() * std::sin(polar) * std::sin(a));
  };
  std::vector<TPolygon> faces;
  for (int stack = 0; stack < stacks; ++stack) {
    for (int slice = 0; slice < slices; ++slice) {
      TPolygon face{point(stack, slice), point(stack, slice + 1), point(stack + 1, slice + 1), point(stack + 1, slice)};
      if (stack == 0) face.erase(face.begin() + 1);  // the pole is one point
      if (stack == stacks - 1) face.erase(face.begin() + 2);
      faces.push_back(std::move(face));
    }
  }
  return faces;
}

std::vector<TPolygon> CylinderFaces(btScalar radius, btScalar height) {
  const btScalar h = height / 2;
  const int slices = SlicesAround(radius);
  auto rim = [&](btScalar x, int slice) {
    const btScalar a = SliceAngle(slice, slices);
    return btVector3(x, radius * std::cos(a), radius * std::sin(a));
  };
  std::vector<TPolygon> faces;
  TPolygon front, back;
  for (int i = 0; i < slices; ++i) {
    faces.push_back({rim(-h, i), rim(-h, i + 1), rim(h, i + 1), rim(h, i)});
    front.push_back(rim(h, i));
    back.push_back(rim(-h, slices - i));
  }
  faces.push_back(std::move(front));
  faces.push_back(std::move(back));
  return faces;
}

std::vector<TPolygon> ChamferCylinderFaces(btScalar radius, btScalar height) {
  const btScalar tube = height / 2;
  const btScalar core = radius - tube;
  const int slices = SlicesAround(radius);
  const int tubeSegments = SlicesAround(tube) / 2;  // around the rounded edge, from face to face
  auto point = [&](int segment, int slice) {
    const btScalar t = btScalar(M_PI * segment / tubeSegments - M_PI / 2);  // -90 to +90 degrees
    const btScalar r = core + tube * std::cos(t);
    const btScalar a = SliceAngle(slice, slices);
    return btVector3(tube * std::sin(t), r * std::cos(a), r * std::sin(a));
  };
  std::vector<TPolygon> faces;
  for (int s = 0; s < tubeSegments; ++s)
    for (int i = 0; i < slices; ++i)
      faces.push_back({point(s, i), point(s, i + 1), point(s + 1, i + 1), point(s + 1, i)});
  if (core > 0) {
    TPolygon front, back;
    for (int i = 0; i < slices; ++i) {
      front.push_back(point(tubeSegments, i));
      back.push_back(point(0, slices - i));
    }
    faces.push_back(std::move(front));
    faces.push_back(std::move(back));
  }
  return faces;
}

TConvexHull ComputeConvexHull(const std::vector<btVector3>& points) {
  TConvexHull hull;
  if (points.size() < 4) return hull;
  // The computer snaps the points to a grid of about 1/10000 of each extent and reports the snapped
  // ones, up to a grid step inside the cloud; it is asked which points and faces make the hull, and
  // the hull keeps the input's own points.
  btConvexHullComputer computer;
  computer.compute(&points[0].x(), sizeof(btVector3), int(points.size()), 0, 0);
  auto original = [&](int vertex) { return points[size_t(computer.original_vertex_index[vertex])]; };
  for (int i = 0; i < computer.vertices.size(); ++i) hull.vertices.push_back(original(i));
  btScalar volume = 0;
  for (int f = 0; f < computer.faces.size(); ++f) {
    TPolygon face;
    const btConvexHullComputer::Edge* start = &computer.edges[computer.faces[f]];
    const btConvexHullComputer::Edge* edge = start;
    do {
      face.push_back(original(edge->getSourceVertex()));
      edge = edge->getNextEdgeOfFace();
    } while (edge != start && face.size() <= size_t(computer.vertices.size()));
    for (size_t i = 2; i < face.size(); ++i) volume += face[0].dot(face[i - 1].cross(face[i])) / 6;
    hull.faces.push_back(std::move(face));
  }
  // Points that are all equal, on one line or in one plane enclose nothing.
  btVector3 low = points[0], high = points[0];
  for (const btVector3& p : points) {
    low.setMin(p);
    high.setMax(p);
  }
  const btScalar extent = (high - low).length();
  if (!(volume > kLeastHullVolume * extent * extent * extent)) return {};
  return hull;
}

}  // namespace vxphys
