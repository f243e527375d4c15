#pragma once
// Every sensor reading of a world as it is taken, as CSV: "time,sensor,index,value", a row per
// value. time is the reading's simulated time, sensor its name (a robot's after the first as
// ROBOT/NAME), index 0 for a single value, the beam for a lidar, 0 to 6 for an IMU (gyro x y z,
// accel x y z, heading), 0 and 1 for the encoders; a camera's picture is one row of index 0, the
// mean of all its colour bytes (0 to 255; no row while no sampler draws it); values as the
// shortest text that reads back to the same double, +inf and -inf as "inf" and "-inf".
#include <ostream>
#include <string>
#include <vector>

class TTestWorld;
struct TSensorReading;

class TSensorLog {
 public:
  inline static const char* const kHeader = "time,sensor,index,value";

  // Writes the header and the readings taken so far (the first, at time 0), then listens to world
  // for every later one; world and out must outlive the log.
  TSensorLog(TTestWorld& world, std::ostream& out);
  ~TSensorLog();
  TSensorLog(const TSensorLog&) = delete;
  TSensorLog& operator=(const TSensorLog&) = delete;

  // Throws vorlix::Exception when the log could not be written.
  void Check() const;

 private:
  void Write(size_t robot, size_t sensor, const TSensorReading& reading);

  TTestWorld& FWorld;
  std::ostream& FOut;
  std::vector<std::vector<std::string>> FNames;  // by robot, by sensor: the log's name of it
  std::string FRow;
};
