/*
 * Lays out the world's state as one row: the time, a block of numbers for each robot, then each
 * moving body's position. The constructor fixes the column names from the robots and bodies
 * present, and Values collects the numbers in the same order. Since names and values are matched
 * by position alone, create the table after the world is filled, and change both orders together.
 */
#include "world/StateTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>

#include "base/Errors.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/TestWorld.h"
#include "world/WorldModel.h"

namespace {

glm::mat4 Pose(const NewtonBody* body) {
  glm::mat4 m;
  // Newton fills 16 floats that glm reads column by column, so column 3 is the position.
  NewtonBodyGetMatrix(body, &m[0][0]);
  return m;
}

glm::vec3 Position(const NewtonBody* body) { return glm::vec3(Pose(body)[3]); }

void Add(std::vector<double>& values, const glm::vec3& p) {
  for (int i = 0; i < 3; ++i) values.push_back(p[i]);
}

// Yaw: the heading of the chassis's X axis about the world's Y axis; tilt: the angle between the
// chassis's Y axis and the world's.
void AddRobot(std::vector<double>& values, const TKVXFreeFormRobot& robot) {
  const glm::mat4 chassis = Pose(robot.ChassisBody());
  Add(values, glm::vec3(chassis[3]));
  // A turn of 90 degrees about Y takes the X axis to (0, 0, -1), and atan2(1, 0) gives +90.
  values.push_back(std::atan2(-chassis[0][2], chassis[0][0]) * 180 / M_PI);
  // Rounding can push the normalised y just past 1, where acos would return NaN; hence the clamp.
  values.push_back(std::acos(std::clamp(double(glm::normalize(glm::vec3(chassis[1])).y), -1.0, 1.0)) * 180 / M_PI);
  // With the wheels a robot adds 11 numbers; RobotFields steps by kRobotChannels, so the two must
  // agree.
  Add(values, Position(robot.Wheels()[0].Body));
  Add(values, Position(robot.Wheels()[1].Body));
}

}  // namespace

TStateTable::TStateTable(const TTestWorld& world) : FWorld(world) {
  std::vector<std::string> robots, logs;
  for (size_t i = 0; i < world.Robots().size(); ++i) robots.push_back(i == 0 ? std::string() : world.Robots()[i].name);
  for (const TMovingBody& body : world.MovingBodies()) logs.push_back(body.log);
  FNames = {"time"};
  const std::vector<std::string> columns = WorldColumnNames(robots, logs);
  FNames.insert(FNames.end(), columns.begin(), columns.end());
}

std::string TStateTable::CsvHeader() const {
  std::string header;
  for (const std::string& name : FNames) header += (header.empty() ? "" : ",") + name;
  return header;
}

std::vector<double> TStateTable::Values(double time) const {
  std::vector<double> values;
  values.reserve(FNames.size());
  values.push_back(time);
  for (const TWorldRobot& robot : FWorld.Robots()) {
    // AddRobot reads the chassis and both wheels, which an unbuilt robot cannot supply.
    VX_ASSERT_MSG(robot.Ready(), "A row of a run needs every robot built");
    AddRobot(values, *robot.robot);
  }
  for (const TMovingBody& body : FWorld.MovingBodies()) Add(values, Position(body.body));
  return values;
}

std::string TStateTable::CsvRow(double time) const {
  std::string row;
  char text[32];
  for (const double value : Values(time)) {
    std::snprintf(text, sizeof text, ",%.5f", value);
    row += text;
  }
  // Each cell starts with a comma, so the first is dropped; the time ensures the row is never
  // empty.
  return row.substr(1);
}

std::vector<std::pair<std::string, double>> TStateTable::RobotFields(size_t robot,
                                                                     const std::vector<double>& values) const {
  std::vector<std::pair<std::string, double>> fields;
  fields.emplace_back(FNames[0], values[0]);
  // Skips the time and the earlier robots' blocks: with 11 channels, robot 1 starts at 12.
  const size_t own = 1 + robot * kRobotChannels;
  // The names come from the first robot's block whichever robot is asked for, so all robots yield
  // the same field names.
  for (size_t i = 0; i < kRobotChannels; ++i) fields.emplace_back(FNames[1 + i], values[own + i]);
  // The moving bodies follow the last robot's block and are shared by every robot's fields.
  for (size_t i = 1 + FWorld.Robots().size() * kRobotChannels; i < FNames.size(); ++i)
    fields.emplace_back(FNames[i], values[i]);
  return fields;
}
