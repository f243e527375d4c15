#pragma once
// A collision shape: Bullet's shape, the offset it sits at in its body, and its faces for outlines.
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <LinearMath/btTransform.h>

#include <memory>
#include <vector>

#include "physics/Newton.h"

namespace vxphys {

// A convex polygon, vertices in order around it.
using TPolygon = std::vector<btVector3>;

}  // namespace vxphys

struct NewtonCollision {
  NewtonWorld* world = nullptr;
  int holds = 1;  // the creator's hold plus one per body
  std::unique_ptr<btConvexShape> core;
  std::unique_ptr<btCompoundShape> compound;  // present when the shape has an offset
  btTransform offset = btTransform::getIdentity();
  // A convex hull keeps its collision margin outside its points; its true outline is the points.
  bool marginOutside = false;
  std::vector<vxphys::TPolygon> faces;  // in the body's frame (offset applied)

  btCollisionShape* BulletShape() const {
    return compound ? static_cast<btCollisionShape*>(compound.get()) : core.get();
  }
};

namespace vxphys {

// The world-aligned box of the shape placed at bodyPose.
void ShapeAabb(const NewtonCollision& collision, const btTransform& bodyPose, btVector3& min, btVector3& max);

// Releases one hold; frees the shape when nobody holds it any more.
void DropHold(NewtonCollision* collision);

}  // namespace vxphys
