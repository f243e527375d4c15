#pragma once
// Faces of the engine's shapes, in the shape's own frame, each a convex polygon in order around it.
// Round shapes are tessellated finely enough to look round when drawn as outlines, and no finer.
#include <vector>

#include "Collision.h"

namespace vxphys {

std::vector<TPolygon> BoxFaces(const btVector3& halfExtents);
// How many slices go around a circle of this radius: 12 to 24, a multiple of 4.
int SlicesAround(btScalar radius);

// slices around the Y axis, half as many stacks from pole to pole.
std::vector<TPolygon> EllipsoidFaces(const btVector3& radii, int slices);
// Along local X.
std::vector<TPolygon> CylinderFaces(btScalar radius, btScalar height);
// Along local X: a disc of radius (radius - height / 2) swept by a sphere of radius height / 2.
std::vector<TPolygon> ChamferCylinderFaces(btScalar radius, btScalar height);

// The hull of a point cloud: its vertices and its faces (coplanar triangles merged), made of the
// cloud's own points. Empty when the points enclose no volume (all equal, on a line, in a plane).
struct TConvexHull {
  std::vector<btVector3> vertices;
  std::vector<TPolygon> faces;
};
TConvexHull ComputeConvexHull(const std::vector<btVector3>& points);

}  // namespace vxphys
