#pragma once
// Which of a manifold's contact points can push within the coming step.
//
// A persistent manifold keeps a point until the bodies have moved apart there by the breaking
// distance. A rolling wheel leaves one such point behind every step or two: its manifold holds up
// to four points, three of them on the part of the tyre that has turned up and away from the
// ground. Every point becomes a normal and two friction rows, each set up against the whole
// articulation and then run through every solver iteration, although a point that the bodies
// cannot close within the step never pushes.
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <vector>

namespace vxphys {

class TContactReach {
 public:
  // Sets the manifold's processing threshold so that the solver takes the points that touch, and
  // those whose gap the bodies' approach (at their speeds before the solve) could close within the
  // step, and leaves out the others.
  void Limit(btPersistentManifold& manifold, btScalar step);
  // Forgets the link speeds of the last step.
  void NewStep() { FMultiBody = nullptr; }

 private:
  btVector3 PointVelocity(const btCollisionObject& object, const btVector3& point, btScalar step);

  // The link speeds of the articulation met last, in each link's frame (index 0: the base).
  const btMultiBody* FMultiBody = nullptr;
  std::vector<btVector3> FOmegas, FVelocities;
};

}  // namespace vxphys
