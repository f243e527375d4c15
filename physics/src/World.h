#pragma once
// The engine's objects behind the interface's handles.
//
// A body that is joined to others lives as a link of a reduced-coordinate articulation (Bullet's
// btMultiBody): its joints cannot open and the light casters of a heavy chassis stay stable. A body
// without joints is an ordinary btRigidBody. The articulations are rebuilt from the bodies' current
// poses and velocities whenever a joint or a jointed body comes or goes.
#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <BulletDynamics/Featherstone/btMultiBodyJointMotor.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>
#include <BulletDynamics/Featherstone/btMultiBodySphericalJointMotor.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Collision.h"
#include "DynamicsWorld.h"
#include "HingeAlignedFrictionSolver.h"
#include "JointRows.h"
#include "MassFactor.h"
#include "physics/Newton.h"

namespace vxphys {

struct TArticulation;

// Per unordered pair of material groups.
struct TMaterialPair {
  float elasticity = 0.4f;
  float softness = 0.1f;
  float staticFriction = 0.9f;
  float kineticFriction = 0.5f;
};

}  // namespace vxphys

struct NewtonBody {
  NewtonWorld* world = nullptr;
  NewtonCollision* collision = nullptr;
  float mass = 0, Ixx = 0, Iyy = 0, Izz = 0;
  void* userData = nullptr;
  NewtonApplyForceAndTorque forceCallback = nullptr;
  NewtonSetTransform transformCallback = nullptr;
  NewtonBodyDestructor destructorCallback = nullptr;
  int materialGroup = 0;
  bool autoFreeze = true;
  std::vector<NewtonJoint*> joints;

  // Exactly one of these holds the body's state.
  std::unique_ptr<btRigidBody> rigid;
  vxphys::TArticulation* articulation = nullptr;
  int link = -1;  // -1: the articulation's base

  // The centre of mass in the body's frame. The engine's body (Bullet's rigid body or link) sits at
  // the centre of mass: its pose is the body's pose moved by this, its shape the body's shape moved
  // back. Poses and velocities at the interface are the body frame's; forces act at the centre.
  btVector3 centreOfMass{0, 0, 0};
  std::unique_ptr<btCompoundShape> centredShape;  // present while centreOfMass is not zero

  bool hasReported = false;
  btTransform reported;  // the matrix last passed to the transform callback
  // Asleep when its pose was last compared with the one reported: it has not moved since, unless a
  // call of the interface moved it (which clears this) or it woke.
  bool restReported = false;

  bool IsDynamic() const { return mass > 0; }
  btCollisionShape* EngineShape() const {
    return centredShape ? static_cast<btCollisionShape*>(centredShape.get()) : collision->BulletShape();
  }
  // Between the body's frame and the engine's, which is at the centre of mass.
  btTransform ToEngine(const btTransform& pose) const {
    return centredShape ? btTransform(pose.getBasis(), pose * centreOfMass) : pose;
  }
  btTransform FromEngine(const btTransform& pose) const {
    return centredShape ? btTransform(pose.getBasis(), pose * -centreOfMass) : pose;
  }
};

struct NewtonJoint {
  enum class TKind { ball, hinge };
  NewtonWorld* world = nullptr;
  TKind kind = TKind::ball;
  NewtonBody* child = nullptr;
  NewtonBody* parent = nullptr;  // null: joined to the world
  bool detached = false;         // one of its bodies was destroyed
  btVector3 pivotInChild, pivotInParent;
  btVector3 pinInChild, pinInParent;
  void* userData = nullptr;
  NewtonHingeCallBack callback = nullptr;

  // Where the joint sits in its articulation.
  vxphys::TArticulation* articulation = nullptr;
  int link = -1;
  btScalar sign = 1;         // -1 when the articulation's link is the joint's parent body
  btScalar angleOffset = 0;  // the hinge angle at which the articulation was built
  // Carries out, in every step, what the hinge's user callback asks: a speed to reach within the
  // step, with a bounded torque. In the world's constraints only while the callback engages it.
  std::unique_ptr<btMultiBodyJointMotor> drive;
  bool driveInWorld = false;
  // While the callback keeps asking the hinge to stay where it is (a brake), it is locked at the
  // angle where that began, so that the solver's small errors do not add up to a creep.
  bool locked = false;
  btScalar lockAngle = 0;
  // A ball joint's bearing friction: the most torque it spends against turning (0: it turns freely).
  float bearingFriction = 0;
  std::unique_ptr<btMultiBodySphericalJointMotor> bearing;  // present while bearingFriction > 0
};

namespace vxphys {

struct TArticulation {
  std::unique_ptr<btMultiBody> multiBody;
  std::vector<std::unique_ptr<btMultiBodyLinkCollider>> colliders;
  std::vector<NewtonBody*> links;  // the body of each link
  NewtonBody* base = nullptr;      // null for a base fixed to the world
  btScalar totalMass = 0;
  TMassFactor factor;  // of this step's solve, for the joints' rows
};

}  // namespace vxphys

struct NewtonWorld {
  NewtonWorld();
  ~NewtonWorld();

  btDefaultCollisionConfiguration configuration{CollisionPools()};
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  vxphys::THingeAlignedFrictionSolver solver{*this};
  vxphys::TDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

  std::vector<std::unique_ptr<NewtonBody>> bodies;  // in creation order
  // The dynamic ones among them, in the same order: what a step visits, so that static bodies cost
  // it nothing.
  std::vector<NewtonBody*> dynamicBodies;
  // Those asleep when the force callbacks of the step's piece ran: one that a moving body wakes in
  // the step gets its forces once its island is known.
  std::vector<NewtonBody*> forcesPending;
  std::vector<std::unique_ptr<NewtonJoint>> joints;
  std::vector<std::unique_ptr<NewtonCollision>> collisions;
  std::vector<std::unique_ptr<vxphys::TArticulation>> articulations;

  int groupCount = 1;  // group 0 is the default group
  std::map<std::pair<int, int>, vxphys::TMaterialPair> materialPairs;
  float carriedTime = 0;  // steps too short for the solver wait here for the next update

  // Bullet's pools of contact manifolds and collision algorithms, sized for our worlds: one of each
  // per pair of bodies whose boxes touch, a few dozen for a robot among walls; past the pools Bullet
  // takes them from the heap, alike. Bullet's 4096 of each cost 0.5 ms of clearing per world made,
  // a third of building the stock world again.
  static btDefaultCollisionConstructionInfo CollisionPools();
  void ListDynamicBodies();
  const vxphys::TMaterialPair& Material(int a, int b) const;
  vxphys::TMaterialPair& EditMaterial(int a, int b);
};

namespace vxphys {

// Body state as the articulations' rebuild carries it over: the body frame's pose, the centre of
// mass' velocity.
struct TBodyState {
  btTransform pose = btTransform::getIdentity();
  btVector3 velocity{0, 0, 0};
  btVector3 omega{0, 0, 0};
};

// Gives the manifold's contact points the friction and elasticity of their bodies' material pair.
void ApplyMaterialPair(const NewtonWorld& world, btPersistentManifold& manifold);

TBodyState ReadState(const NewtonBody& body);
// Puts the body into the world as a btRigidBody with the given state.
void MakeRigid(NewtonBody& body, const TBodyState& state);
void RemoveRigid(NewtonBody& body);

btTransform BodyPose(const NewtonBody& body);
// Dynamic and not asleep. Static bodies are never awake.
bool IsAwake(const NewtonBody& body);

// Dissolves every articulation into rigid bodies and builds them anew from the current joints.
void RebuildArticulations(NewtonWorld& world);
// Throws when joining child and parent would close a loop of joints.
void CheckNoLoop(const NewtonWorld& world, const NewtonBody* child, const NewtonBody* parent);

// Link state access (articulated bodies).
btTransform LinkPose(const TArticulation& a, int link);
void LinkVelocity(const TArticulation& a, int link, btVector3& velocity, btVector3& omega);
void SetLinkOmega(TArticulation& a, int link, const btVector3& omega);
void SetLinkVelocity(TArticulation& a, int link, const btVector3& velocity);
void PlaceArticulation(TArticulation& a, int link, const btTransform& pose);
// Whether the articulation takes part in the next step (or, within a step, in this one).
bool ArticulationAwake(const TArticulation& a);
// Makes it take part in the next step, and restarts its count of time at rest.
void WakeArticulation(TArticulation& a);
// Wakes it when it sleeps or is about to, without restarting the count of an articulation awake: a
// velocity given again at every frame must not keep a body at rest from sleeping.
void KeepAwake(TArticulation& a);
// Wakes it only when its velocities, just set, are those of a motion and not of rest.
void WakeIfMoving(TArticulation& a);
void RefreshArticulationColliders(TArticulation& a);
void UpdateLinkMass(TArticulation& a, int link, const NewtonBody& body);

// Gives a ball joint inside an articulation its bearing friction, or takes it away.
void UpdateBearing(NewtonJoint& ball);

// Hinges inside articulations.
btScalar HingeAngle(const NewtonJoint& hinge);
btScalar HingeOmega(const NewtonJoint& hinge);

}  // namespace vxphys
