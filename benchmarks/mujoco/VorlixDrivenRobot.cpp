/*
 * Drives the stock robot in the built-in world through the test world, and reads its motion back
 * from the physics engine's body matrices and velocities.
 */
#include "VorlixDrivenRobot.h"

#include <cmath>

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"

namespace {

// The matrix is stored column by column: columns 0 to 2 are the body's axes in the world and 3 its
// position. The fourth component is dropped.
glm::dvec3 Column(const NewtonBody* body, int column) {
  float m[16];
  NewtonBodyGetMatrix(body, m);
  return {m[4 * column], m[4 * column + 1], m[4 * column + 2]};
}

}  // namespace

TVorlixDrivenRobot::TVorlixDrivenRobot(const std::string& hullPath) : FModel(BuiltInWorldModel()) {
  FWorld.CreateWorldBodies(FModel);
  FWorld.CreateRobot(FModel.scene->Scene(), hullPath);
}

void TVorlixDrivenRobot::Frame(double deltaTime, const TKeyDownTable& keys) { FWorld.Progress(deltaTime, keys); }

void TVorlixDrivenRobot::Command(float left, float right) {
  FWorld.Robot()->SetMotorSpeeds(MakeMotorSpeeds(left, right));
}

void TVorlixDrivenRobot::Step(double seconds) { NewtonUpdate(FWorld.World(), float(seconds)); }

glm::dvec3 TVorlixDrivenRobot::ChassisPosition() const { return Column(FWorld.Robot()->ChassisBody(), 3); }

glm::dvec3 TVorlixDrivenRobot::ChassisVelocity() const {
  float v[3];
  NewtonBodyGetVelocity(FWorld.Robot()->ChassisBody(), v);
  return {v[0], v[1], v[2]};
}

// A turn by a about +Y takes the X axis to (cos a, 0, -sin a), hence the minus: an X axis of (0,
// 0, -1) gives 90.
double TVorlixDrivenRobot::YawDegrees() const {
  const glm::dvec3 x = Column(FWorld.Robot()->ChassisBody(), 0);
  return std::atan2(-x.z, x.x) * 180 / M_PI;
}

glm::dvec3 TVorlixDrivenRobot::WheelCentre(int wheel) const {
  return Column(FWorld.Robot()->Wheels()[size_t(wheel)].Body, 3);
}
