#pragma once
// Bullet's articulation world, with nothing done in a step for a body that is asleep.
//
// Bullet predicts every dynamic rigid body's motion in every step, asleep or not (damping, a
// quaternion integration): 50 crates asleep on the ground cost more than the one body moving among
// them. A sleeping body has no velocity (Bullet zeroes it when the body falls asleep), so its
// prediction is where it stands, and nothing reads it before the body wakes and is predicted anew.
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

#include <functional>
#include <utility>
#include <vector>

namespace vxphys {

class TDynamicsWorld : public btMultiBodyDynamicsWorld {
 public:
  using btMultiBodyDynamicsWorld::btMultiBodyDynamicsWorld;

  void predictUnconstraintMotion(btScalar timeStep) override;
  void solveConstraints(btContactSolverInfo& info) override;
  // Counts the solves: the articulations keep still within one, so what depends only on their
  // poses (their mass matrices) is computed once per count.
  unsigned long Solves() const { return FSolves; }

  // Called in every step once the islands are settled and before the forces are used: a body asleep
  // at the start of the step that a moving body touched is stepped from here on, and its forces
  // must be in by then.
  void SetOnIslands(std::function<void()> onIslands) { FOnIslands = std::move(onIslands); }

 protected:
  // Bullet wakes the sleeping bodies a moving one touches (and puts to sleep the islands that all
  // rest) only when it solves the islands, after the forces: it would skip a woken articulation's
  // forward dynamics in the step it wakes. The islands' states are settled here first, as Bullet
  // settles them; its own pass then finds nothing to change.
  void solveExternalForces(btContactSolverInfo& solverInfo) override;

 private:
  unsigned long FSolves = 0;
  void SettleIslandStates();

  std::function<void()> FOnIslands;
  std::vector<char> FIslandAwake;  // by island tag; kept between steps so that a step allocates nothing
};

}  // namespace vxphys
