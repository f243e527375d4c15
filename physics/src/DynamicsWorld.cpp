/*
 * Adapts Bullet's multi-body world so that bodies sleep and wake by whole islands. Ahead of the
 * external forces, the sleep states are settled, then the FOnIslands hook runs if set, and
 * Bullet's own solving follows. Constraint solves are counted as they pass through.
 */
#include "DynamicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace vxphys {

void TDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    // The solver integrates the velocities; here only damping and the unconstrained pose.
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
  predictMultiBodyTransforms(timeStep);
}

void TDynamicsWorld::solveConstraints(btContactSolverInfo& info) {
  ++FSolves;
  btMultiBodyDynamicsWorld::solveConstraints(info);
}

// The first pass marks islands with an awake member, the second applies the result. A member in
// WANTS_DEACTIVATION does not count as awake: two such bodies fall asleep together, but one
// ACTIVE_TAG body beside them keeps both up.
void TDynamicsWorld::SettleIslandStates() {
  // The islands are known by now: every body that is not static carries its island's tag.
  btCollisionObjectArray& objects = getCollisionObjectArray();
  FIslandAwake.assign(size_t(objects.size()), 0);
  for (int i = 0; i < objects.size(); ++i) {
    const int tag = objects[i]->getIslandTag();
    const int state = objects[i]->getActivationState();
    if (tag >= 0 && tag < objects.size() && (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION))
      FIslandAwake[size_t(tag)] = 1;
  }
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject& object = *objects[i];
    const int tag = object.getIslandTag();
    if (tag < 0 || tag >= objects.size()) continue;
    if (!FIslandAwake[size_t(tag)]) {
      object.setActivationState(ISLAND_SLEEPING);
    } else if (object.getActivationState() == ISLAND_SLEEPING) {
      // Not ACTIVE_TAG, or the woken body would itself keep the island awake.
      object.setActivationState(WANTS_DEACTIVATION);
      object.setDeactivationTime(0);
    }
  }
}

void TDynamicsWorld::solveExternalForces(btContactSolverInfo& solverInfo) {
  SettleIslandStates();
  if (FOnIslands) FOnIslands();
  btMultiBodyDynamicsWorld::solveExternalForces(solverInfo);
}

}  // namespace vxphys
