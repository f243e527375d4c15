#pragma once
// The bench's robot and world on MuJoCo (see MujocoRobotModel.h), driven as our robot is: each
// frame the keys' commands set each wheel's spin (as our robot's SetMotorSpeeds does) and engage
// its motor or its brake, then the physics clock's steps run.
#include <array>
#include <string>

#include <mujoco/mujoco.h>

#include "DrivenRobot.h"
#include "MujocoRobotModel.h"

class TMujocoDrivenRobot : public TDrivenRobot {
 public:
  // Throws vorlix::Exception with MuJoCo's message when the model does not load.
  explicit TMujocoDrivenRobot(const TMujocoBenchModel& model);
  ~TMujocoDrivenRobot() override;
  TMujocoDrivenRobot(const TMujocoDrivenRobot&) = delete;
  TMujocoDrivenRobot& operator=(const TMujocoDrivenRobot&) = delete;

  void Frame(double deltaTime, const TKeyDownTable& keys) override;
  void Command(float left, float right) override;
  void Step(double seconds) override;
  glm::dvec3 ChassisPosition() const override;
  glm::dvec3 ChassisVelocity() const override;
  double YawDegrees() const override;
  glm::dvec3 WheelCentre(int wheel) const override;

  // The normal force each contact of a body with the ground carries now (0 when none).
  double GroundLoad(const std::string& body) const;

 private:
  mjModel* FModel = nullptr;
  mjData* FData = nullptr;
  float FMaxWheelSpeed;
  float FMotorTorque;
  int FChassisBody, FChassisVelocity;  // the free joint's first velocity index
  std::array<int, 2> FWheelBody{}, FHingePosition{}, FHingeVelocity{}, FReferenceVelocity{}, FMotor{}, FBrake{};
  std::array<double, 2> FSpeed{0, 0};  // rad/s, as last commanded
  std::array<bool, 2> FBraked{false, false};
};
