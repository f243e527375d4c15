#pragma once
// Bullet's articulation world, with nothing done in a step for a body that is asleep.
//
// Bullet predicts every dynamic rigid body's motion in every step, asleep or not (damping, a
// quaternion integration): 50 crates asleep on the ground cost more than the one body moving among
// them. A sleeping body has no velocity (Bullet zeroes it when the body falls asleep), so its
// prediction is where it stands, and nothing reads it before the body wakes and is predicted anew.
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

namespace vxphys {

class TDynamicsWorld : public btMultiBodyDynamicsWorld {
 public:
  using btMultiBodyDynamicsWorld::btMultiBodyDynamicsWorld;

  void predictUnconstraintMotion(btScalar timeStep) override;
  void solveConstraints(btContactSolverInfo& info) override;
  // Counts the solves: the articulations keep still within one, so what depends only on their
  // poses (their mass matrices) is computed once per count.
  unsigned long Solves() const { return FSolves; }

 private:
  unsigned long FSolves = 0;
};

}  // namespace vxphys
