#include "HeadlessRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/BenchScene.h"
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

void RunHeadless(const THeadlessRun& run, const std::vector<TDriveEvent>& events, std::ostream& csv) {
  auto bench = MakeBenchScene();
  TTestWorld world;
  world.CreateWorldBodies(*bench->ground, *bench->pillar, *bench->ball);
  world.CreateRobot(bench->scene, run.meshPath);
  TKVXFreeFormRobot& robot = *world.Robot();

  const double duration = run.duration >= 0 ? run.duration : (events.empty() ? 0 : events.back().time) + 1;
  const long frames = std::lround(duration / run.frame);
  csv << "time,chassis_x,chassis_y,chassis_z,chassis_yaw,chassis_tilt,wheel0_x,wheel0_y,wheel0_z,"
         "wheel1_x,wheel1_y,wheel1_z,ball_x,ball_y,ball_z\n";
  TKeyDownTable keys{};
  size_t next = 0;
  for (long frame = 1; frame <= frames; ++frame) {
    const double now = frame * run.frame;
    for (; next < events.size() && events[next].time <= now + 1e-9; ++next) {
      if (events[next].reset) {
        world.ResetWorld();
        continue;
      }
      keys.fill(false);
      for (char c : events[next].keys) keys[size_t(c)] = true;
    }
    world.Progress(run.frame, keys);

    const glm::mat4 chassis = Pose(robot.ChassisBody());
    std::string row;
    Append(row, now);
    AppendPosition(row, robot.ChassisBody());
    Append(row, std::atan2(-chassis[0][2], chassis[0][0]) * 180 / M_PI);
    Append(row, std::acos(std::clamp(double(glm::normalize(glm::vec3(chassis[1])).y), -1.0, 1.0)) * 180 / M_PI);
    AppendPosition(row, robot.Wheels()[0].Body);
    AppendPosition(row, robot.Wheels()[1].Body);
    AppendPosition(row, world.BallBody());
    csv << row.substr(1) << '\n';
  }
}
