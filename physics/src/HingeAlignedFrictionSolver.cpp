/*
 * Turns the step's contact manifolds into solver rows. Manifolds with no articulation link on
 * either side go to the base solver in one batch; the others are converted here, each point within
 * reach giving a normal row and then one or two friction rows. Every such row, normal or friction,
 * passes through the same setup, which takes an articulated side's response from the factored mass
 * matrix and a rigid side's from its inverse mass and inertia. Rows refer to the solver's shared,
 * growing arrays by index, and the manifold being converted is held in a member that must be set
 * before its rows are set up.
 */
#include "HingeAlignedFrictionSolver.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include "MassFactor.h"
#include "World.h"

namespace vxphys {
namespace {

// The world direction of the hinge that the collider's link turns on, or zero when it is not a
// link on a hinge.
btVector3 HingeAxle(const btCollisionObject* object) {
  const btMultiBodyLinkCollider* collider = btMultiBodyLinkCollider::upcast(object);
  // Link -1 is the articulation's base, which no joint carries, so it has no axle.
  if (!collider || collider->m_link < 0) return btVector3(0, 0, 0);
  const btMultibodyLink& link = collider->m_multiBody->getLink(collider->m_link);
  if (link.m_jointType != btMultibodyLink::eRevolute) return btVector3(0, 0, 0);
  // The joint's axis is stored in the link's own frame; the collider's rotation turns it to the
  // world's.
  return collider->getWorldTransform().getBasis() * link.getAxisTop(0);
}

}  // namespace

void THingeAlignedFrictionSolver::convertContacts(btPersistentManifold** manifolds, int count,
                                                  const btContactSolverInfo& info) {
  FOthers.clear();
  FHinged.clear();
  FReach.NewStep();
  for (int i = 0; i < count; ++i) {
    // Done for every manifold before the split, because building a row copies the point's combined
    // friction and restitution: a later change would not reach the solver in this step.
    ApplyMaterialPair(FWorld, *manifolds[i]);
    FReach.Limit(*manifolds[i], info.m_timeStep);
    if (!btMultiBodyLinkCollider::upcast(manifolds[i]->getBody0()) &&
        !btMultiBodyLinkCollider::upcast(manifolds[i]->getBody1())) {
      FOthers.push_back(manifolds[i]);
      continue;
    }
    btVector3 axle = HingeAxle(manifolds[i]->getBody0());
    // When both sides are links on hinges, the first body's axle decides. The exact zero test
    // works because HingeAxle returns exact zeros for "no hinge".
    if (axle.isZero()) axle = HingeAxle(manifolds[i]->getBody1());
    FHinged.emplace_back(manifolds[i], axle);
  }
  // Called even when FOthers is empty, since Bullet's version also makes the rows of the multibody
  // constraints, such as joint motors and limits.
  btMultiBodyConstraintSolver::convertContacts(FOthers.data(), int(FOthers.size()), info);
  for (auto& [manifold, axle] : FHinged) ConvertArticulationContact(manifold, axle, info);
}

const TMassFactor& THingeAlignedFrictionSolver::Factor(const btMultiBodyLinkCollider& collider) const {
  // The collider's user pointer must be its NewtonBody, and that body must have an articulation:
  // both are followed unchecked.
  auto* body = static_cast<NewtonBody*>(collider.getUserPointer());
  TArticulation& a = *body->articulation;
  // The solve count tells the factor whether the poses may have changed, so the many rows of one
  // solve share a single factorization.
  a.factor.Refresh(*a.multiBody, FWorld.dynamics.Solves());
  return a.factor;
}

// One side's Jacobian and response of a contact row on an articulation, the response from the
// articulation's factored mass matrix.
void THingeAlignedFrictionSolver::FillArticulationSide(const btMultiBodyLinkCollider& collider, int link,
                                                       const btVector3& point, const btVector3& normal, int& velocities,
                                                       int& jacobian) {
  btMultiBody& body = *collider.m_multiBody;
  const int dofs = body.getNumDofs() + 6;
  // The companion id is where this articulation's velocity change starts in the shared array,
  // negative until its first row. With 4 joint dofs and 20 entries already there, it becomes 20
  // and the array grows to 30, the new entries zero. Later rows on the articulation reuse the same
  // block.
  velocities = body.getCompanionId();
  if (velocities < 0) {
    velocities = m_data.m_deltaVelocities.size();
    body.setCompanionId(velocities);
    m_data.m_deltaVelocities.resize(velocities + dofs);
  }
  // The Jacobians and the unit responses grow together, so one start index serves both arrays.
  // Element addresses are taken only after the resizes, which may move the storage.
  jacobian = m_data.m_jacobians.size();
  m_data.m_jacobians.resize(jacobian + dofs);
  m_data.m_deltaVelocitiesUnitImpulse.resize(jacobian + dofs);
  body.fillContactJacobianMultiDof(link, point, normal, &m_data.m_jacobians[jacobian], m_data.scratch_r,
                                   m_data.scratch_v, m_data.scratch_m);
  Factor(collider).Response(&m_data.m_jacobians[jacobian], &m_data.m_deltaVelocitiesUnitImpulse[jacobian]);
}

// Bullet's contact row (btMultiBodyConstraintSolver::setupMultiBodyContactConstraint), the same
// arithmetic but for where the articulation's response comes from.
void THingeAlignedFrictionSolver::SetupContactRow(btMultiBodySolverConstraint& row, const btVector3& normal,
                                                  btManifoldPoint& point, const btContactSolverInfo& info,
                                                  btScalar& relaxation, bool friction) {
  // The row's bodies, links and solver body ids must be filled in already, and FManifold must be
  // the manifold the point belongs to.
  const auto* colliderA = btMultiBodyLinkCollider::upcast(FManifold->getBody0());
  const auto* colliderB = btMultiBodyLinkCollider::upcast(FManifold->getBody1());
  btMultiBody* multiBodyA = row.m_multiBodyA;
  btMultiBody* multiBodyB = row.m_multiBodyB;
  const btVector3& pos1 = point.getPositionWorldOnA();
  const btVector3& pos2 = point.getPositionWorldOnB();
  btSolverBody* bodyA = multiBodyA ? nullptr : &m_tmpSolverBodyPool[row.m_solverBodyIdA];
  btSolverBody* bodyB = multiBodyB ? nullptr : &m_tmpSolverBodyPool[row.m_solverBodyIdB];
  // The original body is null for a side that cannot be moved, such as static ground; that side
  // then adds nothing to the effective mass or the relative velocity.
  btRigidBody* rb0 = multiBodyA ? nullptr : bodyA->m_originalBody;
  btRigidBody* rb1 = multiBodyB ? nullptr : bodyB->m_originalBody;
  btVector3 relPos1, relPos2;
  if (bodyA) relPos1 = pos1 - bodyA->getWorldTransform().getOrigin();
  if (bodyB) relPos2 = pos2 - bodyB->getWorldTransform().getOrigin();
  // Relaxation is only written here, so the caller may pass it uninitialized.
  relaxation = info.m_sor;
  const btScalar invTimeStep = btScalar(1) / info.m_timeStep;

  // cfm = 1 / (dt kp + kd), erp = dt kp / (dt kp + kd)
  btScalar cfm, erp;
  if (friction) {
    cfm = info.m_frictionCFM;
    erp = info.m_frictionERP;
  } else {
    cfm = info.m_globalCfm;
    erp = info.m_erp2;
    // A point's own CFM and ERP each replace the global value separately; its stiffness and
    // damping count only when neither is set.
    if ((point.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_CFM) ||
        (point.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_ERP)) {
      if (point.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_CFM) cfm = point.m_contactCFM;
      if (point.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_ERP) erp = point.m_contactERP;
    } else if (point.m_contactPointFlags & BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING) {
      // With a step of 0.01, stiffness 10000 and damping 100, the denominator is 100 + 100 = 200,
      // so cfm is 0.005 and erp 0.5.
      btScalar denominator = info.m_timeStep * point.m_combinedContactStiffness1 + point.m_combinedContactDamping1;
      if (denominator < SIMD_EPSILON) denominator = SIMD_EPSILON;
      cfm = btScalar(1) / denominator;
      erp = (info.m_timeStep * point.m_combinedContactStiffness1) / denominator;
    }
  }
  // The rows solve for impulses, not forces, so the compliance is divided by the step: 0.005
  // becomes 0.5 at a step of 0.01.
  cfm *= invTimeStep;

  if (multiBodyA) {
    relPos1 = pos1 - (row.m_linkA < 0 ? multiBodyA->getBasePos()
                                      : multiBodyA->getLink(row.m_linkA).m_cachedWorldTransform.getOrigin());
    FillArticulationSide(*colliderA, row.m_linkA, pos1, normal, row.m_deltaVelAindex, row.m_jacAindex);
    row.m_relpos1CrossNormal = relPos1.cross(normal);
    row.m_contactNormal1 = normal;
  } else {
    const btVector3 torqueAxis = relPos1.cross(normal);
    row.m_relpos1CrossNormal = torqueAxis;
    row.m_contactNormal1 = normal;
    row.m_angularComponentA =
        rb0 ? rb0->getInvInertiaTensorWorld() * torqueAxis * rb0->getAngularFactor() : btVector3(0, 0, 0);
  }
  if (multiBodyB) {
    relPos2 = pos2 - (row.m_linkB < 0 ? multiBodyB->getBasePos()
                                      : multiBodyB->getLink(row.m_linkB).m_cachedWorldTransform.getOrigin());
    // The second side takes the negated normal, so the two sides' velocities along the row simply
    // add up, positive when the bodies part.
    FillArticulationSide(*colliderB, row.m_linkB, pos2, -normal, row.m_deltaVelBindex, row.m_jacBindex);
    row.m_relpos2CrossNormal = -relPos2.cross(normal);
    row.m_contactNormal2 = -normal;
  } else {
    const btVector3 torqueAxis = relPos2.cross(normal);
    row.m_relpos2CrossNormal = -torqueAxis;
    row.m_contactNormal2 = -normal;
    row.m_angularComponentB =
        rb1 ? rb1->getInvInertiaTensorWorld() * -torqueAxis * rb1->getAngularFactor() : btVector3(0, 0, 0);
  }

  const auto dot = [&](int jacobian, const btScalar* v, int dofs) {
    btScalar sum = 0;
    for (int i = 0; i < dofs; ++i) sum += m_data.m_jacobians[jacobian + i] * v[i];
    return sum;
  };
  // Each denominator is the velocity a side gains along the row from a unit impulse: Jacobian
  // times response for an articulation, inverse mass plus the turning term for a rigid body.
  btScalar denominator0 = 0, denominator1 = 0;
  if (multiBodyA) {
    denominator0 =
        dot(row.m_jacAindex, &m_data.m_deltaVelocitiesUnitImpulse[row.m_jacAindex], multiBodyA->getNumDofs() + 6);
  } else if (rb0) {
    denominator0 = rb0->getInvMass() + normal.dot(row.m_angularComponentA.cross(relPos1));
  }
  if (multiBodyB) {
    denominator1 =
        dot(row.m_jacBindex, &m_data.m_deltaVelocitiesUnitImpulse[row.m_jacBindex], multiBodyB->getNumDofs() + 6);
  } else if (rb1) {
    // The angular component was built from the negated torque axis; negating it again keeps the
    // turning term positive.
    denominator1 = rb1->getInvMass() + normal.dot((-row.m_angularComponentB).cross(relPos2));
  }
  const btScalar d = denominator0 + denominator1 + cfm;
  // A row with no effective mass (a redundant one) is disabled.
  row.m_jacDiagABInv = d > SIMD_EPSILON ? relaxation / d : 0;

  btScalar restitution = 0, distance = 0;
  // The slop is added to the gap, so with a slop of 0.01 a penetration of 0.02 is corrected as
  // 0.01. A friction row keeps distance 0, and so no positional error, unless the point is
  // anchored.
  if (!friction)
    distance = point.getDistance() + info.m_linearSlop;
  else if (point.m_contactPointFlags & BT_CONTACT_FLAG_FRICTION_ANCHOR)
    distance = (point.getPositionWorldOnA() - point.getPositionWorldOnB()).dot(normal);

  btScalar relativeVelocity = 0;
  if (multiBodyA) {
    relativeVelocity += dot(row.m_jacAindex, multiBodyA->getVelocityVector(), multiBodyA->getNumDofs() + 6);
  } else if (rb0) {
    // A rigid body's velocity does not yet hold this step's forces and torques, so their effect
    // over the step is added. An articulation's velocity vector is taken as it stands.
    relativeVelocity += (rb0->getVelocityInLocalPoint(relPos1) +
                         (rb0->getTotalTorque() * rb0->getInvInertiaTensorWorld() * info.m_timeStep).cross(relPos1) +
                         rb0->getTotalForce() * rb0->getInvMass() * info.m_timeStep)
                            .dot(row.m_contactNormal1);
  }
  if (multiBodyB) {
    relativeVelocity += dot(row.m_jacBindex, multiBodyB->getVelocityVector(), multiBodyB->getNumDofs() + 6);
  } else if (rb1) {
    relativeVelocity += (rb1->getVelocityInLocalPoint(relPos2) +
                         (rb1->getTotalTorque() * rb1->getInvInertiaTensorWorld() * info.m_timeStep).cross(relPos2) +
                         rb1->getTotalForce() * rb1->getInvMass() * info.m_timeStep)
                            .dot(row.m_contactNormal2);
  }
  row.m_friction = point.m_combinedFriction;
  if (!friction) {
    // Approaching at 3 with elasticity 0.5 gives a target of 1.5 and a velocity error of 1.5 + 3 =
    // 4.5. Bodies already parting would give a negative value, which is cut to zero.
    restitution = restitutionCurve(relativeVelocity, point.m_combinedRestitution, info.m_restitutionVelocityThreshold);
    if (restitution <= 0) restitution = 0;
  }
  row.m_appliedImpulse = 0;
  row.m_appliedPushImpulse = 0;

  btScalar positionalError = 0;
  btScalar velocityError = restitution - relativeVelocity;
  if (friction) {
    positionalError = -distance * erp / info.m_timeStep;
  } else if (distance > 0) {
    // An open gap may be closed within the step: with a gap of 0.02 and a step of 0.01, an
    // approach at 3 is braked only by 3 - 2 = 1.
    velocityError -= distance / info.m_timeStep;
  } else {
    positionalError = -distance * erp / info.m_timeStep;
  }
  row.m_rhs = positionalError * row.m_jacDiagABInv + velocityError * row.m_jacDiagABInv;
  row.m_rhsPenetration = 0;
  if (friction) {
    // These limits hold the bare coefficient, because the normal impulse that scales it is unknown
    // until the iterations run.
    row.m_lowerLimit = -row.m_friction;
    row.m_upperLimit = row.m_friction;
  } else {
    row.m_lowerLimit = 0;
    row.m_upperLimit = 1e10f;
  }
  row.m_cfm = cfm * row.m_jacDiagABInv;
}

btMultiBodySolverConstraint& THingeAlignedFrictionSolver::AddFrictionRow(const btVector3& direction,
                                                                         btManifoldPoint& point, int normalIndex,
                                                                         const btMultiBodySolverConstraint& normal,
                                                                         btScalar relaxation,
                                                                         const btContactSolverInfo& info) {
  // The new row is not initialized, so the fields the setup reads are copied from the normal row
  // first. That row lies in another array, so growing this one cannot move it.
  btMultiBodySolverConstraint& row = m_multiBodyFrictionContactConstraints.expandNonInitializing();
  row.m_orgConstraint = nullptr;
  row.m_orgDofIndex = -1;
  row.m_frictionIndex = normalIndex;
  row.m_solverBodyIdA = normal.m_solverBodyIdA;
  row.m_solverBodyIdB = normal.m_solverBodyIdB;
  row.m_multiBodyA = normal.m_multiBodyA;
  row.m_linkA = normal.m_linkA;
  row.m_multiBodyB = normal.m_multiBodyB;
  row.m_linkB = normal.m_linkB;
  row.m_originalContactPoint = &point;
  SetupContactRow(row, direction, point, info, relaxation, true);
  return row;
}

// As the base solver converts an articulation's contact, each row's response from the factored
// mass matrix. A link on a hinge gets its friction rows along the contact plane's rolling direction
// and the hinge's axis instead of the world's axes. Our contacts carry no rolling or spinning
// friction, so there are no such rows to make.
void THingeAlignedFrictionSolver::ConvertArticulationContact(btPersistentManifold* manifold, const btVector3& axle,
                                                             const btContactSolverInfo& info) {
  FManifold = manifold;
  const btMultiBodyLinkCollider* colliderA = btMultiBodyLinkCollider::upcast(manifold->getBody0());
  const btMultiBodyLinkCollider* colliderB = btMultiBodyLinkCollider::upcast(manifold->getBody1());
  btMultiBody* bodyA = colliderA ? colliderA->m_multiBody : nullptr;
  btMultiBody* bodyB = colliderB ? colliderB->m_multiBody : nullptr;
  auto* objectA = const_cast<btCollisionObject*>(manifold->getBody0());
  auto* objectB = const_cast<btCollisionObject*>(manifold->getBody1());
  // An articulated side has no solver body and is marked -1; SetupContactRow looks up the pool
  // only for the other sides.
  const int solverBodyA = bodyA ? -1 : getOrInitSolverBody(*objectA, info.m_timeStep);
  const int solverBodyB = bodyB ? -1 : getOrInitSolverBody(*objectB, info.m_timeStep);

  for (int j = 0; j < manifold->getNumContacts(); ++j) {
    btManifoldPoint& point = manifold->getContactPoint(j);
    if (point.getDistance() > manifold->getContactProcessingThreshold()) {
      // A point too far apart gets no rows, so its impulse is cleared lest an earlier step's value
      // remain.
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
    normal.m_linkA = bodyA ? colliderA->m_link : -1;
    normal.m_multiBodyB = bodyB;
    normal.m_linkB = bodyB ? colliderB->m_link : -1;
    normal.m_originalContactPoint = &point;
    btScalar relaxation;
    SetupContactRow(normal, point.m_normalWorldOnB, point, info, relaxation, false);
    // The point's first friction row comes next, so the current size is its index; the friction
    // rows point back through normalIndex.
    normal.m_frictionIndex = m_multiBodyFrictionContactConstraints.size();

    // Across: the axle in the contact plane; along: the way the wheel rolls. An axle standing on
    // the contact plane, or none, leaves no preferred direction, and the world's axes serve.
    const btVector3& n = point.m_normalWorldOnB;
    // For a normal (0, 1, 0) and an axle (0.6, 0.8, 0) this leaves (0.6, 0, 0), normalized below
    // to (1, 0, 0); the rolling direction is then (0, 0, 1).
    btVector3 across = axle - n * n.dot(axle);
    if (across.length2() < btScalar(1e-6)) {
      btPlaneSpace1(n, point.m_lateralFrictionDir1, point.m_lateralFrictionDir2);
    } else {
      point.m_lateralFrictionDir2 = across.normalized();
      point.m_lateralFrictionDir1 = point.m_lateralFrictionDir2.cross(n).normalized();
    }
    AddFrictionRow(point.m_lateralFrictionDir1, point, normalIndex, m_multiBodyNormalContactConstraints[normalIndex],
                   relaxation, info);
    // Without this mode flag the point has a friction row along the first direction only.
    if (info.m_solverMode & SOLVER_USE_2_FRICTION_DIRECTIONS)
      AddFrictionRow(point.m_lateralFrictionDir2, point, normalIndex, m_multiBodyNormalContactConstraints[normalIndex],
                     relaxation, info);
  }
}

}  // namespace vxphys
