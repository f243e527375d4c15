#include "ContactReach.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include <algorithm>

namespace vxphys {
namespace {

// A gap counts as closable up to this multiple of the approach over the step: a bouncing contact
// pushes by up to twice the approach.
constexpr btScalar kReachFactor = 2;
// Gaps up to this are always taken: the solver's own iterations change the bodies' speeds (a wheel
// rolling over the slab's edge, the chassis meeting the pillar). At 0.002 the drives of the
// behaviour tests and a pivot over the slab's edge come out as with every point taken.
constexpr btScalar kAlwaysTakenGap = btScalar(0.002);

}  // namespace

void TContactReach::Limit(btPersistentManifold& manifold, btScalar step) {
  btScalar threshold = 0;
  for (int i = 0; i < manifold.getNumContacts(); ++i) {
    const btManifoldPoint& point = manifold.getContactPoint(i);
    const btScalar gap = point.getDistance();
    if (gap <= std::max(threshold, kAlwaysTakenGap)) {
      threshold = std::max(threshold, gap);
      continue;
    }
    const btVector3 relative = PointVelocity(*manifold.getBody0(), point.getPositionWorldOnA(), step) -
                               PointVelocity(*manifold.getBody1(), point.getPositionWorldOnB(), step);
    const btScalar approach = -relative.dot(point.m_normalWorldOnB);
    if (gap <= kAlwaysTakenGap + kReachFactor * approach * step) threshold = gap;
  }
  manifold.setContactProcessingThreshold(threshold);
  // What the solver leaves out pushed nothing; a point must not carry an older push into the step
  // where it is taken again (the rigid bodies' solver starts from it).
  for (int i = 0; i < manifold.getNumContacts(); ++i) {
    btManifoldPoint& point = manifold.getContactPoint(i);
    if (point.getDistance() <= threshold) continue;
    point.m_appliedImpulse = 0;
    point.m_appliedImpulseLateral1 = 0;
    point.m_appliedImpulseLateral2 = 0;
    point.m_prevRHS = 0;
  }
}

btVector3 TContactReach::PointVelocity(const btCollisionObject& object, const btVector3& point, btScalar step) {
  if (const btRigidBody* rigid = btRigidBody::upcast(&object)) {
    // The solver sees a rigid body's speed with the step's forces added; an articulation's speeds
    // have them already.
    const btVector3 arm = point - rigid->getCenterOfMassPosition();
    const btVector3 omega =
        rigid->getAngularVelocity() + rigid->getInvInertiaTensorWorld() * rigid->getTotalTorque() * step;
    return rigid->getLinearVelocity() + rigid->getTotalForce() * rigid->getInvMass() * step + omega.cross(arm);
  }
  const btMultiBodyLinkCollider* collider = btMultiBodyLinkCollider::upcast(&object);
  if (!collider) return btVector3(0, 0, 0);
  const btMultiBody& body = *collider->m_multiBody;
  const int link = collider->m_link;
  btVector3 velocity, omega;
  if (link < 0) {
    velocity = body.getBaseVel();
    omega = body.getBaseOmega();
  } else {
    if (FMultiBody != &body) {
      FOmegas.resize(size_t(body.getNumLinks()) + 1);
      FVelocities.resize(size_t(body.getNumLinks()) + 1);
      body.compTreeLinkVelocities(FOmegas.data(), FVelocities.data());
      FMultiBody = &body;
    }
    velocity = body.localDirToWorld(link, FVelocities[size_t(link) + 1]);
    omega = body.localDirToWorld(link, FOmegas[size_t(link) + 1]);
  }
  return velocity + omega.cross(point - collider->getWorldTransform().getOrigin());
}

}  // namespace vxphys
