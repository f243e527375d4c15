#pragma once
// The senses a robot file gives its robot: range finders, planar lidars, bumpers, an IMU and wheel
// encoders, each mounted on the chassis in the robot's frame (its origin is the chassis's pose, the
// CSV's chassis_x/y/z; Y up, the robot rolls toward -X, the right wheel is at +Z), sampled at its
// own period of simulated time, with its own noise.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

enum class TSensorType { kRange, kLidar, kBumper, kImu, kEncoders, kCamera };

// The name a robot file gives the type ("Range", "Lidar", "Bumper", "Imu", "Encoders", "Camera").
std::string_view SensorTypeName(TSensorType type);

// Noise added to every value a sensor reads, never to a no-return: a constant bias drawn once per
// run (normal, biasStdDev), white noise drawn for every sample (normal, stdDev), then rounding to
// the nearest multiple of resolution. 0 means none.
struct TSensorNoise {
  double stdDev = 0;
  double biasStdDev = 0;
  double resolution = 0;

  bool operator==(const TSensorNoise&) const = default;
};

// The physics step the sensors and controllers are sampled on, in seconds of simulated time.
inline constexpr double kSensorStep = 0.01;
// Its steps per second: a step's time is step / kStepsPerSecond, the double nearest to it.
inline constexpr double kStepsPerSecond = 100;
// Bounds a robot file's sensors are held to.
inline constexpr int kMostLidarBeams = 3600;        // 0.1 degree over a full turn
inline constexpr double kMostSensorPeriod = 3600;   // seconds of simulated time
inline constexpr double kMostSensorRange = 100000;  // the world's own bound on places

struct TSensorDescription {
  std::string name;  // letters, digits and _, unique within its robot
  TSensorType type = TSensorType::kRange;
  glm::vec3 position{0.0f};          // robot frame
  glm::vec3 direction{-1.0f, 0, 0};  // robot frame, unit length: Range's beam, Lidar's centre beam
  double period = kSensorStep;       // seconds of simulated time, at least kSensorStep
  TSensorNoise noise;
  double minRange = 0, maxRange = 100;  // Range, Lidar
  int beams = 1;                        // Lidar
  double fieldOfView = 180;             // Lidar, degrees, above 0 and at most 360; a file's Camera 60 unless given
  glm::vec3 size{0.0f};                 // Bumper: the box's full extents about position, robot frame
  double ticksPerRevolution = 1024;     // Encoders
  bool seesOwnRobot = false;            // Range, Lidar: beams also meet the robot's own bodies
  // Camera: the picture's size in pixels, its horizontal field of view (fieldOfView, degrees), the
  // nearest and farthest distances it draws, and whether it also reads depth. It looks along
  // direction; the picture's up is the robot's +Y, row 0 its top.
  int width = 160, height = 120;
  double nearDistance = 1, farDistance = 1000;
  bool depth = false;

  // How many values one reading has: 1 (Range, Bumper), beams (Lidar), 7 (Imu: gyro x y z, accel x
  // y z, heading), 2 (Encoders: left, right), 0 (Camera: its reading's image and depth instead).
  size_t ValueCount() const;
  // A Lidar's beam angles in radians from direction, right-handed about the robot's +Y (the CSV
  // yaw's sense: +pi/2 from a forward direction points toward +Z, the right wheel's side); {0} for
  // a Range. A field of view below 360 degrees spans it from end to end; a full turn puts the
  // beams 360 / beams apart starting at -180 degrees, so that none is counted twice.
  std::vector<double> BeamAngles() const;

  bool operator==(const TSensorDescription&) const = default;
};

// What a range beam reads where it meets nothing within maxRange, and where it meets something
// nearer than minRange: +inf and -inf, as laser scanners' drivers report them.
inline constexpr double kNoReturn = __builtin_inf();
inline constexpr double kTooClose = -__builtin_inf();

// Whether the sensor of that period takes a sample at the step of the fixed clock (steps counted
// from 0 at time 0): sample k is taken at the step nearest k x period, halves rounded up, so a
// period of a whole number of steps samples at its exact multiples and any other keeps its mean
// rate exactly. index, when given, gets k.
bool SampleDue(std::int64_t step, double period, std::int64_t* index = nullptr);
