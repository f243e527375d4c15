// The robot's drive train: wheel bodies and hinges, motor commands and the brake.
#include <cmath>

#include <glm/geometric.hpp>

#include "physics/Newton.h"
#include "robot/BodyCallbacks.h"
#include "robot/KVXDiffWheelRobot.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLScene.h"

namespace {

constexpr std::array<int, 2> kWheelSide{-1, +1};  // left wheel at -Z, right wheel at +Z
const glm::vec4 kWheelColour(0.0f, 0.5f, 0.0f, 1.0f);
// Rotation of 90 degrees about X: the body's local Y axis (the axle) becomes world +Z.
constexpr float kWheelBodyRotation[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
// Rotation of 90 degrees about Z: the engine's cylinder axis (local X) becomes the body's Y axis.
constexpr float kWheelShapeOffset[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

void TKVXDifferentialWheelRobot::CreateWheels() {
  VX_ASSERT_MSG(FWheelsRadius > 0, SInvalidWheelsRadius);
  VX_ASSERT_MSG(FWheelsDistance > 0, SInvalidWheelsDistance);
  if (!FWheelsPositionAnySign) VX_ASSERT_MSG(FWheelsPosition > 0, SInvalidWheelsPosition);
  VX_ASSERT_MSG(FWheelsWidth > 0, SInvalidWheelsWidth);
  if (FWheelsMass == 0.0f) FWheelsMass = FMass / 20;
  // A wheel without mass would be static, its hinge a joint between two fixed bodies.
  VX_ASSERT_MSG(FWheelsMass > 0, SInvalidWheelsMass);

  const int defaultGroup = NewtonMaterialGetDefaultGroupID(FWorld);
  const int wheelGroup = NewtonMaterialCreateGroupID(FWorld);
  NewtonMaterialSetDefaultElasticity(FWorld, defaultGroup, wheelGroup, 0.0f);
  NewtonMaterialSetDefaultSoftness(FWorld, defaultGroup, wheelGroup, FTyreGrip.softness);
  NewtonMaterialSetDefaultFriction(FWorld, defaultGroup, wheelGroup, FTyreGrip.staticFriction,
                                   FTyreGrip.kineticFriction);

  NewtonCollision* collision = CreateWheelCollision();
  float Ixx = FWheelsInertia.x, Iyy = FWheelsInertia.y, Izz = FWheelsInertia.z;
  if (FWheelsInertia == glm::vec3(0)) GetWheelInertia(Ixx, Iyy, Izz);
  for (int i = 0; i < 2; ++i) {
    NewtonBody* body = NewtonCreateBody(FWorld, collision);
    NewtonBodySetMassMatrix(body, FWheelsMass, Ixx, Iyy, Izz);
    TGLBaseSceneObject* visual = CreateWheelVisual(kWheelColour);
    NewtonBodySetUserData(body, visual);
    NewtonBodySetTransformCallback(body, SetBodyTransform);
    NewtonBodySetDestructorCallback(body, FreeWheelVisual);
    NewtonBodySetMaterialGroupID(body, wheelGroup);

    const float p[3] = {FWheelsPosition, FWheelsRadius, kWheelSide[size_t(i)] * FWheelsDistance / 2};
    float matrix[16];
    std::copy(std::begin(kWheelBodyRotation), std::end(kWheelBodyRotation), matrix);
    matrix[12] = p[0];
    matrix[13] = p[1];
    matrix[14] = p[2];
    NewtonBodySetMatrix(body, matrix);

    const float pin[3] = {0, 0, 1};
    NewtonJoint* hinge = NewtonConstraintCreateHinge(FWorld, p, pin, body, FChassisBody);
    NewtonHingeSetUserCallback(hinge, WheelHingeCallback);
    NewtonJointSetUserData(hinge, this);
    FWheels[size_t(i)] = {body, hinge};
  }
  NewtonReleaseCollision(FWorld, collision);
}

void TKVXDifferentialWheelRobot::SetWheelsPositionAnySign(bool value) {
  VX_ASSERT_MSG(!FInitialized, SRobotCharacteristicsSetOnce);
  FWheelsPositionAnySign = value;
}

void TKVXDifferentialWheelRobot::SetWheelsInertia(const glm::vec3& value) {
  VX_ASSERT_MSG(!FInitialized, SRobotCharacteristicsSetOnce);
  FWheelsInertia = value;
}

void TKVXDifferentialWheelRobot::SetTyreGrip(const TTyreGrip& value) {
  VX_ASSERT_MSG(!FInitialized, SRobotCharacteristicsSetOnce);
  FTyreGrip = value;
}

NewtonCollision* TKVXDifferentialWheelRobot::CreateWheelCollision() {
  return NewtonCreateChamferCylinder(FWorld, FWheelsRadius, FWheelsWidth, kWheelShapeOffset);
}

void TKVXDifferentialWheelRobot::GetWheelInertia(float& Ixx, float& Iyy, float& Izz) {
  const float m = FWheelsMass, r = FWheelsRadius, w = FWheelsWidth;
  Ixx = m * r * r / 2;
  Iyy = m * (3 * r * r + w * w) / 12;
  Izz = Iyy;
}

// A green hub cylinder along the axle with a torus around it as the tyre: together they show the
// wheel's full radius and width.
TGLCylinder* TKVXDifferentialWheelRobot::CreateWheelVisual(const glm::vec4& colour) {
  auto* cylinder = FScene->Objects().AddNewChild<TGLCylinder>();
  cylinder->SetTopRadius(FWheelsRadius - FWheelsWidth / 2);
  cylinder->SetBottomRadius(FWheelsRadius - FWheelsWidth / 2);
  cylinder->SetHeight(0.75f * FWheelsWidth);
  cylinder->Material().FrontProperties().Diffuse().SetColor(colour);
  auto* tyre = cylinder->AddNewChild<TGLTorus>();
  tyre->SetMajorRadius(FWheelsRadius - FWheelsWidth / 2);
  tyre->SetMinorRadius(FWheelsWidth / 2);
  tyre->SetPitchAngle(90);
  tyre->Material().Assign(cylinder->Material());
  return cylinder;
}

void TKVXDifferentialWheelRobot::FreeWheelVisual(NewtonBody* body) {
  delete static_cast<TGLBaseSceneObject*>(NewtonBodyGetUserData(body));
  NewtonBodySetUserData(body, nullptr);
}

void TKVXDifferentialWheelRobot::SetMotorSpeeds(const TMotorSpeeds& speeds) {
  for (size_t i = 0; i < 2; ++i) {
    FWheelSpeeds[i] = FMaxWheelSpeed * speeds[i];
    float m[16];
    NewtonBodyGetMatrix(FWheels[i].Body, m);
    const glm::vec3 axle = glm::normalize(glm::vec3(m[4], m[5], m[6]));
    const glm::vec3 omega = axle * FWheelSpeeds[i];
    NewtonBodySetOmega(FWheels[i].Body, &omega.x);
  }
}

unsigned TKVXDifferentialWheelRobot::WheelHingeCallback(NewtonJoint* hinge, NewtonHingeSliderUpdateDesc* desc) {
  auto* robot = static_cast<TKVXDifferentialWheelRobot*>(NewtonJointGetUserData(hinge));
  VX_ASSERT(robot != nullptr);
  for (size_t i = 0; i < 2; ++i) {
    if (hinge != robot->FWheels[i].Hinge) continue;
    const float speed = robot->FWheelSpeeds[i];
    if (speed == 0.0f) {
      desc->m_accel = NewtonHingeCalculateStopAlpha(hinge, desc, NewtonHingeGetJointAngle(hinge));
      return 1;
    }
    // The motor: the commanded spin relative to the chassis by the end of the step, within its torque.
    desc->m_accel = desc->m_timestep > 0 ? (speed - NewtonHingeGetJointOmega(hinge)) / desc->m_timestep : 0.0f;
    desc->m_minFriction = -robot->FMotorTorque;
    desc->m_maxFriction = robot->FMotorTorque;
    return 1;
  }
  return 0;
}
