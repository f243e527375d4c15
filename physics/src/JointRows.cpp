/*
 * Builds solver rows for joint motors straight from the inverse mass matrix. Each
 * createConstraintRows first refreshes its factor through the source it holds, then hands
 * AddJointRow a dof, a target velocity and impulse bounds. AddJointRow copies that dof's column
 * into Bullet's shared arrays, and the caller then marks the row as its own.
 */
#include "JointRows.h"

#include "DynamicsWorld.h"

namespace vxphys {

// The first call in a solve factors the matrix; later calls with the same solve count reuse it.
// Both pointers must be set by then.
const TMassFactor& TFactorSource::Refreshed(const btMultiBody& body) const {
  factor->Refresh(body, world->Solves());
  return *factor;
}

btMultiBodySolverConstraint& AddJointRow(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                                         btMultiBody& body, int link, const TMassFactor& factor, int dof,
                                         btScalar target, btScalar lower, btScalar upper) {
  // The new row's memory is not initialised, so its fields are assigned explicitly below.
  btMultiBodySolverConstraint& row = rows.expandNonInitializing();
  const int dofs = factor.Dofs();
  row.m_multiBodyA = &body;
  row.m_multiBodyB = nullptr;
  row.m_linkA = link;
  row.m_linkB = -1;
  row.m_solverBodyIdA = -1;
  row.m_solverBodyIdB = -1;
  row.m_orgConstraint = nullptr;
  row.m_orgDofIndex = -1;
  row.m_originalContactPoint = nullptr;
  // Bullet turns these into constraint forces for joint feedback, which nothing here reads.
  row.m_contactNormal1.setZero();
  row.m_contactNormal2.setZero();
  row.m_relpos1CrossNormal.setZero();
  row.m_relpos2CrossNormal.setZero();
  row.m_deltaVelAindex = body.getCompanionId();
  // A negative companion id means the body has no slice of the velocity changes yet. Its first row
  // reserves one, and later rows share it.
  if (row.m_deltaVelAindex < 0) {
    row.m_deltaVelAindex = data.m_deltaVelocities.size();
    body.setCompanionId(row.m_deltaVelAindex);
    data.m_deltaVelocities.resize(data.m_deltaVelocities.size() + dofs);
  }
  row.m_jacAindex = data.m_jacobians.size();
  data.m_jacobians.resize(row.m_jacAindex + dofs);
  data.m_deltaVelocitiesUnitImpulse.resize(row.m_jacAindex + dofs);
  // Taken only after the resizes, which may move the arrays.
  btScalar* jacobian = &data.m_jacobians[row.m_jacAindex];
  btScalar* response = &data.m_deltaVelocitiesUnitImpulse[row.m_jacAindex];
  const btScalar* column = factor.Column(dof);
  for (int i = 0; i < dofs; ++i) {
    jacobian[i] = 0;
    response[i] = column[i];
  }
  jacobian[dof] = 1;
  const btScalar diagonal = column[dof];
  // A fixed base's dofs have zero columns; the zero here makes their right-hand side zero too.
  row.m_jacDiagABInv = diagonal > SIMD_EPSILON ? 1 / diagonal : 0;
  row.m_friction = 0;
  row.m_appliedImpulse = 0;
  row.m_appliedPushImpulse = 0;
  // With target 2, velocity 0.5 and diagonal 0.25, the impulse is 1.5 * 4 = 6.
  row.m_rhs = (target - body.getVelocityVector()[dof]) * row.m_jacDiagABInv;
  row.m_rhsPenetration = 0;
  row.m_cfm = 0;
  row.m_lowerLimit = lower;
  row.m_upperLimit = upper;
  return row;
}

// As Bullet's motor: a velocity target, and a position target reached by erp of the error a step.
void TFactoredDrive::createConstraintRows(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                                          const btContactSolverInfo& info) {
  // Sizes the applied impulses that the solver writes back.
  if (m_numDofsFinalized != m_jacSizeBoth) finalizeMultiDof();
  if (m_maxAppliedImpulse == 0) return;
  const TMassFactor& factor = FSource.Refreshed(*m_bodyA);
  const btScalar position = m_bodyA->getJointPosMultiDof(m_linkA)[0];
  const btScalar velocity = m_bodyA->getJointVelMultiDof(m_linkA)[0];
  // With kp 1, erp 0.2, error 0.1 and step 0.01, the position term is 2. A kd of 1 cancels the
  // current velocity, leaving the desired one.
  btScalar target = m_kp * m_erp * (m_desiredPosition - position) / info.m_timeStep + velocity +
                    m_kd * (m_desiredVelocity - velocity);
  target = btClamped(target, -m_rhsClamp, m_rhsClamp);
  // The factor keeps six base entries even for a fixed base.
  const int dof = 6 + m_bodyA->getLink(m_linkA).m_dofOffset;
  btMultiBodySolverConstraint& row =
      AddJointRow(rows, data, *m_bodyA, m_linkA, factor, dof, target, -m_maxAppliedImpulse, m_maxAppliedImpulse);
  row.m_orgConstraint = this;
  row.m_orgDofIndex = 0;
}

// As Bullet's spherical motor set up for friction: each row stops the turn about one of the link's
// axes, which for a ball joint is one of its dofs.
void TFactoredBearing::createConstraintRows(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                                            const btContactSolverInfo&) {
  if (m_numDofsFinalized != m_jacSizeBoth) finalizeMultiDof();
  if (m_maxAppliedImpulse == 0) return;
  const TMassFactor& factor = FSource.Refreshed(*m_bodyA);
  const int first = 6 + m_bodyA->getLink(m_linkA).m_dofOffset;
  for (int axis = 0; axis < 3; ++axis) {
    btMultiBodySolverConstraint& row =
        AddJointRow(rows, data, *m_bodyA, m_linkA, factor, first + axis, 0, -m_maxAppliedImpulse, m_maxAppliedImpulse);
    row.m_orgConstraint = this;
    // Gives each axis its own applied impulse slot.
    row.m_orgDofIndex = axis;
  }
}

}  // namespace vxphys
