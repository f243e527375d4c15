// The robot's three ball casters: one on the centre line, two beside the wheels.
#include "physics/Newton.h"
#include "robot/BodyCallbacks.h"
#include "robot/KVXDiffWheelRobot.h"
#include "scene/GLObjects.h"
#include "scene/GLScene.h"

namespace {

constexpr float kCasterRadius = 1.0f;
constexpr float kCasterMass = 0.01f;
constexpr float kCasterInertia = 0.01f;
// The seat's friction torque: a ball transfer unit rolls against about 1% of the load it carries,
// here at most a quarter of the robot's weight of 151 on a ball of radius 1. It stops a caster's
// free spin within a second and leaves the driving speeds as they were (measured: 24.998 against
// 24.999 straight, 112.94 against 112.96 degrees/s in place).
constexpr float kCasterBearingFriction = 0.3f;

}  // namespace

void TKVXDifferentialWheelRobot::CreateCasters() {
  NewtonCollision* sphere = NewtonCreateSphere(FWorld, kCasterRadius, kCasterRadius, kCasterRadius, nullptr);
  try {
    AddCaster(sphere, FCasterPosition, 0);
    AddCaster(sphere, FWheelsPosition + FWheelsRadius, FWheelsDistance / 2);
    AddCaster(sphere, FWheelsPosition + FWheelsRadius, -FWheelsDistance / 2);
  } catch (...) {
    NewtonReleaseCollision(FWorld, sphere);
    throw;
  }
  NewtonReleaseCollision(FWorld, sphere);
}

void TKVXDifferentialWheelRobot::AddCaster(NewtonCollision* sphere, float x, float z) {
  NewtonBody* body = NewtonCreateBody(FWorld, sphere);
  NewtonBodySetMassMatrix(body, kCasterMass, kCasterInertia, kCasterInertia, kCasterInertia);
  auto* visual = FScene->Objects().AddNewChild<TGLSphere>();
  visual->SetRadius(kCasterRadius);
  NewtonBodySetUserData(body, static_cast<TGLBaseSceneObject*>(visual));
  const float v[3] = {x, kCasterRadius, z};
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v[0], v[1], v[2], 1};
  NewtonBodySetMatrix(body, matrix);
  NewtonBodySetTransformCallback(body, SetBodyTransform);
  NewtonJoint* joint = NewtonConstraintCreateBall(FWorld, v, body, FChassisBody);
  NewtonBallSetFriction(joint, kCasterBearingFriction);
  FCasters.push_back(std::make_unique<TBallCaster>(body, joint, visual));
}
