#pragma once
// A run's CSV as columns of numbers, and the tracks found in them by name: each robot (the first
// one's columns unprefixed, chassis_x ... wheel1_z; each further one's under its name, NAME_chassis_x
// ...) and each moving body (a triple LOG_x, LOG_y, LOG_z that is not a robot's). The table keeps
// time and the columns the top view and the charts draw, nothing more, so that hours of frames
// take as little memory as they can: a robot's heights (its _y columns) are not read.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The table's columns of a robot's track, by index into the table.
struct TRunRobot {
  std::string name;  // the columns' prefix: "" for the first robot, NAME for NAME_chassis_x ...
  std::size_t chassisX = 0, chassisZ = 0, yaw = 0, tilt = 0;  // yaw and tilt in degrees
  std::size_t wheel0X = 0, wheel0Z = 0, wheel1X = 0, wheel1Z = 0;
};

// The table's columns of a moving body's track.
struct TRunBody {
  std::string name;  // the columns' prefix, the body's log name: LOG for LOG_x, LOG_y, LOG_z
  std::size_t x = 0, z = 0;
};

class TRunTable {
 public:
  // The columns of a robot that are read, in the order the CSV gives them, without the robot's
  // prefix: a further robot is one that has them all.
  static constexpr std::string_view kRobotColumns[] = {"chassis_x", "chassis_z", "chassis_yaw", "chassis_tilt",
                                                       "wheel0_x",  "wheel0_z",  "wheel1_x",    "wheel1_z"};

  // Finds the tracks in the names of a header. Throws vorlix::EParseError "line 1: no column
  // \"NAME\"" when time or one of the first robot's columns is missing. A name that comes twice
  // counts where it comes first.
  explicit TRunTable(const std::vector<std::string>& header);

  // The header's index of each column the table keeps, in the table's order: time first.
  const std::vector<std::size_t>& HeaderColumns() const { return FHeaderColumns; }
  std::size_t Columns() const { return FColumns.size(); }
  std::size_t Rows() const { return FColumns.front().size(); }
  const std::string& Name(std::size_t column) const { return FNames[column]; }
  const std::vector<double>& Column(std::size_t column) const { return FColumns[column]; }
  // The column of that name; null when the table does not keep one.
  const std::vector<double>* Find(std::string_view name) const;
  // Seconds of real time, as in the CSV: the first column.
  const std::vector<double>& Time() const { return FColumns.front(); }
  // The robots, the first (unprefixed) one first and the others in the order of their chassis_x
  // columns; the moving bodies in the order of their _x columns (the scene's order).
  const std::vector<TRunRobot>& Robots() const { return FRobots; }
  const std::vector<TRunBody>& Bodies() const { return FBodies; }

  // Room for rows, so that the columns are not copied as they grow.
  void Reserve(std::size_t rows);
  // Appends a row: one value per kept column, in the order of HeaderColumns().
  void Append(std::span<const double> values);

 private:
  // The table's index of a column of the header, which it keeps from now on.
  std::size_t Keep(const std::vector<std::string>& header, std::size_t headerColumn);

  std::vector<std::string> FNames;
  std::vector<std::size_t> FHeaderColumns;
  std::vector<std::vector<double>> FColumns;
  std::vector<TRunRobot> FRobots;
  std::vector<TRunBody> FBodies;
};
