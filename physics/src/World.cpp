// Worlds, material pairs and the world update.
#include "World.h"

#include <algorithm>
#include <cmath>

#include "BulletMath.h"
#include "GroundContact.h"
#include "base/Errors.h"

using namespace vxphys;

namespace {

// Steps shorter than this are not given to the solver: its error correction divides position
// errors by the step, so a nanosecond step would turn a micron of error into a violent velocity.
constexpr float kShortestSolverStep = 1e-3f;
// Longer updates are cut into pieces no longer than this, so that joints and contacts stay stiff.
constexpr float kLongestSolverStep = 0.0105f;
// The torque bound handed to hinge callbacks: unbounded for practical purposes.
constexpr float kUnboundedFriction = 1e10f;
// A hinge asked to end the step where it is now (to this many radians) is being held.
constexpr btScalar kLockTolerance = btScalar(1e-5);
// The share of a locked hinge's angle error put right in one step. Braked wheels on ground whose
// friction rows are not aligned with the wheels (a robot turned off the world axes) fed back the
// solver's unconverged error at a share of 1 and rocked the robot at up to 0.5 for ever; from about
// 0.2 down that no longer happens, and at 0.1 the brake still holds a pivot to 0.15 degree.
constexpr btScalar kLockErp = btScalar(0.1);
// Sequential-impulse iterations per step. A braked robot turned off the world axes crept at
// 3.7e-4 (0.02 a minute) with Bullet's 10; 20 bring that to 1e-4, 30 to 4e-5, at about 1.25 and
// 1.7 times the cost of a step.
constexpr int kSolverIterations = 20;
// Pairs of bodies whose boxes touch that Bullet's pools hold (see NewtonWorld::CollisionPools).
constexpr int kPooledPairs = 512;

void CallForceCallbacks(NewtonWorld& world) {
  world.forcesPending.clear();
  for (NewtonBody* body : world.dynamicBodies) {
    if (!IsAwake(*body)) {
      world.forcesPending.push_back(body);
      continue;
    }
    body->restReported = false;  // it may move in this piece of the update
    if (body->forceCallback) body->forceCallback(body);
  }
}

// Once the step's islands are settled. A body woken in the step by a moving body's touch is stepped
// with its weight as if it had never slept (without it, a robot shoved by a ball moved 4e-4 less in
// that frame than one that never slept, and 2e-3 apart in the frames after). An
// articulation that falls asleep in the step had its forces given at its start, and Bullet leaves
// a sleeping multibody's forces in place: they would be added to the next ones when it wakes,
// double weight for a step (measured: a robot woken by a command drove 0.012 further in its first
// frame than one that never slept).
void SettleForcesWithIslands(NewtonWorld& world) {
  for (NewtonBody* body : world.forcesPending) {
    if (!IsAwake(*body)) continue;
    body->restReported = false;
    if (body->forceCallback) body->forceCallback(body);
  }
  world.forcesPending.clear();
  for (auto& a : world.articulations)
    if (!ArticulationAwake(*a)) a->multiBody->clearForcesAndTorques();
}

void ClearForces(NewtonWorld& world) {
  for (NewtonBody* body : world.dynamicBodies)
    if (body->rigid) body->rigid->clearForces();
  for (auto& a : world.articulations) a->multiBody->clearForcesAndTorques();
}

// Asks each hinge's callback what to do this step. An engaged hinge is driven to the speed that its
// acceleration reaches by the end of the step, with no more torque than the callback's friction
// limits allow. A hinge asked to end the step where it is now is locked there instead.
void ApplyHingeCallbacks(NewtonWorld& world, float step) {
  for (auto& joint : world.joints) {
    if (joint->kind != NewtonJoint::TKind::hinge || !joint->drive) continue;
    NewtonHingeSliderUpdateDesc desc{0.0f, -kUnboundedFriction, kUnboundedFriction, step};
    const unsigned engaged = joint->callback ? joint->callback(joint.get(), &desc) : 0;
    btMultiBodyJointMotor& drive = *joint->drive;
    if (!engaged) {
      joint->locked = false;
      if (joint->driveInWorld) world.dynamics.removeMultiBodyConstraint(&drive);
      joint->driveInWorld = false;
      continue;
    }
    const btScalar speed = HingeOmega(*joint) + btScalar(desc.m_accel) * step;
    const bool lock = std::fabs(speed * step) < kLockTolerance;
    // Only a hinge held where it stands lets its articulation sleep; a change of what it is asked
    // wakes it before the step.
    if (!lock || !joint->locked || !joint->driveInWorld) KeepAwake(*joint->articulation);
    if (lock && !joint->locked) joint->lockAngle = HingeAngle(*joint) + speed * step;
    joint->locked = lock;
    if (lock) {
      drive.setPositionTarget((joint->lockAngle - joint->angleOffset) * joint->sign, 1);
      drive.setVelocityTarget(0, 1);
      drive.setErp(kLockErp);
    } else {
      drive.setPositionTarget(0, 0);
      drive.setVelocityTarget(speed * joint->sign, 1);
    }
    const float bound = std::max(std::fabs(desc.m_minFriction), std::fabs(desc.m_maxFriction));
    drive.setMaxAppliedImpulse(bound * step);
    if (!joint->driveInWorld) world.dynamics.addMultiBodyConstraint(&drive);
    joint->driveInWorld = true;
  }
}

// A body asleep at the start of every piece of the update and at its end did not move in it:
// Bullet moves only bodies awake at the start of a step, and one woken within a step is still awake
// at the start of the next.
void ReportMovedBodies(NewtonWorld& world) {
  for (NewtonBody* body : world.dynamicBodies) {
    const bool awake = IsAwake(*body);
    if (body->restReported && !awake) continue;
    body->restReported = !awake;
    const btTransform pose = BodyPose(*body);
    if (body->hasReported && pose == body->reported) continue;
    body->reported = pose;
    body->hasReported = true;
    if (body->transformCallback) {
      float m[16];
      MatrixFromTransform(pose, m);
      body->transformCallback(body, m);
    }
  }
}

void SolverStep(NewtonWorld& world, float step) {
  ApplyHingeCallbacks(world, step);
  for (auto& joint : world.joints)
    if (joint->bearing) joint->bearing->setMaxAppliedImpulse(btScalar(joint->bearingFriction) * step);
  world.dynamics.stepSimulation(step, 0, step);
}

}  // namespace

btDefaultCollisionConstructionInfo NewtonWorld::CollisionPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPooledPairs;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPooledPairs;
  return info;
}

NewtonWorld::NewtonWorld() {
  SmoothTriangleEdgeContacts();
  RegisterGroundContacts(dispatcher);
  dynamics.setGravity(btVector3(0, 0, 0));  // weight comes from the bodies' force callbacks
  dynamics.getSolverInfo().m_numIterations = kSolverIterations;
  dynamics.SetOnIslands([this] { SettleForcesWithIslands(*this); });
  // Bullet recomputes every object's box in every step, and a static body's refreshed box keeps it
  // in the broadphase's set of moving objects: 200 static boxes cost about 4.5 us a step. Off, only
  // the order in which the broadphase finds its pairs changes, and with it the last bits of a
  // trajectory (physics version 3). A static body placed anew refreshes its own box.
  dynamics.setForceUpdateAllAabbs(false);
}

NewtonWorld::~NewtonWorld() {
  for (auto& body : bodies)
    if (body->destructorCallback) body->destructorCallback(body.get());
  for (auto& joint : joints) {
    if (joint->driveInWorld) dynamics.removeMultiBodyConstraint(joint->drive.get());
    if (joint->bearing) dynamics.removeMultiBodyConstraint(joint->bearing.get());
  }
  for (auto& a : articulations) {
    for (auto& collider : a->colliders) dynamics.removeCollisionObject(collider.get());
    dynamics.removeMultiBody(a->multiBody.get());
  }
  for (auto& body : bodies)
    if (body->rigid) dynamics.removeRigidBody(body->rigid.get());
  joints.clear();
  articulations.clear();
  bodies.clear();
  collisions.clear();
}

void NewtonWorld::ListDynamicBodies() {
  dynamicBodies.clear();
  for (auto& body : bodies)
    if (body->IsDynamic()) dynamicBodies.push_back(body.get());
}

const TMaterialPair& NewtonWorld::Material(int a, int b) const {
  static const TMaterialPair defaults;
  auto it = materialPairs.find(std::minmax(a, b));
  return it == materialPairs.end() ? defaults : it->second;
}

TMaterialPair& NewtonWorld::EditMaterial(int a, int b) { return materialPairs[std::minmax(a, b)]; }

namespace vxphys {

void ApplyMaterialPair(const NewtonWorld& world, btPersistentManifold& manifold) {
  const auto* a = static_cast<const NewtonBody*>(manifold.getBody0()->getUserPointer());
  const auto* b = static_cast<const NewtonBody*>(manifold.getBody1()->getUserPointer());
  if (!a || !b) return;
  const TMaterialPair& pair = world.Material(a->materialGroup, b->materialGroup);
  for (int i = 0; i < manifold.getNumContacts(); ++i) {
    btManifoldPoint& point = manifold.getContactPoint(i);
    point.m_combinedFriction = pair.staticFriction;
    point.m_combinedRestitution = pair.elasticity;
  }
}

}  // namespace vxphys

NewtonWorld* NewtonCreate(void*, void*) { return new NewtonWorld(); }

// 1: every recording made before recordings carried the version. 2: rows set up from one
// factorisation of each articulation's mass matrix, the friction cone as a scale. 3: wheels and
// casters touch box faces and mesh triangles in closed form, a braked robot at rest sleeps, and
// static bodies' boxes are no longer refreshed every step (the broadphase's pair order changes).
int NewtonWorldGetVersion() { return 3; }

void NewtonDestroy(NewtonWorld* world) { delete world; }

void NewtonUpdate(NewtonWorld* world, float timestep) {
  VX_ASSERT(world);
  if (!(timestep > 0)) timestep = 0;  // also turns a NaN step into no step
  CallForceCallbacks(*world);
  const float total = world->carriedTime + timestep;
  if (total < kShortestSolverStep) {
    world->carriedTime = total;
    for (auto& joint : world->joints)  // the hinges still see the update
      if (joint->kind == NewtonJoint::TKind::hinge && joint->drive && joint->callback) {
        NewtonHingeSliderUpdateDesc desc{0.0f, -kUnboundedFriction, kUnboundedFriction, timestep};
        joint->callback(joint.get(), &desc);
      }
    ClearForces(*world);
    return;
  }
  world->carriedTime = 0;
  const int pieces = int(std::ceil(total / kLongestSolverStep));
  for (int i = 0; i < pieces; ++i) {
    if (i > 0) CallForceCallbacks(*world);
    SolverStep(*world, total / pieces);
  }
  ReportMovedBodies(*world);
}

void NewtonWorldForEachBodyDo(NewtonWorld* world, NewtonBodyIterator callback, void* context) {
  VX_ASSERT(world && callback);
  std::vector<NewtonBody*> snapshot;
  for (auto& body : world->bodies) snapshot.push_back(body.get());
  for (NewtonBody* body : snapshot) callback(body, context);
}

int NewtonWorldGetBodyCount(const NewtonWorld* world) {
  VX_ASSERT(world);
  return int(world->bodies.size());
}

int NewtonMaterialGetDefaultGroupID(const NewtonWorld* world) {
  VX_ASSERT(world);
  return 0;
}

int NewtonMaterialCreateGroupID(NewtonWorld* world) {
  VX_ASSERT(world);
  return world->groupCount++;
}

void NewtonMaterialSetDefaultElasticity(NewtonWorld* world, int id0, int id1, float value) {
  VX_ASSERT(world);
  world->EditMaterial(id0, id1).elasticity = value;
}

void NewtonMaterialSetDefaultSoftness(NewtonWorld* world, int id0, int id1, float value) {
  VX_ASSERT(world);
  world->EditMaterial(id0, id1).softness = value;
}

void NewtonMaterialSetDefaultFriction(NewtonWorld* world, int id0, int id1, float staticFriction,
                                      float kineticFriction) {
  VX_ASSERT(world);
  auto& pair = world->EditMaterial(id0, id1);
  pair.staticFriction = staticFriction;
  pair.kineticFriction = kineticFriction;
}
