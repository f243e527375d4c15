#pragma once
// What a controller reads of the world before each frame: its robot's channels of the state table
// (and every moving body's), unrounded, and what the table leaves out: the simulated time, the
// chassis's velocity and angular velocity, and each wheel's hinge angle and turning speed.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "world/SensorDescription.h"

class TTestWorld;
class TStateTable;

struct TRobotState {
  // time (seconds of real time, as the CSV row has it), the robot's chassis_x ... wheel1_z under
  // the first robot's names whichever robot it is, and each moving body's LOG_x, LOG_y, LOG_z.
  std::vector<std::pair<std::string, double>> fields;
  double simTime = 0;                       // seconds of simulated time the world has advanced
  std::array<double, 3> chassisVelocity{};  // units per second of simulated time
  std::array<double, 3> chassisOmega{};     // radians per second of simulated time, world axes
  std::array<double, 2> wheelAngle{};       // hinge angle since the robot was built, radians, unwrapped
  std::array<double, 2> wheelSpeed{};       // hinge turning speed relative to the chassis, rad/s
  std::array<double, 2> commands{};         // the wheel commands of the last frame
  // Its robot's sensors' latest readings, in its robot file's order (values as TSensorReading's).
  struct TSensor {
    std::string name;
    TSensorType type = TSensorType::kRange;
    double time = 0;  // seconds of simulated time the reading was taken at
    std::vector<double> values;
    // A camera's picture (empty before the first, or without a sampler) and its depth, when read.
    int width = 0, height = 0;
    bool readsDepth = false;
    std::vector<std::uint8_t> image;
    std::vector<float> depth;
  };
  std::vector<TSensor> sensors;

  // The field of that name; throws vorlix::EAssertionFailed when there is none.
  double Field(const std::string& name) const;
};

// The state of world's built robot (the first unless given); time is the row's time.
TRobotState RobotState(double time, const TTestWorld& world, size_t robot = 0);
// The robot's sensor readings alone, as RobotState gives them: without the table's values of the
// whole world, which cost most of a state.
std::vector<TRobotState::TSensor> RobotSensorReadings(const TTestWorld& world, size_t robot = 0);
// The same, with the world's table made once by the caller.
TRobotState RobotState(double time, const TTestWorld& world, const TStateTable& table, size_t robot = 0);
