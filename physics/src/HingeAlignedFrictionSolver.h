#pragma once
// Bullet's articulation solver, changed in four ways. First, a body that turns on a hinge (a wheel)
// grips the ground along and across its hinge's axis.
//
// Bullet gives every articulation contact two friction rows along fixed world axes and clamps
// their impulse to the friction circle, each row with its own effective mass. A wheel is light
// along its rolling direction (it can spin) and heavy across it, so a wheel sliding at an angle to
// the world axes was pushed well away from the direction it slid in: measured on a wheel sliding
// straight ahead at 47, its friction was mu N in size but only 34 to 109 of the 117 against the
// slide, with up to 107 sideways. Rows along the wheel's own directions have nearly independent
// effective masses, so the circle clamp keeps the force against the slide.
//
// Second, it gives every contact point the friction and elasticity of its world's material pair,
// each step before the points become rows (Bullet's own hook for that is one for the whole
// process), and takes only the points that can push within the step (ContactReach.h).
//
// Third, its iterations are Bullet's, row for row, with less work: a row's Jacobian over the whole
// articulation is mostly zeros (a wheel's contact moves the base and that wheel, a motor only its
// joint) and is read at its nonzero entries only; a row whose impulse did not change updates no
// velocities; the articulation's own velocity change is set once at the end; the friction cone
// scales the friction impulse back onto its circle without trigonometry.
//
// Fourth, an articulation's contact rows take their velocity responses from its mass matrix,
// factored once a step (MassFactor.h), not from one articulated-body pass per row.
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>

#include <utility>
#include <vector>

#include "ContactReach.h"

struct NewtonWorld;
class btMultiBodyLinkCollider;

namespace vxphys {

class TMassFactor;

class THingeAlignedFrictionSolver : public btMultiBodyConstraintSolver {
 public:
  explicit THingeAlignedFrictionSolver(const NewtonWorld& world) : FWorld(world) {}

 protected:
  void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override;
  btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int bodyCount,
                                btPersistentManifold** manifolds, int manifoldCount, btTypedConstraint** constraints,
                                int constraintCount, const btContactSolverInfo& info,
                                btIDebugDraw* debugDrawer) override;
  btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int bodyCount,
                                         const btContactSolverInfo& info) override;

 private:
  void ConvertArticulationContact(btPersistentManifold* manifold, const btVector3& axle,
                                  const btContactSolverInfo& info);
  void SetupContactRow(btMultiBodySolverConstraint& row, const btVector3& normal, btManifoldPoint& point,
                       const btContactSolverInfo& info, btScalar& relaxation, bool friction);
  btMultiBodySolverConstraint& AddFrictionRow(const btVector3& direction, btManifoldPoint& point, int normalIndex,
                                              const btMultiBodySolverConstraint& normal, btScalar relaxation,
                                              const btContactSolverInfo& info);
  void FillArticulationSide(const btMultiBodyLinkCollider& collider, int link, const btVector3& point,
                            const btVector3& normal, int& velocities, int& jacobian);
  const TMassFactor& Factor(const btMultiBodyLinkCollider& collider) const;

  // Where each row's Jacobian is not zero: a block per articulation a row touches, found by the
  // Jacobian's start in the solver's data.
  struct TSparseBlock {
    int first = 0;  // into FNonZero
    int count = 0;
  };
  void IndexJacobians();
  void IndexBlock(int start, int dofs);
  btScalar JacobianDot(int jacobian, int velocities) const;
  void RowVelocities(const btMultiBodySolverConstraint& row, btScalar& a, btScalar& b);
  void ApplyRowImpulse(const btMultiBodySolverConstraint& row, btScalar impulse);
  btScalar ResolveRow(const btMultiBodySolverConstraint& row);
  btScalar ResolveFrictionCone(const btMultiBodySolverConstraint& rowA, const btMultiBodySolverConstraint& rowB);

  const NewtonWorld& FWorld;
  TContactReach FReach;
  btPersistentManifold* FManifold = nullptr;  // the one being converted
  // The step's manifolds, split: kept between steps so that the step allocates nothing.
  std::vector<btPersistentManifold*> FOthers;
  std::vector<std::pair<btPersistentManifold*, btVector3>> FHinged;
  std::vector<TSparseBlock> FBlocks;  // by Jacobian start
  // Each articulation the rows move, and where its velocity change lies in the solver's data. Bullet
  // adds every row's impulse to the articulation's own velocity change as well, the same sums in
  // the same order from zero; the iterations leave that to the end and copy the result.
  std::vector<std::pair<btMultiBody*, int>> FArticulations;
  bool FCopyVelocityChanges = false;
  std::vector<int> FNonZero;             // the dofs of each block whose Jacobian entry is not zero
  std::vector<btScalar> FNonZeroValues;  // and those entries
};

}  // namespace vxphys
