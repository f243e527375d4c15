#include "GroundContact.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>

#include <cmath>
#include <memory>
#include <new>

namespace vxphys {
namespace {

// A disc whose axis is this close to the face's normal (the sine of the angle between the face and
// the disc's plane) touches the face along much of its rim: GJK then picks its own point of it.
constexpr btScalar kFlatDisc = btScalar(1e-3);
// A cylinder whose core is thinner than this share of its radius is a chamfer cylinder: setting its
// margin to half its height leaves a rounding error, not a height, in the core.
constexpr btScalar kFlatCore = btScalar(1e-9);

// A point (a sphere) or a flat disc (a chamfer cylinder), with the margin round it.
struct TRoundCore {
  btVector3 centre, axis;
  btScalar discRadius = 0;
  btScalar margin = 0;
};

bool Unscaled(const btCollisionShape& shape) { return shape.getLocalScaling() == btVector3(1, 1, 1); }

bool ReadRoundCore(const btCollisionObjectWrapper& wrap, TRoundCore& core) {
  const btCollisionShape& shape = *wrap.getCollisionShape();
  const btTransform& pose = wrap.getWorldTransform();
  if (!Unscaled(shape)) return false;
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    core.centre = pose.getOrigin();
    core.axis = btVector3(1, 0, 0);
    core.discRadius = 0;
    core.margin = static_cast<const btSphereShape&>(shape).getRadius();
    return true;
  }
  if (shape.getShapeType() != CYLINDER_SHAPE_PROXYTYPE) return false;
  const auto& cylinder = static_cast<const btCylinderShape&>(shape);
  const int up = cylinder.getUpAxis();
  const btVector3 half = cylinder.getHalfExtentsWithoutMargin();
  const btScalar radius = half[(up + 1) % 3];
  if (std::fabs(half[up]) > kFlatCore * (radius + cylinder.getMargin())) return false;
  core.centre = pose.getOrigin();
  core.axis = pose.getBasis().getColumn(up);
  core.discRadius = radius;
  core.margin = cylinder.getMargin();
  return true;
}

// The contact of the round shape with the box face it stands out of, when that is exact: the normal
// out of the face, the point on the face and the signed distance (negative: into the box).
bool FaceContact(const TRoundCore& core, const btCollisionObjectWrapper& boxWrap, btVector3& normal, btVector3& onFace,
                 btScalar& distance) {
  const btCollisionShape& shape = *boxWrap.getCollisionShape();
  if (!Unscaled(shape)) return false;
  const auto& box = static_cast<const btBoxShape&>(shape);
  const btTransform& pose = boxWrap.getWorldTransform();
  const btVector3 half = box.getHalfExtentsWithMargin();
  const btScalar boxMargin = box.getMargin();
  const btVector3 centre = pose.invXform(core.centre);
  int face = 0;
  for (int axis = 1; axis < 3; ++axis)
    if (std::fabs(centre[axis]) - half[axis] > std::fabs(centre[face]) - half[face]) face = axis;
  const btScalar side = centre[face] >= 0 ? 1 : -1;
  btVector3 localNormal(0, 0, 0);
  localNormal[face] = side;
  normal = pose.getBasis() * localNormal;

  btVector3 deepest = core.centre;
  if (core.discRadius > 0) {
    const btVector3 down = -normal - core.axis * core.axis.dot(-normal);
    const btScalar length = down.length();
    if (length < kFlatDisc) return false;
    deepest += down * (core.discRadius / length);
  }
  const btVector3 local = pose.invXform(deepest);
  const btScalar height = side * local[face];  // of the core's deepest point over the face's plane
  // The cores apart (GJK's case, not the penetration solver's), which the contact needs.
  if (height <= half[face] - boxMargin) return false;
  distance = height - half[face] - core.margin;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == face) continue;
    const btScalar room = half[axis] - boxMargin - std::fabs(local[axis]);  // to the face's rounded edge
    if (room <= 0 || -distance >= room) return false;
  }
  onFace = deepest - normal * (height - half[face]);
  return true;
}

// The same for a triangle of a static mesh, two-sided: the shape stands on the side its centre is.
// The triangle is a face of no thickness with its margin round it.
bool TriangleContact(const TRoundCore& core, const btCollisionObjectWrapper& triangleWrap, btVector3& normal,
                     btVector3& onFace, btScalar& distance) {
  const btCollisionShape& shape = *triangleWrap.getCollisionShape();
  if (!Unscaled(shape)) return false;
  const auto& triangle = static_cast<const btTriangleShape&>(shape);
  const btTransform& pose = triangleWrap.getWorldTransform();
  const btVector3 v[3] = {pose * triangle.m_vertices1[0], pose * triangle.m_vertices1[1],
                          pose * triangle.m_vertices1[2]};
  normal = (v[1] - v[0]).cross(v[2] - v[0]);
  const btScalar area = normal.length();
  if (!(area > 0)) return false;
  normal /= area;
  if (normal.dot(core.centre - v[0]) < 0) normal = -normal;
  btVector3 deepest = core.centre;
  if (core.discRadius > 0) {
    const btVector3 down = -normal - core.axis * core.axis.dot(-normal);
    const btScalar length = down.length();
    if (length < kFlatDisc) return false;
    deepest += down * (core.discRadius / length);
  }
  const btScalar height = normal.dot(deepest - v[0]);
  if (height <= 0) return false;  // the core reaches through the triangle's plane
  const btScalar margin = triangle.getMargin();
  distance = height - margin - core.margin;
  const btVector3 foot = deepest - normal * height;
  for (int i = 0; i < 3; ++i) {
    const btVector3& a = v[i];
    const btVector3& b = v[(i + 1) % 3];
    btVector3 inward = normal.cross(b - a);
    const btScalar length = inward.length();
    if (!(length > 0)) return false;
    inward /= length;
    if (inward.dot(v[(i + 2) % 3] - a) < 0) inward = -inward;
    const btScalar room = inward.dot(foot - a);
    if (room <= 0 || -distance >= room) return false;
  }
  onFace = foot + normal * margin;
  return true;
}

btGjkEpaPenetrationDepthSolver GPenetrationSolver;

class TGroundContactAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  TGroundContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1)
      : btActivatingCollisionAlgorithm(ci, body0, body1), FManifold(ci.m_manifold) {}

  ~TGroundContactAlgorithm() override {
    FFallback.reset();
    if (FOwnManifold && FManifold) m_dispatcher->releaseManifold(FManifold);
  }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    if (!FManifold) {
      FManifold = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
      FOwnManifold = true;
    }
    result->setPersistentManifold(FManifold);
    const int type0 = body0->getCollisionShape()->getShapeType();
    const bool roundFirst = type0 != BOX_SHAPE_PROXYTYPE && type0 != TRIANGLE_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper& round = roundFirst ? *body0 : *body1;
    const btCollisionObjectWrapper& flat = roundFirst ? *body1 : *body0;
    const bool onTriangle = flat.getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
    TRoundCore core;
    btVector3 normal, onFace;
    btScalar distance = 0;
    if (ReadRoundCore(round, core) && (onTriangle ? TriangleContact(core, flat, normal, onFace, distance)
                                                  : FaceContact(core, flat, normal, onFace, distance))) {
      // The result takes the normal on its second body and the point on it.
      if (roundFirst)
        result->addContactPoint(normal, onFace, distance);
      else
        result->addContactPoint(-normal, onFace + normal * distance, distance);
    } else {
      Fallback(body0, body1).processCollision(body0, body1, info, result);
    }
    if (FOwnManifold) result->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (FManifold && FOwnManifold) manifolds.push_back(FManifold);
  }

 private:
  // GJK, as Bullet would have used, writing into the same manifold.
  btCollisionAlgorithm& Fallback(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1) {
    if (!FFallback) {
      btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 1);
      ci.m_manifold = FManifold;
      FFallback = std::make_unique<btConvexConvexAlgorithm>(FManifold, ci, body0, body1, &GPenetrationSolver, 0, 3);
    }
    return *FFallback;
  }

  btPersistentManifold* FManifold;
  bool FOwnManifold = false;
  std::unique_ptr<btConvexConvexAlgorithm> FFallback;
};

struct TGroundContactCreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TGroundContactAlgorithm));
    return new (memory) TGroundContactAlgorithm(ci, body0, body1);
  }
};

}  // namespace

void RegisterGroundContacts(btCollisionDispatcher& dispatcher) {
  static TGroundContactCreateFunc create;
  for (int round : {SPHERE_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE}) {
    dispatcher.registerCollisionCreateFunc(round, BOX_SHAPE_PROXYTYPE, &create);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, round, &create);
  }
  // Bullet has a closed form of its own for a sphere on a triangle.
  dispatcher.registerCollisionCreateFunc(CYLINDER_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &create);
  dispatcher.registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE, &create);
}

}  // namespace vxphys
