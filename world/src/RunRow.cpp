/*
 * Turns the current state of a test world into one row of a run, as numbers or as CSV text.
 * RunCsvValues reads the poses of chassis, wheels and ball from Newton, and RunCsvRow formats that
 * array. The names in RunCsvHeader have to stay in the order in which RunCsvValues fills its
 * array.
 */
#include "world/RunRow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>

#include "base/Errors.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/TestWorld.h"

namespace {

glm::mat4 Pose(const NewtonBody* body) {
  glm::mat4 m;
  NewtonBodyGetMatrix(body, &m[0][0]);
  return m;
}

glm::vec3 Position(const NewtonBody* body) { return glm::vec3(Pose(body)[3]); }

}  // namespace

const std::string& RunCsvHeader() {
  static const std::string header =
      "time,chassis_x,chassis_y,chassis_z,chassis_yaw,chassis_tilt,wheel0_x,wheel0_y,wheel0_z,"
      "wheel1_x,wheel1_y,wheel1_z,ball_x,ball_y,ball_z";
  return header;
}

// Yaw: the heading of the chassis's X axis about the world's Y axis; tilt: the angle between the
// chassis's Y axis and the world's.
std::array<double, kRunCsvFields> RunCsvValues(double time, const TTestWorld& world) {
  VX_ASSERT_MSG(world.RobotReady(), "A row of a run needs the built robot");
  const TKVXFreeFormRobot& robot = *world.Robot();
  const glm::mat4 chassis = Pose(robot.ChassisBody());
  std::array<double, kRunCsvFields> values{};
  size_t at = 0;
  values[at++] = time;
  const auto add = [&](const glm::vec3& p) {
    for (int i = 0; i < 3; ++i) values[at++] = p[i];
  };
  add(Position(robot.ChassisBody()));
  // chassis[0] is the chassis's X axis in world space. A quarter turn about Y takes it to (0, 0,
  // -1), so atan2(1, 0) gives 90 degrees.
  values[at++] = std::atan2(-chassis[0][2], chassis[0][0]) * 180 / M_PI;
  // Rounding can push the cosine just outside -1..1, where acos gives NaN. A y of 0.5 gives 60
  // degrees.
  values[at++] = std::acos(std::clamp(double(glm::normalize(glm::vec3(chassis[1])).y), -1.0, 1.0)) * 180 / M_PI;
  add(Position(robot.Wheels()[0].Body));
  add(Position(robot.Wheels()[1].Body));
  add(Position(world.BallBody()));
  return values;
}

std::string RunCsvRow(double time, const TTestWorld& world) {
  std::string row;
  char text[32];
  for (const double value : RunCsvValues(time, world)) {
    std::snprintf(text, sizeof text, ",%.5f", value);
    row += text;
  }
  // Drops the comma written before the first value.
  return row.substr(1);
}
