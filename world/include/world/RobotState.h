#pragma once
// What a controller reads of the world before each frame: the fields of the run's CSV row, unrounded,
// and what the row leaves out: the simulated time, the chassis's velocity and angular velocity, and
// each wheel's hinge angle and turning speed.
#include <array>

#include "world/RunRow.h"

class TTestWorld;

struct TRobotState {
  // In the CSV header's order: time (seconds of real time, as the row has it), chassis_x ... ball_z.
  std::array<double, kRunCsvFields> row{};
  double simTime = 0;                       // seconds of simulated time the world has advanced
  std::array<double, 3> chassisVelocity{};  // units per second of simulated time
  std::array<double, 3> chassisOmega{};     // radians per second of simulated time, world axes
  std::array<double, 2> wheelAngle{};       // hinge angle since the robot was built, radians, unwrapped
  std::array<double, 2> wheelSpeed{};       // hinge turning speed relative to the chassis, rad/s
  std::array<double, 2> commands{};         // the wheel commands of the last frame
};

// The state of world's built robot; time is the row's time.
TRobotState RobotState(double time, const TTestWorld& world);
