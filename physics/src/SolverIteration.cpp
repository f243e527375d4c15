// The articulation solver's iterations, as Bullet's btMultiBodyConstraintSolver runs them (the same
// rows in the same order), reading each row's Jacobian at its nonzero entries. The friction cone's
// clamp is the same maths as Bullet's with a scale in place of its atan2, sin and cos.
#include <BulletDynamics/ConstraintSolver/btSolverBody.h>

#include "HingeAlignedFrictionSolver.h"

namespace vxphys {
namespace {

// The base takes six entries ahead of the joints' own, in Jacobians and velocity changes alike.
int Dofs(const btMultiBody* body) { return body->getNumDofs() + 6; }

// Called for each row visited, even when its impulse did not change.
void MarkVelocitiesChanged(const btMultiBodySolverConstraint& row) {
  if (row.m_multiBodyA) row.m_multiBodyA->setPosUpdated(false);
  if (row.m_multiBodyB) row.m_multiBodyB->setPosUpdated(false);
}

// Clamps the row's accumulated impulse, old plus delta, to [lower, upper]; returns the change made.
btScalar Clamp(const btMultiBodySolverConstraint& row, btScalar delta, btScalar lower, btScalar upper) {
  // The impulse is written through a const row, so callers see m_appliedImpulse move. With 3
  // accumulated, a delta of 4 and limits 0 to 5, the row stores 5 and 2 is returned.
  const btScalar sum = btScalar(row.m_appliedImpulse) + delta;
  if (sum < lower) {
    // The change is taken from the old impulse, so it has to be computed before that is
    // overwritten.
    delta = lower - row.m_appliedImpulse;
    row.m_appliedImpulse = lower;
  } else if (sum > upper) {
    delta = upper - row.m_appliedImpulse;
    row.m_appliedImpulse = upper;
  } else {
    row.m_appliedImpulse = sum;
  }
  return delta;
}

}  // namespace

// Appends the block's nonzero entries to the shared lists, with dofs counted from the block's
// start. A Jacobian 0, 2, 0, -1 at start 8 gives FBlocks[8] the dofs 1 and 3 and the values 2 and
// -1.
void THingeAlignedFrictionSolver::IndexBlock(int start, int dofs) {
  TSparseBlock& block = FBlocks[size_t(start)];
  block.first = int(FNonZero.size());
  for (int i = 0; i < dofs; ++i)
    if (m_data.m_jacobians[start + i] != 0) {
      FNonZero.push_back(i);
      FNonZeroValues.push_back(m_data.m_jacobians[start + i]);
    }
  block.count = int(FNonZero.size()) - block.first;
}

// Copies the Jacobian values, so it has to run after the rows are set up, and the Jacobians must
// not change during the iterations.
void THingeAlignedFrictionSolver::IndexJacobians() {
  // One slot per Jacobian entry lets a row's start index its block directly; slots that are not a
  // start keep a count of 0.
  FBlocks.assign(size_t(m_data.m_jacobians.size()), TSparseBlock{});
  FNonZero.clear();
  FNonZeroValues.clear();
  FArticulations.clear();
  // Many rows share an articulation, but it must be listed once: the finish adds the velocity
  // change once per entry, and a duplicate would double it.
  const auto noteArticulation = [&](btMultiBody* body, int velocities) {
    for (const auto& known : FArticulations)
      if (known.first == body) return;
    FArticulations.emplace_back(body, velocities);
  };
  // Spinning and torsional rows are left out because solveSingleIteration hands any solve that has
  // them to Bullet.
  for (const btMultiBodyConstraintArray* rows :
       {&m_multiBodyNonContactConstraints, &m_multiBodyNormalContactConstraints,
        &m_multiBodyFrictionContactConstraints})
    for (int i = 0; i < rows->size(); ++i) {
      const btMultiBodySolverConstraint& row = (*rows)[i];
      if (row.m_multiBodyA) {
        IndexBlock(row.m_jacAindex, Dofs(row.m_multiBodyA));
        noteArticulation(row.m_multiBodyA, row.m_deltaVelAindex);
      }
      if (row.m_multiBodyB) {
        IndexBlock(row.m_jacBindex, Dofs(row.m_multiBodyB));
        noteArticulation(row.m_multiBodyB, row.m_deltaVelBindex);
      }
    }
}

// Multiplies each stored entry by the velocity change of its dof. Values 2 and -1 at dofs 1 and 3,
// against changes 5, 6, 7, 8, give 12 - 8 = 4.
btScalar THingeAlignedFrictionSolver::JacobianDot(int jacobian, int velocities) const {
  const TSparseBlock& block = FBlocks[size_t(jacobian)];
  const int* dofs = FNonZero.data() + block.first;
  const btScalar* j = FNonZeroValues.data() + block.first;
  const btScalar* v = &m_data.m_deltaVelocities[velocities];
  btScalar sum = 0;
  for (int i = 0; i < block.count; ++i) sum += j[i] * v[dofs[i]];
  return sum;
}

// Gives the speed along the row that the solve has added so far, side by side: from the
// articulation's Jacobian, or from a solver body's linear and angular change. A side with neither
// stays 0.
void THingeAlignedFrictionSolver::RowVelocities(const btMultiBodySolverConstraint& row, btScalar& a, btScalar& b) {
  a = 0;
  b = 0;
  if (row.m_multiBodyA) {
    a = JacobianDot(row.m_jacAindex, row.m_deltaVelAindex);
  } else if (row.m_solverBodyIdA >= 0) {
    btSolverBody& body = m_tmpSolverBodyPool[row.m_solverBodyIdA];
    a += row.m_contactNormal1.dot(body.internalGetDeltaLinearVelocity()) +
         row.m_relpos1CrossNormal.dot(body.internalGetDeltaAngularVelocity());
  }
  if (row.m_multiBodyB) {
    b = JacobianDot(row.m_jacBindex, row.m_deltaVelBindex);
  } else if (row.m_solverBodyIdB >= 0) {
    btSolverBody& body = m_tmpSolverBodyPool[row.m_solverBodyIdB];
    b += row.m_contactNormal2.dot(body.internalGetDeltaLinearVelocity()) +
         row.m_relpos2CrossNormal.dot(body.internalGetDeltaAngularVelocity());
  }
}

// A row whose impulse did not change this time leaves every velocity as it was: most rows at a
// limit (a friction row sliding, a motor at its torque, a caster clear of the ground) skip the
// work, and the sums skipped would only have added zeros.
void THingeAlignedFrictionSolver::ApplyRowImpulse(const btMultiBodySolverConstraint& row, btScalar impulse) {
  if (impulse == 0) return;
  // The response to a unit impulse lies at the same offset as the Jacobian but is walked in full:
  // a push on one link can move joints whose Jacobian entry is zero, so the sparse index must not
  // be used here.
  const auto applyToArticulation = [&](btMultiBody& body, int jacobian, int velocities) {
    const btScalar* response = &m_data.m_deltaVelocitiesUnitImpulse[jacobian];
    btScalar* delta = &m_data.m_deltaVelocities[velocities];
    for (int i = 0, dofs = Dofs(&body); i < dofs; ++i) delta[i] += response[i] * impulse;
  };
  if (row.m_multiBodyA) {
    applyToArticulation(*row.m_multiBodyA, row.m_jacAindex, row.m_deltaVelAindex);
  } else if (row.m_solverBodyIdA >= 0) {
    btSolverBody& body = m_tmpSolverBodyPool[row.m_solverBodyIdA];
    // Normal times inverse mass is the linear change per unit impulse. Each side has its own
    // normal with its own sign, so both sides take the same impulse unnegated.
    body.internalApplyImpulse(row.m_contactNormal1 * body.internalGetInvMass(), row.m_angularComponentA, impulse);
  }
  if (row.m_multiBodyB) {
    applyToArticulation(*row.m_multiBodyB, row.m_jacBindex, row.m_deltaVelBindex);
  } else if (row.m_solverBodyIdB >= 0) {
    btSolverBody& body = m_tmpSolverBodyPool[row.m_solverBodyIdB];
    body.internalApplyImpulse(row.m_contactNormal2 * body.internalGetInvMass(), row.m_angularComponentB, impulse);
  }
}

// One Gauss-Seidel step: the impulse is applied at once, so the next row already sees the new
// velocities. With m_rhs 2, a 1, m_jacDiagABInv 0.5 and the other terms 0, delta is 1.5 and the
// result 3.
btScalar THingeAlignedFrictionSolver::ResolveRow(const btMultiBodySolverConstraint& row) {
  btScalar a, b;
  RowVelocities(row, a, b);
  btScalar delta = row.m_rhs - btScalar(row.m_appliedImpulse) * row.m_cfm;
  delta -= a * row.m_jacDiagABInv;
  delta -= b * row.m_jacDiagABInv;
  // Only the part that survives the clamp may reach the velocities, or they would disagree with
  // the accumulated impulse.
  delta = Clamp(row, delta, row.m_lowerLimit, row.m_upperLimit);
  ApplyRowImpulse(row, delta);
  // Dividing by the effective mass turns the impulse back into a speed, so residuals of light and
  // heavy rows compare.
  return delta / row.m_jacDiagABInv;
}

// Both friction rows of a contact point from the same velocities, their sum clamped to the
// friction circle as Bullet's implicit cone does.
btScalar THingeAlignedFrictionSolver::ResolveFrictionCone(const btMultiBodySolverConstraint& rowA,
                                                          const btMultiBodySolverConstraint& rowB) {
  btScalar a, b;
  RowVelocities(rowB, a, b);
  btScalar deltaB = rowB.m_rhs - btScalar(rowB.m_appliedImpulse) * rowB.m_cfm;
  deltaB -= a * rowB.m_jacDiagABInv;
  deltaB -= b * rowB.m_jacDiagABInv;
  const btScalar sumB = btScalar(rowB.m_appliedImpulse) + deltaB;
  RowVelocities(rowA, a, b);
  btScalar deltaA = rowA.m_rhs - btScalar(rowA.m_appliedImpulse) * rowA.m_cfm;
  deltaA -= a * rowA.m_jacDiagABInv;
  deltaA -= b * rowA.m_jacDiagABInv;
  const btScalar sumA = btScalar(rowA.m_appliedImpulse) + deltaA;

  const btScalar squared = sumA * sumA + sumB * sumB;
  if (squared >= rowA.m_lowerLimit * rowB.m_lowerLimit) {
    // The sum scaled back onto the circle: each row's share of the limit is its share of the sum.
    const btScalar scale = squared > 0 ? 1 / btSqrt(squared) : 0;
    const btScalar limitA = btFabs(rowA.m_lowerLimit) * btFabs(sumA) * scale;
    const btScalar limitB = btFabs(rowB.m_lowerLimit) * btFabs(sumB) * scale;
    deltaA = Clamp(rowA, deltaA, -limitA, limitA);
    deltaB = Clamp(rowB, deltaB, -limitB, limitB);
  } else {
    rowA.m_appliedImpulse = sumA;
    rowB.m_appliedImpulse = sumB;
  }
  ApplyRowImpulse(rowA, deltaA);
  ApplyRowImpulse(rowB, deltaB);
  return deltaA / rowA.m_jacDiagABInv + deltaB / rowB.m_jacDiagABInv;
}

// Runs the rigid bodies' rows first, then the articulations' non-contact rows, normal rows and
// friction rows. Friction comes last because its limits are taken from the normal impulses just
// found. Returns the largest squared residual met.
btScalar THingeAlignedFrictionSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int bodyCount,
                                                           btPersistentManifold** manifolds, int manifoldCount,
                                                           btTypedConstraint** constraints, int constraintCount,
                                                           const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
  // Bullet's other modes stay Bullet's: box friction, spinning or rolling friction rows, and warm
  // starts of articulation rows (whose setup already moves the articulation's own velocity change).
  const bool cone = (info.m_solverMode & SOLVER_USE_2_FRICTION_DIRECTIONS) &&
                    !(info.m_solverMode & SOLVER_DISABLE_IMPLICIT_CONE_FRICTION);
  // This path leaves FCopyVelocityChanges unset, since Bullet's own iteration already moves the
  // articulation's velocity change and the finish must not add it again.
  if (!cone || (info.m_solverMode & SOLVER_USE_ARTICULATED_WARMSTARTING) ||
      m_multiBodySpinningFrictionContactConstraints.size() > 0 ||
      m_multiBodyTorsionalFrictionContactConstraints.size() > 0)
    return btMultiBodyConstraintSolver::solveSingleIteration(iteration, bodies, bodyCount, manifolds, manifoldCount,
                                                             constraints, constraintCount, info, debugDrawer);
  // The first iteration is the earliest point where all rows exist; the index then serves the
  // remaining iterations of this solve.
  if (iteration == 0) {
    IndexJacobians();
    FCopyVelocityChanges = true;
  }

  // Names the base of Bullet's articulation solver on purpose: the direct parent's version would
  // also solve the articulation rows handled below.
  btScalar residual = btSequentialImpulseConstraintSolver::solveSingleIteration(
      iteration, bodies, bodyCount, manifolds, manifoldCount, constraints, constraintCount, info, debugDrawer);

  btScalar nonContactResidual = 0;
  const int nonContactCount = m_multiBodyNonContactConstraints.size();
  for (int inner = 0; inner < info.m_numNonContactInnerIterations; ++inner) {
    // Reset on each pass, so only the last inner pass counts towards the residual.
    nonContactResidual = 0;
    for (int j = 0; j < nonContactCount; ++j) {
      // The sweep changes direction between iterations: three rows run 2, 1, 0 in iteration 0 and
      // 0, 1, 2 in iteration 1.
      const btMultiBodySolverConstraint& row =
          m_multiBodyNonContactConstraints[iteration & 1 ? j : nonContactCount - 1 - j];
      const btScalar r = ResolveRow(row);
      nonContactResidual = btMax(nonContactResidual, r * r);
      MarkVelocitiesChanged(row);
    }
  }
  residual = btMax(residual, nonContactResidual);

  // Iterations past m_numIterations still solve the non-contact rows, but leave contact and
  // friction impulses alone.
  const bool solving = iteration < info.m_numIterations;
  for (int j = 0; j < m_multiBodyNormalContactConstraints.size(); ++j) {
    const btMultiBodySolverConstraint& row = m_multiBodyNormalContactConstraints[j];
    const btScalar r = solving ? ResolveRow(row) : btScalar(0);
    residual = btMax(residual, r * r);
    MarkVelocitiesChanged(row);
  }
  if (!solving) return residual;

  // Relies on the two friction rows of a point lying next to each other, as they are added during
  // conversion. A pair whose normal rows differ is passed over.
  for (int j = 0; j + 1 < m_multiBodyFrictionContactConstraints.size(); j += 2) {
    btMultiBodySolverConstraint& rowA = m_multiBodyFrictionContactConstraints[j];
    btMultiBodySolverConstraint& rowB = m_multiBodyFrictionContactConstraints[j + 1];
    if (rowA.m_frictionIndex != rowB.m_frictionIndex) continue;
    // The limits follow the normal impulse of this iteration: friction 0.5 under an impulse of 10
    // allows 5 either way.
    const btScalar normal = m_multiBodyNormalContactConstraints[rowA.m_frictionIndex].m_appliedImpulse;
    rowA.m_lowerLimit = -(rowA.m_friction * normal);
    rowA.m_upperLimit = rowA.m_friction * normal;
    rowB.m_lowerLimit = -(rowB.m_friction * normal);
    rowB.m_upperLimit = rowB.m_friction * normal;
    const btScalar r = ResolveFrictionCone(rowA, rowB);
    residual = btMax(residual, r * r);
    MarkVelocitiesChanged(rowB);
    MarkVelocitiesChanged(rowA);
  }
  return residual;
}

// Adds the postponed velocity changes before Bullet's finish runs, so that the finish finds the
// articulations as its own iterations would have left them.
btScalar THingeAlignedFrictionSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int bodyCount,
                                                                    const btContactSolverInfo& info) {
  // The articulation's own change is zero before the solve (the world applies and clears it after
  // each), so adding the accumulated change once gives it exactly.
  if (FCopyVelocityChanges)
    for (const auto& [body, velocities] : FArticulations)
      body->applyDeltaVeeMultiDof2(&m_data.m_deltaVelocities[velocities], 1);
  // Cleared so that a later solve left to Bullet's iterations does not add this solve's changes,
  // or follow the articulation pointers kept from it.
  FCopyVelocityChanges = false;
  return btMultiBodyConstraintSolver::solveGroupCacheFriendlyFinish(bodies, bodyCount, info);
}

}  // namespace vxphys
