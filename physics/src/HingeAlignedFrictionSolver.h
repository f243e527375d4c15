#pragma once
// Bullet's articulation solver with one change: a body that turns on a hinge (a wheel) grips the
// ground along and across its hinge's axis.
//
// Bullet gives every articulation contact two friction rows along fixed world axes and clamps
// their impulse to the friction circle, each row with its own effective mass. A wheel is light
// along its rolling direction (it can spin) and heavy across it, so a wheel sliding at an angle to
// the world axes was pushed well away from the direction it slid in: measured on a wheel sliding
// straight ahead at 47, its friction was mu N in size but only 34 to 109 of the 117 against the
// slide, with up to 107 sideways. Rows along the wheel's own directions have nearly independent
// effective masses, so the circle clamp keeps the force against the slide.
//
// It also gives every contact point the friction and elasticity of its world's material pair, each
// step before the points become rows: Bullet's own hook for that is one for the whole process.
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>

#include <utility>
#include <vector>

#include "ContactReach.h"

struct NewtonWorld;

namespace vxphys {

class THingeAlignedFrictionSolver : public btMultiBodyConstraintSolver {
 public:
  explicit THingeAlignedFrictionSolver(const NewtonWorld& world) : FWorld(world) {}

 protected:
  void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override;

 private:
  void ConvertHingedLinkContact(btPersistentManifold* manifold, const btVector3& axle, const btContactSolverInfo& info);

  const NewtonWorld& FWorld;
  TContactReach FReach;
  // The step's manifolds, split: kept between steps so that the step allocates nothing.
  std::vector<btPersistentManifold*> FOthers;
  std::vector<std::pair<btPersistentManifold*, btVector3>> FHinged;
};

}  // namespace vxphys
