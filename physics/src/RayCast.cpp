// Ray casts against the world's bodies. Bullet's broadphase finds the bodies whose boxes a ray
// crosses; the flat and round shapes are then met exactly here. Bullet's own test of a convex shape
// is iterative: it meets a hull at its margin, 0.01 outside its points, turns a cylinder side's
// normal by 3e-4, and costs about 6 times as much on boxes (physics-ray-bench).
#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BulletMath.h"
#include "World.h"
#include "base/Errors.h"

using namespace vxphys;

namespace {

struct THit {
  btScalar fraction;
  btVector3 normal;  // body frame until the caller turns it
};

// A convex solid of planes (body frame): the ray enters it where it crosses the last plane it comes
// in through, unless it leaves through another plane before.
bool HitPlanes(const std::vector<btVector4>& planes, const btVector3& from, const btVector3& dir, btScalar end,
               THit& hit) {
  btScalar enter = 0, leave = end;
  bool outside = false;
  btVector3 normal(0, 0, 0);
  for (const btVector4& plane : planes) {
    const btVector3 n(plane.x(), plane.y(), plane.z());
    const btScalar height = n.dot(from) - plane.w(), rate = n.dot(dir);
    if (height > 0) outside = true;
    if (rate == 0) {
      if (height > 0) return false;
      continue;
    }
    const btScalar t = -height / rate;
    if (rate < 0) {
      if (t > enter) {
        enter = t;
        normal = n;
      }
    } else {
      leave = std::min(leave, t);
    }
    if (enter > leave) return false;
  }
  if (!outside || enter >= end) return false;
  hit = {enter, normal};
  return true;
}

// A sphere of radius r about the origin.
bool HitSphere(btScalar r, const btVector3& from, const btVector3& dir, btScalar end, THit& hit) {
  const btScalar a = dir.length2(), b = from.dot(dir), c = from.length2() - r * r;
  if (c <= 0) return false;  // starts inside
  const btScalar disc = b * b - a * c;
  if (disc < 0 || b >= 0) return false;
  const btScalar t = (-b - std::sqrt(disc)) / a;
  if (t >= end) return false;
  hit = {t, (from + dir * t) / r};
  return true;
}

// A cylinder along X, of radius r, from x = -halfHeight to halfHeight.
bool HitCylinder(btScalar r, btScalar halfHeight, const btVector3& from, const btVector3& dir, btScalar end,
                 THit& hit) {
  const btScalar big = btScalar(BT_LARGE_FLOAT);
  btScalar capIn = -big, capOut = big;
  if (dir.x() != 0) {
    capIn = (-halfHeight - from.x()) / dir.x();
    capOut = (halfHeight - from.x()) / dir.x();
    if (capIn > capOut) std::swap(capIn, capOut);
  } else if (std::fabs(from.x()) > halfHeight) {
    return false;
  }
  btScalar sideIn = -big, sideOut = big;
  const btScalar a = dir.y() * dir.y() + dir.z() * dir.z();
  const btScalar b = from.y() * dir.y() + from.z() * dir.z();
  const btScalar c = from.y() * from.y() + from.z() * from.z() - r * r;
  if (a > 0) {
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    const btScalar root = std::sqrt(disc);
    sideIn = (-b - root) / a;
    sideOut = (-b + root) / a;
  } else if (c > 0) {
    return false;
  }
  const btScalar enter = std::max(capIn, sideIn), leave = std::min(capOut, sideOut);
  if (enter > leave || enter <= 0 || enter >= end) return false;  // a miss, or it starts inside
  const btVector3 at = from + dir * enter;
  const btVector3 normal = capIn >= sideIn ? btVector3(at.x() > 0 ? 1 : -1, 0, 0) : btVector3(0, at.y(), at.z()) / r;
  hit = {enter, normal};
  return true;
}

// Bullet's own test, for the tree collisions' triangles and the rounded shapes: reports each hit
// nearer than the ray's current end to the caster.
template <class TCaster>
struct TBulletHits : btCollisionWorld::RayResultCallback {
  TCaster& caster;
  NewtonBody& body;
  TBulletHits(TCaster& c, NewtonBody& b) : caster(c), body(b) { m_closestHitFraction = c.end; }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    btVector3 normal = result.m_hitNormalLocal;
    if (!normalInWorldSpace) normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
    if (normal.length2() > 0) normal.normalize();
    caster.Report(body, result.m_hitFraction, normal);
    m_closestHitFraction = caster.end;
    return caster.end;
  }
};

// One caster serves a whole batch of rays: the broadphase walk needs the ray's inverse direction and
// signs, which Begin sets for each ray.
struct TRayCaster : btBroadphaseRayCallback {
  NewtonWorldRayPrefilterCallback prefilter = nullptr;
  NewtonWorldRayFilterCallback filter = nullptr;
  void* userData = nullptr;
  btVector3 from, to;
  btScalar end = 1;  // the fraction at which the ray now ends
  btVector3 nearestNormal{0, 0, 0};

  // False for a ray of no length, which has no direction to walk the broadphase along.
  bool Begin(const float* p0, const float* p1) {
    from = VectorFrom(p0);
    to = VectorFrom(p1);
    end = 1;
    nearestNormal.setValue(0, 0, 0);
    btVector3 dir = to - from;
    if (!(dir.length2() > 0)) return false;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
    return true;
  }

  void Report(NewtonBody& body, btScalar fraction, const btVector3& normal) {
    if (!(fraction < end)) return;
    if (!filter) {
      end = fraction;
      nearestNormal = normal;
      return;
    }
    const float n[3] = {float(normal.x()), float(normal.y()), float(normal.z())};
    const float clip = filter(&body, n, 0, userData, float(fraction));
    if (clip < end) {
      end = std::max(btScalar(clip), btScalar(0));
      nearestNormal = normal;
    }
  }

  // What the test of a ray against one body needs besides the ray, made once per body and ray, or
  // once per batch among few bodies.
  struct TTarget {
    NewtonBody* body = nullptr;  // null: no body to test (none, or the prefilter skipped it)
    btCollisionObject* object = nullptr;
    bool exact = false;
    btTransform frame, toLocal;  // of an exact shape's planes or round sizes
  };

  TTarget Target(const btBroadphaseProxy* proxy) const {
    TTarget target;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* body = static_cast<NewtonBody*>(object->getUserPointer());
    if (!body) return target;
    const NewtonCollision& collision = *body->collision;
    if (prefilter && !prefilter(body, &collision, userData)) return target;
    const int type = collision.core->getShapeType();
    if (type == EMPTY_SHAPE_PROXYTYPE) return target;
    target.body = body;
    target.object = object;
    target.exact = !collision.rounded && (type == BOX_SHAPE_PROXYTYPE || type == CONVEX_HULL_SHAPE_PROXYTYPE ||
                                          type == SPHERE_SHAPE_PROXYTYPE || type == CYLINDER_SHAPE_PROXYTYPE);
    if (target.exact) {
      // Planes are in the body's frame, the round shapes' sizes in the shape's own (offset) frame.
      const btTransform pose = body->FromEngine(object->getWorldTransform());
      target.frame = collision.planes.empty() ? pose * collision.offset : pose;
      target.toLocal = target.frame.inverse();
    }
    return target;
  }

  // Tests the ray against the target; false once the ray is stopped.
  bool Test(const TTarget& target) {
    if (!target.body) return true;
    const NewtonCollision& collision = *target.body->collision;
    if (!target.exact) {
      TBulletHits<TRayCaster> hits(*this, *target.body);
      btTransform rayFrom = btTransform::getIdentity(), rayTo = btTransform::getIdentity();
      rayFrom.setOrigin(from);
      rayTo.setOrigin(to);
      btCollisionWorld::rayTestSingle(rayFrom, rayTo, target.object, target.body->EngineShape(),
                                      target.object->getWorldTransform(), hits);
      return end > 0;
    }
    const btVector3 localFrom = target.toLocal * from;
    const btVector3 localDir = target.toLocal.getBasis() * (to - from);
    THit hit{};
    bool found = false;
    if (!collision.planes.empty()) {
      found = HitPlanes(collision.planes, localFrom, localDir, end, hit);
    } else if (collision.core->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      found = HitSphere(static_cast<const btSphereShape&>(*collision.core).getRadius(), localFrom, localDir, end, hit);
    } else {
      const btVector3 half = static_cast<const btCylinderShape&>(*collision.core).getHalfExtentsWithMargin();
      found = HitCylinder(half.y(), half.x(), localFrom, localDir, end, hit);
    }
    if (found) Report(*target.body, hit.fraction, target.frame.getBasis() * hit.normal);
    return end > 0;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (end <= 0) return false;
    return Test(Target(proxy));
  }

  void Cast(const NewtonWorld& world) {
    // Bullet's rayTest is not const: it keeps its walk's stack in the broadphase, and changes nothing else.
    auto& broadphase = const_cast<btDbvtBroadphase&>(world.broadphase);
    broadphase.rayTest(from, to, *this);
  }
};

// The bodies whose boxes meet a box: a batch's candidates.
struct TBoxCandidates : btBroadphaseAabbCallback {
  std::vector<const btBroadphaseProxy*> proxies;
  bool process(const btBroadphaseProxy* proxy) override {
    proxies.push_back(proxy);
    return true;
  }
};

// Whether the part of the segment from `from` along `delta` up to fraction `end` meets the box
// (a slab test; touching counts). The shapes lie within their boxes, so it never leaves out a hit.
bool SegmentMeetsBox(const btVector3& from, const btVector3& delta, btScalar end, const btVector3& low,
                     const btVector3& high) {
  btScalar enter = 0, leave = end;
  for (int i = 0; i < 3; ++i) {
    if (delta[i] == 0) {
      if (from[i] < low[i] || from[i] > high[i]) return false;
      continue;
    }
    btScalar t0 = (low[i] - from[i]) / delta[i], t1 = (high[i] - from[i]) / delta[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

// A batch whose rays all pass among a few bodies tests each ray against those bodies' boxes, which
// costs less than walking the broadphase's trees once per ray (a lidar in a room of a dozen walls:
// about a third of the time); among more, each ray walks the trees.
constexpr size_t kMostBatchCandidates = 32;

}  // namespace

float NewtonWorldRayCast(const NewtonWorld* world, const float* p0, const float* p1,
                         NewtonWorldRayFilterCallback filter, void* userData,
                         NewtonWorldRayPrefilterCallback prefilter) {
  VX_ASSERT(world && p0 && p1);
  TRayCaster caster;
  caster.filter = filter;
  caster.prefilter = prefilter;
  caster.userData = userData;
  if (caster.Begin(p0, p1)) caster.Cast(*world);
  return float(caster.end);
}

void NewtonWorldRayCastBatch(const NewtonWorld* world, int count, const float* starts, const float* ends,
                             NewtonWorldRayPrefilterCallback prefilter, void* userData, float* fractions,
                             float* normals) {
  VX_ASSERT(world);
  if (count <= 0) return;
  VX_ASSERT(starts && ends && fractions);
  TRayCaster caster;
  caster.prefilter = prefilter;
  caster.userData = userData;
  btVector3 low = VectorFrom(starts), high = low;
  for (int i = 0; i < count; ++i) {
    for (const float* p : {starts + 3 * i, ends + 3 * i}) {
      low.setMin(VectorFrom(p));
      high.setMax(VectorFrom(p));
    }
  }
  // Bullet's aabbTest is not const for the same reason as its rayTest.
  TBoxCandidates candidates;
  const_cast<btDbvtBroadphase&>(world->broadphase).aabbTest(low, high, candidates);
  const bool few = candidates.proxies.size() <= kMostBatchCandidates;
  std::vector<TRayCaster::TTarget> targets;
  if (few)
    for (const btBroadphaseProxy* proxy : candidates.proxies) targets.push_back(caster.Target(proxy));
  for (int i = 0; i < count; ++i) {
    if (caster.Begin(starts + 3 * i, ends + 3 * i)) {
      if (!few) {
        caster.Cast(*world);
      } else {
        const btVector3 delta = caster.to - caster.from;
        for (size_t c = 0; c < targets.size() && caster.end > 0; ++c) {
          const btBroadphaseProxy* proxy = candidates.proxies[c];
          if (targets[c].body && SegmentMeetsBox(caster.from, delta, caster.end, proxy->m_aabbMin, proxy->m_aabbMax))
            caster.Test(targets[c]);
        }
      }
    }
    fractions[i] = float(caster.end);
    if (normals) StoreVector(caster.nearestNormal, normals + 3 * i);
  }
}
