#pragma once
// A robot on the bench as the yardstick drives and watches it, whichever engine runs it. Lengths
// and times as the bench has them: Y up, the robot facing +X at its build pose, seconds of
// simulated time.
#include <glm/vec3.hpp>

#include "world/KeyboardDrive.h"

class TDrivenRobot {
 public:
  virtual ~TDrivenRobot() = default;

  // One frame of deltaTime seconds of real time as vorlix-sim runs it: the keys' wheel commands,
  // then five times deltaTime of simulated time in steps of at most 0.01 s.
  virtual void Frame(double deltaTime, const TKeyDownTable& keys) = 0;
  // The wheel commands (fractions of the maximum wheel speed, 0 brakes), then one step of the given
  // simulated time: the step cost's workload.
  virtual void Command(float left, float right) = 0;
  virtual void Step(double seconds) = 0;

  virtual glm::dvec3 ChassisPosition() const = 0;
  virtual glm::dvec3 ChassisVelocity() const = 0;
  // The heading of the chassis' X axis about +Y, in degrees (-180..180].
  virtual double YawDegrees() const = 0;
  // The centre of wheel 0 (left, at -Z) or 1 (right).
  virtual glm::dvec3 WheelCentre(int wheel) const = 0;
};
