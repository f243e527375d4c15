// Contact points between updates, from the persistent manifolds the dispatcher kept from the last
// step. A manifold holds each point in both bodies' own frames; placing those again at the current
// poses, as Bullet's own refresh does at the start of a step, reads where the bodies touch now
// without changing the manifolds (and so without changing the next step). A point that pushed in
// the last step touched too, although the bodies may have come apart by its end: a body that hits
// a wall at speed bounces off within the step it meets it, and ends no step touching it.
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include "BulletMath.h"
#include "World.h"
#include "base/Errors.h"

using namespace vxphys;

int NewtonBodyForEachContactDo(const NewtonBody* body, NewtonContactIterator callback, void* context) {
  VX_ASSERT(body);
  btCollisionDispatcher& dispatcher = body->world->dispatcher;
  int count = 0;
  for (int m = 0, manifolds = dispatcher.getNumManifolds(); m < manifolds; ++m) {
    const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
    const auto* a = static_cast<const NewtonBody*>(manifold.getBody0()->getUserPointer());
    const auto* b = static_cast<const NewtonBody*>(manifold.getBody1()->getUserPointer());
    if (a != body && b != body) continue;
    const bool isA = a == body;
    const NewtonBody* other = isA ? b : a;
    if (!other || other == body) continue;
    const btTransform& poseA = manifold.getBody0()->getWorldTransform();
    const btTransform& poseB = manifold.getBody1()->getWorldTransform();
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
      const btManifoldPoint& point = manifold.getContactPoint(i);
      const btVector3 onA = poseA(point.m_localPointA), onB = poseB(point.m_localPointB);
      // Bullet's normal points from B toward A; the gap is measured along it, negative where they overlap.
      const bool close = (onA - onB).dot(point.m_normalWorldOnB) <= kNewtonContactTolerance;
      if (!close && !(point.m_appliedImpulse > 0)) continue;
      ++count;
      if (!callback) continue;
      float position[3], normal[3];
      StoreVector(isA ? onA : onB, position);
      StoreVector(isA ? point.m_normalWorldOnB : -point.m_normalWorldOnB, normal);
      callback(body, other, position, normal, context);
    }
  }
  return count;
}
