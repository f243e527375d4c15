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

void Append(std::string& row, double value) {
  char text[32];
  std::snprintf(text, sizeof text, ",%.5f", value);
  row += text;
}

void AppendPosition(std::string& row, const NewtonBody* body) {
  const glm::vec4 p = Pose(body)[3];
  for (int i = 0; i < 3; ++i) Append(row, p[i]);
}

}  // namespace

const std::string& RunCsvHeader() {
  static const std::string header =
      "time,chassis_x,chassis_y,chassis_z,chassis_yaw,chassis_tilt,wheel0_x,wheel0_y,wheel0_z,"
      "wheel1_x,wheel1_y,wheel1_z,ball_x,ball_y,ball_z";
  return header;
}

// Yaw: the heading of the chassis's X axis about the world's Y axis; tilt: the angle between the
// chassis's Y axis and the world's.
std::string RunCsvRow(double time, const TTestWorld& world) {
  VX_ASSERT_MSG(world.RobotReady(), "A row of a run needs the built robot");
  const TKVXFreeFormRobot& robot = *world.Robot();
  const glm::mat4 chassis = Pose(robot.ChassisBody());
  std::string row;
  Append(row, time);
  AppendPosition(row, robot.ChassisBody());
  Append(row, std::atan2(-chassis[0][2], chassis[0][0]) * 180 / M_PI);
  Append(row, std::acos(std::clamp(double(glm::normalize(glm::vec3(chassis[1])).y), -1.0, 1.0)) * 180 / M_PI);
  AppendPosition(row, robot.Wheels()[0].Body);
  AppendPosition(row, robot.Wheels()[1].Body);
  AppendPosition(row, world.BallBody());
  return row.substr(1);
}
