#pragma once
// A world's state as named channels: the time, each robot's chassis position, yaw and tilt and
// both wheel centres, each moving body's position. The run's CSV (its header and rows), the state
// a controller reads and Python's World.state() all come from this one table, so that no caller
// names a column of its own.
#include <string>
#include <utility>
#include <vector>

class TTestWorld;

class TStateTable {
 public:
  // The channels of world's robots and moving bodies as they are now (robots and bodies are not
  // added later). The first robot's channels carry no prefix, the others' their robot's name.
  explicit TStateTable(const TTestWorld& world);

  // "time" first, then the world's channels (WorldColumnNames).
  const std::vector<std::string>& Names() const { return FNames; }
  // The names joined by commas, without the end of line.
  std::string CsvHeader() const;
  // The value of every channel of the world as it is now, in the order of Names; time is given by
  // the caller (seconds of real time). Positions in world units, yaw and tilt in degrees. Every
  // robot must be built.
  std::vector<double> Values(double time) const;
  // A CSV row of the values, without the end of line: five decimals each.
  std::string CsvRow(double time) const;
  // What robot sees of the values: the time, its own channels under the first robot's names and
  // every moving body's.
  std::vector<std::pair<std::string, double>> RobotFields(size_t robot, const std::vector<double>& values) const;

 private:
  const TTestWorld& FWorld;
  std::vector<std::string> FNames;
};

// The number of channels a robot has (chassis_x ... wheel1_z).
inline constexpr size_t kRobotChannels = 11;
