#include "DynamicsWorld.h"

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

}  // namespace vxphys
