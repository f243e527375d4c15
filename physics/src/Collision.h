#pragma once
// A collision shape: Bullet's shape, the offset it sits at in its body, and its faces for outlines.
// The shapes are convex, except the tree collision: a static mesh of triangles.
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <LinearMath/btTransform.h>

#include <memory>
#include <vector>

#include "physics/Newton.h"

namespace vxphys {

// A convex polygon, vertices in order around it.
using TPolygon = std::vector<btVector3>;

// What a tree collision keeps beside its Bullet shape, which refers to the triangles and the edge
// information without owning them.
struct TTriangleTree {
  std::vector<TPolygon> added;  // faces added since the build began, in the body's frame
  std::unique_ptr<btTriangleMesh> triangles;
  // How the triangles meet at each edge, so that a contact on an edge between two triangles of one
  // flat or gently bent surface gets the surface's normal instead of a normal that bumps.
  std::unique_ptr<btTriangleInfoMap> edges;
  std::vector<btVector3> vertices;  // each distinct vertex once, for the box
};

}  // namespace vxphys

struct NewtonCollision {
  NewtonWorld* world = nullptr;
  int holds = 1;  // the creator's hold plus one per body
  // Present for a tree collision. Declared before core, which refers to it and goes first.
  std::unique_ptr<vxphys::TTriangleTree> tree;
  // A btConvexShape; for a tree collision a btBvhTriangleMeshShape, or a btEmptyShape while the tree
  // has no triangles.
  std::unique_ptr<btCollisionShape> core;
  std::unique_ptr<btCompoundShape> compound;  // present when the shape has an offset (never a tree)
  btTransform offset = btTransform::getIdentity();
  // A convex hull keeps its collision margin outside its points; its true outline is the points.
  bool marginOutside = false;
  std::vector<vxphys::TPolygon> faces;  // in the body's frame (offset applied)
  // A box's or hull's faces as planes (x, y, z the outward normal, w the distance from the body's
  // origin), so that a ray meets the flat faces themselves and not Bullet's margin around them.
  std::vector<btVector4> planes;
  // A chamfer cylinder: rounded all round, no flat or straight ray test fits it.
  bool rounded = false;

  btCollisionShape* BulletShape() const {
    return compound ? static_cast<btCollisionShape*>(compound.get()) : core.get();
  }
  // Null for a tree collision.
  const btConvexShape* Convex() const { return tree ? nullptr : static_cast<const btConvexShape*>(core.get()); }
};

namespace vxphys {

// The world-aligned box of the shape placed at bodyPose.
void ShapeAabb(const NewtonCollision& collision, const btTransform& bodyPose, btVector3& min, btVector3& max);

// Releases one hold; frees the shape when nobody holds it any more.
void DropHold(NewtonCollision* collision);

// Has Bullet give contacts with a tree collision's triangles the normal of the surface they lie in
// where two triangles meet (see TTriangleTree::edges). Once per process, before any world steps.
void SmoothTriangleEdgeContacts();
// The world-aligned box of a tree's vertices placed at bodyPose; a box of no size at the body's
// origin when the tree has none.
void TreeAabb(const TTriangleTree& tree, const btTransform& bodyPose, btVector3& min, btVector3& max);
// Whether contacts with a body of this shape need the smoothing.
bool HasTriangleEdges(const NewtonCollision& collision);

}  // namespace vxphys
