// Rigid bodies: creation, mass, pose, velocities, callbacks and outlines.
#include <algorithm>

#include "BulletMath.h"
#include "World.h"
#include "base/Errors.h"

using namespace vxphys;

namespace vxphys {

// Works for both forms a body can take: an own rigid object, or a link of an articulation. The
// pose comes back in the body's frame, while the velocity is that of the centre of mass, as the
// engine keeps it; OriginVelocity shifts it for callers who want the frame's origin.
TBodyState ReadState(const NewtonBody& body) {
  TBodyState state;
  if (body.rigid) {
    state.pose = body.FromEngine(body.rigid->getWorldTransform());
    state.velocity = body.rigid->getLinearVelocity();
    state.omega = body.rigid->getAngularVelocity();
  } else {
    state.pose = body.FromEngine(LinkPose(*body.articulation, body.link));
    LinkVelocity(*body.articulation, body.link, state.velocity, state.omega);
  }
  return state;
}

// Builds the engine object from the body's stored mass, shape and flags and enters it in the
// world. An earlier rigid must already have gone through RemoveRigid, because the assignment below
// frees it while the world would still point at it. Static bodies drop the velocities in state.
void MakeRigid(NewtonBody& body, const TBodyState& state) {
  // Bullet takes a mass of zero as the sign of a static body.
  const btScalar mass = body.IsDynamic() ? body.mass : 0;
  const btVector3 inertia = body.IsDynamic() ? btVector3(body.Ixx, body.Iyy, body.Izz) : btVector3(0, 0, 0);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body.EngineShape(), inertia);
  info.m_startWorldTransform = body.ToEngine(state.pose);
  info.m_friction = 0.5;  // contacts take their friction from the material pair
  body.rigid = std::make_unique<btRigidBody>(info);
  // Contact iteration gets from an engine object back to its body through this pointer.
  body.rigid->setUserPointer(&body);
  if (HasTriangleEdges(*body.collision))
    body.rigid->setCollisionFlags(body.rigid->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  if (body.IsDynamic()) {
    body.rigid->setLinearVelocity(state.velocity);
    body.rigid->setAngularVelocity(state.omega);
    if (!body.autoFreeze) body.rigid->setActivationState(DISABLE_DEACTIVATION);
  }
  body.articulation = nullptr;
  body.link = -1;
  // Bullet chooses the broadphase group here by whether the body is static, so the mass must be
  // final by now.
  body.world->dynamics.addRigidBody(body.rigid.get());
}

// Needs body.rigid to be set. The world holds a bare pointer, so the object leaves the world
// before it is freed.
void RemoveRigid(NewtonBody& body) {
  body.world->dynamics.removeRigidBody(body.rigid.get());
  body.rigid.reset();
}

btTransform BodyPose(const NewtonBody& body) {
  return body.FromEngine(body.rigid ? body.rigid->getWorldTransform() : LinkPose(*body.articulation, body.link));
}

// An articulation answers as a whole, so its dynamic bodies give the same result.
bool IsAwake(const NewtonBody& body) {
  if (!body.IsDynamic()) return false;
  return body.rigid ? body.rigid->isActive() : ArticulationAwake(*body.articulation);
}

}  // namespace vxphys

// The body takes its own hold on the collision, so the creator may release theirs early: holds go
// from 1 to 2 here, back to 1 on NewtonReleaseCollision, and to 0 in NewtonDestroyBody, which
// frees the shape.
NewtonBody* NewtonCreateBody(NewtonWorld* world, NewtonCollision* collision) {
  VX_ASSERT(world && collision);
  auto body = std::make_unique<NewtonBody>();
  body->world = world;
  body->collision = collision;
  ++collision->holds;
  MakeRigid(*body, TBodyState{});
  world->bodies.push_back(std::move(body));
  return world->bodies.back().get();
}

void NewtonDestroyBody(NewtonWorld* world, NewtonBody* body) {
  VX_ASSERT(world && body);
  // Runs before anything is taken apart, so the callback still finds the body with its pose,
  // joints and collision.
  if (body->destructorCallback) body->destructorCallback(body);
  const bool jointed = body->articulation != nullptr;
  for (NewtonJoint* joint : body->joints) {
    // The joint object is not freed here, only marked and taken off the other body's list; a joint
    // may have no body on its other side.
    joint->detached = true;
    NewtonBody* other = joint->child == body ? joint->parent : joint->child;
    if (other) std::erase(other->joints, joint);
  }
  body->joints.clear();
  if (jointed) RebuildArticulations(*world);  // the body leaves its articulation as a rigid body
  RemoveRigid(*body);
  // Comes after RemoveRigid, since dropping the last hold frees the shape the rigid object uses.
  DropHold(body->collision);
  std::erase_if(world->bodies, [&](const auto& b) { return b.get() == body; });
  std::erase(world->dynamicBodies, body);
}

NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body) {
  VX_ASSERT(body);
  return body->world;
}

void NewtonBodySetMassMatrix(NewtonBody* body, float mass, float Ixx, float Iyy, float Izz) {
  VX_ASSERT(body);
  if (body->collision->tree) return;  // a mesh of triangles has no inside to have a mass: it stays static
  const bool wasDynamic = body->IsDynamic();
  body->mass = mass;
  body->Ixx = Ixx;
  body->Iyy = Iyy;
  body->Izz = Izz;
  // Needed only when the body crosses between static and dynamic, not when one mass replaces
  // another.
  if (body->IsDynamic() != wasDynamic) body->world->ListDynamicBodies();
  if (body->articulation && body->IsDynamic()) {
    UpdateLinkMass(*body->articulation, body->link, *body);
    return;
  }
  if (body->articulation) {  // a static body cannot be a link: the articulation splits there
    RebuildArticulations(*body->world);
    return;
  }
  // True only for a body that was dynamic and stays so. One that stays static is put in anew
  // below, like one that changes kind.
  if (body->IsDynamic() == wasDynamic && body->IsDynamic()) {
    body->rigid->setMassProps(mass, btVector3(Ixx, Iyy, Izz));
    // setMassProps changes only the local inertia; this brings the world-space tensor in line with
    // it.
    body->rigid->updateInertiaTensor();
  } else {
    // Static and dynamic bodies live apart in the broadphase: put the body in anew.
    const TBodyState state = ReadState(*body);
    // Frees the object that state was read from, hence the order.
    RemoveRigid(*body);
    MakeRigid(*body, state);
  }
  // Only a body outside any articulation gets here. If it was static and jointed, it may now be
  // able to become a link.
  if (!body->joints.empty()) RebuildArticulations(*body->world);
}

void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy, float* Izz) {
  VX_ASSERT(body && mass && Ixx && Iyy && Izz);
  *mass = body->mass;
  *Ixx = body->Ixx;
  *Iyy = body->Iyy;
  *Izz = body->Izz;
}

void NewtonBodySetUserData(NewtonBody* body, void* userData) {
  VX_ASSERT(body);
  body->userData = userData;
}
void* NewtonBodyGetUserData(const NewtonBody* body) {
  VX_ASSERT(body);
  return body->userData;
}

void NewtonBodySetMatrix(NewtonBody* body, const float* matrix) {
  VX_ASSERT(body && matrix);
  const btTransform pose = TransformFromMatrix(matrix);
  body->restReported = false;
  if (body->articulation) {
    // Joints cannot open, so placing one body of an articulation places all of it.
    PlaceArticulation(*body->articulation, body->link, body->ToEngine(pose));
    return;
  }
  body->rigid->setCenterOfMassTransform(body->ToEngine(pose));
  body->rigid->setInterpolationWorldTransform(body->ToEngine(pose));
  // Moves the broadphase box at once, so that a query made before the next step finds the body in
  // its new place.
  body->world->dynamics.updateSingleAabb(body->rigid.get());
  // A sleeping body would otherwise stay hanging where it was put. Its velocities are left as they
  // were.
  if (body->IsDynamic()) body->rigid->activate(true);
}

// Needs no walk over the joints, because NewtonBodySetMatrix already moves a whole articulation.
void NewtonBodySetMatrixRecursive(NewtonBody* body, const float* matrix) {
  VX_ASSERT(body && matrix);
  NewtonBodySetMatrix(body, matrix);
}

void NewtonBodyGetMatrix(const NewtonBody* body, float* matrix) {
  VX_ASSERT(body && matrix);
  MatrixFromTransform(BodyPose(*body), matrix);
}

// The force acts at the centre of mass, in world axes. In an articulation, link -1 is the base and
// 0 upwards are the links. Adding a force does not wake a sleeping rigid body.
void NewtonBodyAddForce(NewtonBody* body, const float* force) {
  VX_ASSERT(body && force);
  if (!body->IsDynamic()) return;
  const btVector3 f = VectorFrom(force);
  if (body->rigid) {
    body->rigid->applyCentralForce(f);
  } else if (body->link < 0) {
    body->articulation->multiBody->addBaseForce(f);
  } else {
    body->articulation->multiBody->addLinkForce(body->link, f);
  }
}

void NewtonBodyAddTorque(NewtonBody* body, const float* torque) {
  VX_ASSERT(body && torque);
  if (!body->IsDynamic()) return;
  const btVector3 t = VectorFrom(torque);
  if (body->rigid) {
    body->rigid->applyTorque(t);
  } else if (body->link < 0) {
    body->articulation->multiBody->addBaseTorque(t);
  } else {
    body->articulation->multiBody->addLinkTorque(body->link, t);
  }
}

// Needs no shift between origin and centre of mass, as all points of a rigid body share one
// angular velocity.
void NewtonBodySetOmega(NewtonBody* body, const float* omega) {
  VX_ASSERT(body && omega);
  if (!body->IsDynamic()) return;
  if (body->rigid) {
    body->rigid->setAngularVelocity(VectorFrom(omega));
    body->rigid->activate(true);
  } else {
    SetLinkOmega(*body->articulation, body->link, VectorFrom(omega));
  }
}

void NewtonBodyGetOmega(const NewtonBody* body, float* omega) {
  VX_ASSERT(body && omega);
  StoreVector(ReadState(*body).omega, omega);
}

namespace {

// The velocity of the body frame's origin, from the centre of mass' (turning about it carries the
// origin along), and back.
btVector3 OriginVelocity(const NewtonBody& body, const TBodyState& state) {
  // centredShape exists only for a centre of mass away from the origin; without it both points
  // coincide.
  if (!body.centredShape) return state.velocity;
  return state.velocity + state.omega.cross(state.pose.getBasis() * -body.centreOfMass);
}

// With the centre at (1, 0, 0), no rotation and omega (0, 0, 2), an origin at rest gives a centre
// velocity of (0, 2, 0).
btVector3 CentreVelocity(const NewtonBody& body, const TBodyState& state, const btVector3& originVelocity) {
  if (!body.centredShape) return originVelocity;
  return originVelocity + state.omega.cross(state.pose.getBasis() * body.centreOfMass);
}

}  // namespace

// The shift uses the omega the body has now, so set omega first: changing it later keeps the
// centre's velocity and alters the origin's.
void NewtonBodySetVelocity(NewtonBody* body, const float* velocity) {
  VX_ASSERT(body && velocity);
  if (!body->IsDynamic()) return;
  const btVector3 centre = CentreVelocity(*body, ReadState(*body), VectorFrom(velocity));
  if (body->rigid) {
    body->rigid->setLinearVelocity(centre);
    body->rigid->activate(true);
  } else {
    SetLinkVelocity(*body->articulation, body->link, centre);
  }
}

void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity) {
  VX_ASSERT(body && velocity);
  StoreVector(OriginVelocity(*body, ReadState(*body)), velocity);
}

// Bullet takes the origin of a body's shape as its centre of mass, so the shape is wrapped in a
// compound and moved the other way: a centre of (0, 0, 1) puts it at (0, 0, -1).
void NewtonBodySetCentreOfMass(NewtonBody* body, const float* centre) {
  VX_ASSERT(body && centre);
  VX_ASSERT_MSG(body->joints.empty() && body->rigid, "a body's centre of mass is set before it is joined");
  const btVector3 com = VectorFrom(centre);
  VX_ASSERT_MSG(com.x() == com.x() && com.y() == com.y() && com.z() == com.z(), "a centre of mass must be finite");
  const TBodyState state = ReadState(*body);
  // The old rigid object goes before centredShape is reset, as it may still use that shape.
  RemoveRigid(*body);
  body->centreOfMass = com;
  body->centredShape.reset();
  if (!com.isZero()) {
    body->centredShape = std::make_unique<btCompoundShape>(false, 1);
    body->centredShape->addChildShape(btTransform(btMatrix3x3::getIdentity(), -com), body->collision->BulletShape());
  }
  MakeRigid(*body, state);
}

void NewtonBodyGetCentreOfMass(const NewtonBody* body, float* centre) {
  VX_ASSERT(body && centre);
  StoreVector(body->centreOfMass, centre);
}

void NewtonBodyGetAABB(const NewtonBody* body, float* p0, float* p1) {
  VX_ASSERT(body && p0 && p1);
  btVector3 min, max;
  ShapeAabb(*body->collision, BodyPose(*body), min, max);
  StoreVector(min, p0);
  StoreVector(max, p1);
}

void NewtonBodySetAutoFreeze(NewtonBody* body, int state) {
  VX_ASSERT(body);
  body->autoFreeze = state != 0;
  if (body->rigid && body->IsDynamic()) {
    // Forced, because setActivationState will not take a body out of DISABLE_DEACTIVATION.
    body->rigid->forceActivationState(body->autoFreeze ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  } else if (body->articulation) {
    RebuildArticulations(*body->world);  // whether an articulation may sleep depends on all its bodies
  }
}

// Gives 1 for a static body too, since IsAwake is false for it.
int NewtonBodyGetSleepingState(const NewtonBody* body) {
  VX_ASSERT(body);
  return !IsAwake(*body);
}

// Does nothing for static bodies, links of an articulation, or bodies with autoFreeze off.
void NewtonBodySetFreezeState(NewtonBody* body, int state) {
  VX_ASSERT(body);
  if (!body->rigid || !body->IsDynamic() || !body->autoFreeze) return;
  if (state == 0) {
    body->rigid->activate(true);
    return;
  }
  body->rigid->setLinearVelocity(btVector3(0, 0, 0));
  body->rigid->setAngularVelocity(btVector3(0, 0, 0));
  // Holds only while nothing in the body's island is awake; otherwise SettleIslandStates wakes it
  // in the next step.
  body->rigid->setActivationState(ISLAND_SLEEPING);
}

void NewtonBodySetMaterialGroupID(NewtonBody* body, int id) {
  VX_ASSERT(body);
  body->materialGroup = id;
}
int NewtonBodyGetMaterialGroupID(const NewtonBody* body) {
  VX_ASSERT(body);
  return body->materialGroup;
}

void NewtonBodySetForceAndTorqueCallback(NewtonBody* body, NewtonApplyForceAndTorque callback) {
  VX_ASSERT(body);
  body->forceCallback = callback;
}
void NewtonBodySetDestructorCallback(NewtonBody* body, NewtonBodyDestructor callback) {
  VX_ASSERT(body);
  body->destructorCallback = callback;
}
void NewtonBodySetTransformCallback(NewtonBody* body, NewtonSetTransform callback) {
  VX_ASSERT(body);
  body->transformCallback = callback;
}

// Hands over each face in world coordinates, three floats a vertex: a quad gives a count of 4 and
// 12 floats. The buffer is reused for the next face, so the callback must copy what it wants to
// keep.
void NewtonBodyForEachPolygonDo(const NewtonBody* body, NewtonCollisionIterator callback, void* context) {
  VX_ASSERT(body && callback);
  const btTransform pose = BodyPose(*body);
  std::vector<float> vertices;
  for (const TPolygon& face : body->collision->faces) {
    vertices.clear();
    for (const btVector3& v : face) {
      const btVector3 w = pose * v;
      vertices.insert(vertices.end(), {float(w.x()), float(w.y()), float(w.z())});
    }
    callback(const_cast<NewtonBody*>(body), int(face.size()), vertices.data(), context);
  }
}
