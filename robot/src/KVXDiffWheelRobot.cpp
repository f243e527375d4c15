/*
 * Takes in the robot's characteristics, builds the robot from them once and tears it down again.
 * The setters store values that Initialize and the build steps it calls read later. Initialize
 * makes the visual first, then the chassis body, then the wheels and casters, whose joints attach
 * to that body. Each visual is its body's user data, which is how SetBodyTransform finds the
 * object to move.
 */
#include "robot/KVXDiffWheelRobot.h"

#include <cmath>

#include "physics/Newton.h"
#include "robot/BodyCallbacks.h"
#include "scene/GLObjects.h"
#include "scene/GLScene.h"

namespace {

// The parameter type makes a derived pointer convert to TGLBaseSceneObject* before it becomes
// void*. Readers of the user data cast back to that type, and a derived object's address may
// differ from its base's.
void* AsUserData(TGLBaseSceneObject* visual) { return visual; }

}  // namespace

TMotorSpeeds MakeMotorSpeeds(float ALeft, float ARight) { return {ALeft, ARight}; }

TBallCaster::TBallCaster(NewtonBody* ABody, NewtonJoint* AJoint, TGLSphere* ASphere)
    : FBody(ABody), FJoint(AJoint), FSphere(ASphere) {}

TBallCaster::~TBallCaster() {
  // Read the world while the body still exists, as both destroy calls need it.
  NewtonWorld* world = NewtonBodyGetWorld(FBody);
  NewtonDestroyJoint(world, FJoint);
  NewtonDestroyBody(world, FBody);
  delete FSphere;
}

TKVXDifferentialWheelRobot::TKVXDifferentialWheelRobot(TConstructionKey, NewtonWorld* AWorld, TGLScene* AScene) {
  VX_ASSERT(AWorld != nullptr);
  VX_ASSERT(AScene != nullptr);
  FWorld = AWorld;
  FScene = AScene;
  FMaxWheelSpeed = kDefaultMaxWheelSpeed;
  FMotorTorque = kDefaultMotorTorque;
}

// The chassis goes first: the engine accepts the casters' joints being destroyed after it.
TKVXDifferentialWheelRobot::~TKVXDifferentialWheelRobot() {
  if (FChassisBody) NewtonDestroyBody(FWorld, FChassisBody);
  for (TRobotWheel& wheel : FWheels)
    if (wheel.Body) NewtonDestroyBody(FWorld, wheel.Body);  // frees the wheel's visual too
  FCasters.clear();
  // Unlike the wheels, the chassis has no destructor callback to free its visual, so it is deleted
  // here, after the body that points to it.
  delete FVisualObject;
}

void TKVXDifferentialWheelRobot::SetOnce(float& field, float value) {
  // Zero is the only mark of an unset field, so storing 0 leaves it open. A negative value is
  // stored too; CreateWheels checks the signs of the wheel values.
  VX_ASSERT_MSG(field == 0.0f, SRobotCharacteristicsSetOnce);
  field = value;
}

void TKVXDifferentialWheelRobot::SetCasterPosition(float value) { SetOnce(FCasterPosition, value); }
void TKVXDifferentialWheelRobot::SetWheelsDistance(float value) { SetOnce(FWheelsDistance, value); }
void TKVXDifferentialWheelRobot::SetWheelsMass(float value) { SetOnce(FWheelsMass, value); }
void TKVXDifferentialWheelRobot::SetWheelsPosition(float value) { SetOnce(FWheelsPosition, value); }
void TKVXDifferentialWheelRobot::SetWheelsRadius(float value) { SetOnce(FWheelsRadius, value); }
void TKVXDifferentialWheelRobot::SetWheelsWidth(float value) { SetOnce(FWheelsWidth, value); }

// Both are read by the wheels' motors from the first step on: changing them on a built robot would
// change a robot mid-run, so they belong to the configuring stage like the other characteristics.
void TKVXDifferentialWheelRobot::SetMaxWheelSpeed(float value) {
  VX_ASSERT_MSG(!FInitialized, SRobotCharacteristicsSetOnce);
  // Infinity passes the first test, and times a command of 0 it would give a NaN wheel speed.
  VX_ASSERT_MSG(value > 0 && std::isfinite(value), SInvalidMaxWheelSpeed);
  FMaxWheelSpeed = value;
}

void TKVXDifferentialWheelRobot::SetMotorTorque(float value) {
  VX_ASSERT_MSG(!FInitialized, SRobotCharacteristicsSetOnce);
  VX_ASSERT_MSG(value > 0 && std::isfinite(value), SInvalidMotorTorque);
  FMotorTorque = value;
}

void TKVXDifferentialWheelRobot::SetMass(float value) {
  VX_ASSERT_MSG(value > 0, SInvalidMass);
  if (value == FMass) return;
  FMass = value;
  // Does nothing until the chassis exists; Initialize calls it again then. Wheels keep the mass
  // they were built with, even one derived as FMass / 20.
  UpdateChassisMassMatrix();
}

void TKVXDifferentialWheelRobot::Initialize() {
  if (FInitialized) return;
  VX_ASSERT_MSG(FMass > 0, SInvalidMass);
  FVisualObject = GetRobotVisualObject();
  try {
    FChassisBody = CreateChassisBody();
  } catch (...) {  // a chassis that cannot be built leaves no visual behind in the scene
    delete FVisualObject;
    // Keeps the destructor from deleting the visual a second time.
    FVisualObject = nullptr;
    throw;
  }
  UpdateChassisMassMatrix();
  CreateWheels();
  VX_ASSERT_MSG(FWheels[0].Body != nullptr && FWheels[1].Body != nullptr, SWheelsNotInitialized);
  // Comes after CreateWheels, which has checked the wheel sizes that place the default casters.
  CreateCasters();
  AfterInitialize();
  FInitialized = true;
}

NewtonBody* TKVXDifferentialWheelRobot::CreateChassisBody() {
  NewtonCollision* collision = GetRobotCollision();
  VX_ASSERT(collision != nullptr);
  NewtonBody* body = NewtonCreateBody(FWorld, collision);
  // The body keeps its own reference to the shape, so the caller's is given up.
  NewtonReleaseCollision(FWorld, collision);
  if (FCentreOfMass != glm::vec3(0)) NewtonBodySetCentreOfMass(body, &FCentreOfMass.x);
  if (!FVisualObject) FVisualObject = GetRobotVisualObject();
  NewtonBodySetUserData(body, AsUserData(FVisualObject));
  NewtonBodySetTransformCallback(body, SetBodyTransform);
  NewtonBodySetForceAndTorqueCallback(body, ApplyGravity);
  return body;
}

// A solid box's inertia over the chassis' world-aligned bounding box, scaled by 0.7 because a
// hull fills less than its box.
void TKVXDifferentialWheelRobot::UpdateChassisMassMatrix() {
  if (!FChassisBody) return;
  // One non-zero moment is enough for all three to be used as given, and they do not scale with a
  // later SetMass.
  if (FChassisInertia != glm::vec3(0)) {
    NewtonBodySetMassMatrix(FChassisBody, FMass, FChassisInertia.x, FChassisInertia.y, FChassisInertia.z);
    return;
  }
  float p0[3], p1[3];
  NewtonBodyGetAABB(FChassisBody, p0, p1);
  const float dx = p1[0] - p0[0], dy = p1[1] - p0[1], dz = p1[2] - p0[2];
  const float k = 0.7f * FMass;
  // Each moment uses the two extents across its axis. Mass 15 and bounds 10 x 4 x 6 give k = 10.5
  // and moments 45.5, 119 and 101.5.
  NewtonBodySetMassMatrix(FChassisBody, FMass, k * (dy * dy + dz * dz) / 12, k * (dx * dx + dz * dz) / 12,
                          k * (dx * dx + dy * dy) / 12);
}

void TKVXDifferentialWheelRobot::SetChassisInertia(const glm::vec3& value) {
  VX_ASSERT_MSG(!FInitialized, SRobotCharacteristicsSetOnce);
  FChassisInertia = value;
}

void TKVXDifferentialWheelRobot::SetCentreOfMass(const glm::vec3& value) {
  VX_ASSERT_MSG(!FInitialized, SRobotCharacteristicsSetOnce);
  FCentreOfMass = value;
}

// The recursive call follows the joints, so wheels and casters move with the chassis instead of
// being left behind.
void TKVXDifferentialWheelRobot::SetMatrix(const float* M) { NewtonBodySetMatrixRecursive(FChassisBody, M); }
