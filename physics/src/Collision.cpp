// Collision shapes of the interface, made of Bullet's convex shapes.
// The shapes made here inline Bullet's btBoxShape::getPlane, whose local btVector4 GCC takes for
// uninitialised; the warning is reported at Bullet's own lines, so it is silenced before they come.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "Collision.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "BulletMath.h"
#include "ShapeOutline.h"
#include "World.h"
#include "base/Errors.h"

using namespace vxphys;

namespace {

// A Bullet shape whose box reaches out by the contact breaking distance when it sits in a compound
// (a shape with an offset). Bullet widens every body's broadphase box by that distance, but a
// compound tests each child's bare box against the other body's before it looks for contacts: a
// wheel resting exactly on the ground touches the ground's box only to within rounding, and on the
// first step one wheel got a contact and the other, a rounding error above, none, so the robot set
// off turning. Contacts farther than the breaking distance are dropped as before.
template <class TShape>
class TReachingShape : public TShape {
 public:
  template <class... TArgs>
  explicit TReachingShape(const float* offsetMatrix, TArgs&&... args)
      : TShape(std::forward<TArgs>(args)...), FReach(offsetMatrix ? gContactBreakingThreshold : 0) {}

  void getAabb(const btTransform& pose, btVector3& aabbMin, btVector3& aabbMax) const override {
    TShape::getAabb(pose, aabbMin, aabbMax);
    aabbMin -= btVector3(FReach, FReach, FReach);
    aabbMax += btVector3(FReach, FReach, FReach);
  }

 private:
  btScalar FReach;
};

template <class TShape, class... TArgs>
std::unique_ptr<TReachingShape<TShape>> MakeShape(const float* offsetMatrix, TArgs&&... args) {
  return std::make_unique<TReachingShape<TShape>>(offsetMatrix, std::forward<TArgs>(args)...);
}

// The outward planes of a convex solid's faces. Newell's normal does not depend on which way round
// a face's vertices run; it is turned outward against the mean of all vertices, which lies inside.
std::vector<btVector4> FacePlanes(const std::vector<TPolygon>& faces) {
  btVector3 inside(0, 0, 0);
  int count = 0;
  for (const auto& face : faces)
    for (const auto& v : face) {
      inside += v;
      ++count;
    }
  if (count > 0) inside /= btScalar(count);
  std::vector<btVector4> planes;
  for (const auto& face : faces) {
    btVector3 normal(0, 0, 0), centre(0, 0, 0);
    for (size_t i = 0; i < face.size(); ++i) {
      const btVector3& a = face[i];
      const btVector3& b = face[(i + 1) % face.size()];
      normal += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                          (a.x() - b.x()) * (a.y() + b.y()));
      centre += a;
    }
    if (face.empty() || normal.length2() == 0) continue;
    centre /= btScalar(face.size());
    normal.normalize();
    if (normal.dot(centre - inside) < 0) normal = -normal;
    planes.emplace_back(normal.x(), normal.y(), normal.z(), normal.dot(centre));
  }
  return planes;
}

NewtonCollision* Register(NewtonWorld* world, std::unique_ptr<btConvexShape> core, std::vector<TPolygon> faces,
                          const float* offsetMatrix, bool marginOutside = false) {
  auto collision = std::make_unique<NewtonCollision>();
  collision->world = world;
  collision->core = std::move(core);
  collision->marginOutside = marginOutside;
  if (offsetMatrix) {
    collision->offset = TransformFromMatrix(offsetMatrix);
    collision->compound = std::make_unique<btCompoundShape>(false, 1);
    collision->compound->addChildShape(collision->offset, collision->core.get());
    for (auto& face : faces)
      for (auto& v : face) v = collision->offset * v;
  }
  collision->faces = std::move(faces);
  const int type = collision->core->getShapeType();
  if (type == BOX_SHAPE_PROXYTYPE || type == CONVEX_HULL_SHAPE_PROXYTYPE)
    collision->planes = FacePlanes(collision->faces);
  NewtonCollision* handle = collision.get();
  world->collisions.push_back(std::move(collision));
  return handle;
}

// Bullet's hull keeps its margin outside the points; a thin margin keeps the shape true to its points.
constexpr btScalar kHullMargin = btScalar(0.01);
// Slices around an ellipsoid whose hull collides (24 slices, 12 stacks).
constexpr int kEllipsoidHullSlices = 24;

NewtonCollision* MakeHull(NewtonWorld* world, const std::vector<btVector3>& points, const float* offsetMatrix) {
  TConvexHull hull = ComputeConvexHull(points);
  if (hull.faces.empty()) return nullptr;
  auto shape = MakeShape<btConvexHullShape>(offsetMatrix);
  for (const auto& v : hull.vertices) shape->addPoint(v, false);
  shape->recalcLocalAabb();
  shape->setMargin(kHullMargin);
  return Register(world, std::move(shape), std::move(hull.faces), offsetMatrix, true);
}

}  // namespace

NewtonCollision* NewtonCreateBox(NewtonWorld* world, float dx, float dy, float dz, const float* offsetMatrix) {
  VX_ASSERT(world);
  const btVector3 half(std::fabs(dx) / 2, std::fabs(dy) / 2, std::fabs(dz) / 2);
  auto shape = MakeShape<btBoxShape>(offsetMatrix, half);
  // Bullet's default margin would round a thin box; keep it below a fifth of the thinnest side.
  shape->setMargin(std::min(shape->getMargin(), half.minAxis() == 0 ? btScalar(0) : half[half.minAxis()] / 5));
  return Register(world, std::move(shape), BoxFaces(half), offsetMatrix);
}

NewtonCollision* NewtonCreateSphere(NewtonWorld* world, float rx, float ry, float rz, const float* offsetMatrix) {
  VX_ASSERT(world);
  const btVector3 radii(std::fabs(rx), std::fabs(ry), std::fabs(rz));
  if (radii.x() == radii.y() && radii.y() == radii.z())
    return Register(world, MakeShape<btSphereShape>(offsetMatrix, radii.x()),
                    EllipsoidFaces(radii, SlicesAround(radii.x())), offsetMatrix);
  // An ellipsoid: the hull of its tessellation, as fine as for the largest sphere whatever its size,
  // since it is the shape that collides.
  std::vector<btVector3> points;
  for (const auto& face : EllipsoidFaces(radii, kEllipsoidHullSlices))
    points.insert(points.end(), face.begin(), face.end());
  return MakeHull(world, points, offsetMatrix);
}

NewtonCollision* NewtonCreateCylinder(NewtonWorld* world, float radius, float height, const float* offsetMatrix) {
  VX_ASSERT(world);
  const btScalar r = std::fabs(radius), h = std::fabs(height);
  auto shape = MakeShape<btCylinderShapeX>(offsetMatrix, btVector3(h / 2, r, r));
  return Register(world, std::move(shape), CylinderFaces(r, h), offsetMatrix);
}

NewtonCollision* NewtonCreateChamferCylinder(NewtonWorld* world, float radius, float height,
                                             const float* offsetMatrix) {
  VX_ASSERT(world);
  const btScalar r = std::fabs(radius), h = std::fabs(height);
  // A cylinder whose margin is half its height is exactly a disc swept by a sphere of that radius.
  auto shape = MakeShape<btCylinderShapeX>(offsetMatrix, btVector3(h / 2, r, r));
  shape->setMargin(std::min(h, 2 * r) / 2);
  NewtonCollision* collision =
      Register(world, std::move(shape), ChamferCylinderFaces(r, std::min(h, 2 * r)), offsetMatrix);
  collision->rounded = true;
  return collision;
}

NewtonCollision* NewtonCreateConvexHull(NewtonWorld* world, int count, const float* vertexCloud, int strideInBytes,
                                        const float* offsetMatrix) {
  VX_ASSERT(world);
  std::vector<btVector3> points;
  const auto* bytes = reinterpret_cast<const unsigned char*>(vertexCloud);
  for (int i = 0; i < count && vertexCloud; ++i) {
    const auto* p = reinterpret_cast<const float*>(bytes + size_t(i) * size_t(std::max(strideInBytes, 12)));
    points.push_back(VectorFrom(p));
  }
  return MakeHull(world, points, offsetMatrix);
}

void NewtonReleaseCollision(NewtonWorld*, NewtonCollision* collision) {
  if (collision) DropHold(collision);
}

namespace vxphys {

void DropHold(NewtonCollision* collision) {
  if (--collision->holds > 0) return;
  auto& list = collision->world->collisions;
  list.erase(std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == collision; }));
}

void ShapeAabb(const NewtonCollision& collision, const btTransform& bodyPose, btVector3& min, btVector3& max) {
  if (collision.tree) {
    TreeAabb(*collision.tree, bodyPose, min, max);
    return;
  }
  const btConvexShape& convex = *collision.Convex();
  const btTransform pose = bodyPose * collision.offset;
  for (int axis = 0; axis < 3; ++axis) {
    btVector3 dir(0, 0, 0);
    dir[axis] = 1;
    const btVector3 local = pose.getBasis().transpose() * dir;
    auto support = [&](const btVector3& d) {
      return collision.marginOutside ? convex.localGetSupportingVertexWithoutMargin(d)
                                     : convex.localGetSupportingVertex(d);
    };
    max[axis] = (pose * support(local))[axis];
    min[axis] = (pose * support(-local))[axis];
  }
}

}  // namespace vxphys
