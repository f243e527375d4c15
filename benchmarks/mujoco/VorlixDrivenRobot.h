#pragma once
// The bench's own world with the stock robot, driven through TTestWorld as vorlix-sim drives it.
#include <memory>
#include <string>

#include "DrivenRobot.h"
#include "world/TestWorld.h"
#include "world/WorldModel.h"

class TVorlixDrivenRobot : public TDrivenRobot {
 public:
  // The built-in world and the stock robot with the hull mesh at hullPath. Throws what building
  // them throws.
  explicit TVorlixDrivenRobot(const std::string& hullPath);

  void Frame(double deltaTime, const TKeyDownTable& keys) override;
  void Command(float left, float right) override;
  void Step(double seconds) override;
  glm::dvec3 ChassisPosition() const override;
  glm::dvec3 ChassisVelocity() const override;
  double YawDegrees() const override;
  glm::dvec3 WheelCentre(int wheel) const override;

  TTestWorld& World() { return FWorld; }
  const TWorldModel& Model() const { return FModel; }

 private:
  TWorldModel FModel;  // outlives the world, whose bodies and robot point into its scene
  TTestWorld FWorld;
};
