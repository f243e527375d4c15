#include "HingeAlignedFrictionSolver.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include "World.h"

namespace vxphys {
namespace {

// The world direction of the hinge that the collider's link turns on, or zero when it is not a
// link on a hinge.
btVector3 HingeAxle(const btCollisionObject* object) {
  const btMultiBodyLinkCollider* collider = btMultiBodyLinkCollider::upcast(object);
  if (!collider || collider->m_link < 0) return btVector3(0, 0, 0);
  const btMultibodyLink& link = collider->m_multiBody->getLink(collider->m_link);
  if (link.m_jointType != btMultibodyLink::eRevolute) return btVector3(0, 0, 0);
  return collider->getWorldTransform().getBasis() * link.getAxisTop(0);
}

}  // namespace

void THingeAlignedFrictionSolver::convertContacts(btPersistentManifold** manifolds, int count,
                                                  const btContactSolverInfo& info) {
  FOthers.clear();
  FHinged.clear();
  FReach.NewStep();
  for (int i = 0; i < count; ++i) {
    ApplyMaterialPair(FWorld, *manifolds[i]);
    FReach.Limit(*manifolds[i], info.m_timeStep);
    btVector3 axle = HingeAxle(manifolds[i]->getBody0());
    if (axle.isZero()) axle = HingeAxle(manifolds[i]->getBody1());
    if (axle.isZero())
      FOthers.push_back(manifolds[i]);
    else
      FHinged.emplace_back(manifolds[i], axle);
  }
  btMultiBodyConstraintSolver::convertContacts(FOthers.data(), int(FOthers.size()), info);
  for (auto& [manifold, axle] : FHinged) ConvertHingedLinkContact(manifold, axle, info);
}

// As the base solver converts an articulation's contact, with the friction rows along the contact
// plane's rolling direction and the hinge's axis instead of the world's axes. Our contacts carry
// no rolling or spinning friction, so there are no such rows to make.
void THingeAlignedFrictionSolver::ConvertHingedLinkContact(btPersistentManifold* manifold, const btVector3& axle,
                                                           const btContactSolverInfo& info) {
  const btMultiBodyLinkCollider* colliderA = btMultiBodyLinkCollider::upcast(manifold->getBody0());
  const btMultiBodyLinkCollider* colliderB = btMultiBodyLinkCollider::upcast(manifold->getBody1());
  btMultiBody* bodyA = colliderA ? colliderA->m_multiBody : nullptr;
  btMultiBody* bodyB = colliderB ? colliderB->m_multiBody : nullptr;
  auto* objectA = const_cast<btCollisionObject*>(manifold->getBody0());
  auto* objectB = const_cast<btCollisionObject*>(manifold->getBody1());
  const int solverBodyA = bodyA ? -1 : getOrInitSolverBody(*objectA, info.m_timeStep);
  const int solverBodyB = bodyB ? -1 : getOrInitSolverBody(*objectB, info.m_timeStep);

  for (int j = 0; j < manifold->getNumContacts(); ++j) {
    btManifoldPoint& point = manifold->getContactPoint(j);
    if (point.getDistance() > manifold->getContactProcessingThreshold()) {
      point.m_appliedImpulse = 0;
      point.m_prevRHS = 0;
      continue;
    }
    const int normalIndex = m_multiBodyNormalContactConstraints.size();
    btMultiBodySolverConstraint& normal = m_multiBodyNormalContactConstraints.expandNonInitializing();
    normal.m_orgConstraint = nullptr;
    normal.m_orgDofIndex = -1;
    normal.m_solverBodyIdA = solverBodyA;
    normal.m_solverBodyIdB = solverBodyB;
    normal.m_multiBodyA = bodyA;
    if (bodyA) normal.m_linkA = colliderA->m_link;
    normal.m_multiBodyB = bodyB;
    if (bodyB) normal.m_linkB = colliderB->m_link;
    normal.m_originalContactPoint = &point;
    btScalar relaxation;
    setupMultiBodyContactConstraint(normal, point.m_normalWorldOnB, point.m_appliedImpulse, point, info, relaxation,
                                    false);
    normal.m_frictionIndex = m_multiBodyFrictionContactConstraints.size();

    // Across: the axle in the contact plane; along: the way the wheel rolls. An axle standing on
    // the contact plane leaves no preferred direction, and the world's axes serve.
    const btVector3& n = point.m_normalWorldOnB;
    btVector3 across = axle - n * n.dot(axle);
    if (across.length2() < btScalar(1e-6)) {
      btPlaneSpace1(n, point.m_lateralFrictionDir1, point.m_lateralFrictionDir2);
    } else {
      point.m_lateralFrictionDir2 = across.normalized();
      point.m_lateralFrictionDir1 = point.m_lateralFrictionDir2.cross(n).normalized();
    }
    addMultiBodyFrictionConstraint(point.m_lateralFrictionDir1, point.m_appliedImpulseLateral1, manifold, normalIndex,
                                   point, objectA, objectB, relaxation, info);
    if (info.m_solverMode & SOLVER_USE_2_FRICTION_DIRECTIONS)
      addMultiBodyFrictionConstraint(point.m_lateralFrictionDir2, point.m_appliedImpulseLateral2, manifold, normalIndex,
                                     point, objectA, objectB, relaxation, info);
  }
}

}  // namespace vxphys
