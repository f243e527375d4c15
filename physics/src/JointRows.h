#pragma once
// A hinge's drive and a ball joint's bearing friction as Bullet's joint motors, with their rows'
// responses read from the articulation's factored mass matrix (MassFactor.h) instead of one
// articulated-body pass per row. A joint's own row has a unit Jacobian: its response is a column of
// the inverse mass matrix and its effective mass the inverse of that column's diagonal entry.
#include <BulletDynamics/Featherstone/btMultiBodyJointMotor.h>
#include <BulletDynamics/Featherstone/btMultiBodySphericalJointMotor.h>

#include "MassFactor.h"

namespace vxphys {

class TDynamicsWorld;

// Where a joint motor finds its articulation's factor, refreshed once per solve of the world.
struct TFactorSource {
  const TDynamicsWorld* world = nullptr;
  TMassFactor* factor = nullptr;
  const TMassFactor& Refreshed(const btMultiBody& body) const;
};

class TFactoredDrive : public btMultiBodyJointMotor {
 public:
  TFactoredDrive(btMultiBody* body, int link, TFactorSource source)
      : btMultiBodyJointMotor(body, link, 0, 0), FSource(source) {}
  void createConstraintRows(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                            const btContactSolverInfo& info) override;

 private:
  TFactorSource FSource;
};

// Coulomb friction about each of a ball joint's axes: a motor aiming at no relative turn, bounded
// by the friction torque over the step.
class TFactoredBearing : public btMultiBodySphericalJointMotor {
 public:
  TFactoredBearing(btMultiBody* body, int link, TFactorSource source)
      : btMultiBodySphericalJointMotor(body, link, 0), FSource(source) {}
  void createConstraintRows(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                            const btContactSolverInfo& info) override;

 private:
  TFactorSource FSource;
};

// Appends a row on one dof of body (an index into its velocity vector) that drives that dof's
// velocity to target within the impulse bounds, its response from the factor.
btMultiBodySolverConstraint& AddJointRow(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                                         btMultiBody& body, int link, const TMassFactor& factor, int dof,
                                         btScalar target, btScalar lower, btScalar upper);

}  // namespace vxphys
