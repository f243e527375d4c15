#pragma once
// The bench's world with its test robot, built from the hull generator's mesh in a temporary file,
// and driven as the window drives it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "tools/RobotHull.h"
#include "world/PhysicsClock.h"
#include "world/TestWorld.h"
#include "world/WorldModel.h"

namespace vxtest {

// robot3.3ds as the generator makes it, in a temporary folder that goes with the object.
class THullFile {
 public:
  THullFile() {
    static int counter = 0;  // one folder per object in this process
    FDir = std::filesystem::temp_directory_path() /
           ("vorlix-world-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(FDir);
    const auto bytes = MakeRobotHull3DS();
    std::ofstream(Path(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ~THullFile() { std::filesystem::remove_all(FDir); }
  std::string Path() const { return (FDir / "robot3.3ds").string(); }

 private:
  std::filesystem::path FDir;
};

inline glm::mat4 Pose(const NewtonBody* body) {
  glm::mat4 m;
  NewtonBodyGetMatrix(body, &m[0][0]);
  return m;
}
inline glm::vec3 Position(const NewtonBody* body) { return glm::vec3(Pose(body)[3]); }
inline glm::vec3 Velocity(const NewtonBody* body) {
  glm::vec3 v;
  NewtonBodyGetVelocity(body, &v.x);
  return v;
}
// Heading of the chassis X axis about +Y, and tilt of its Y axis from +Y, in degrees.
inline double YawDegrees(const NewtonBody* body) {
  const glm::mat4 m = Pose(body);
  return std::atan2(-m[0][2], m[0][0]) * 180 / M_PI;
}
inline double TiltDegrees(const NewtonBody* body) {
  return std::acos(std::clamp(double(glm::normalize(glm::vec3(Pose(body)[1])).y), -1.0, 1.0)) * 180 / M_PI;
}

// The built-in world (its ground, pillar and ball) with the stock robot.
struct TWorldBench {
  THullFile hull;
  TWorldModel model = BuiltInWorldModel();
  TTestWorld world;
  TWorldBench() {
    world.CreateWorldBodies(model);
    world.CreateRobot(model.scene->Scene(), hull.Path());
  }
  // The built-in world's one moving body.
  NewtonBody* Ball() { return world.MovingBodies().at(0).body; }
  TKVXFreeFormRobot& Robot() { return *world.Robot(); }
  NewtonBody* Chassis() { return Robot().ChassisBody(); }
  NewtonBody* Wheel(int i) { return Robot().Wheels()[size_t(i)].Body; }
  NewtonBody* Caster(int i) { return Robot().Casters()[size_t(i)]->Body(); }

  // Frames of 1/60 s of real time holding the given wheel commands (each frame: commands, then
  // 5/60 s of simulated time). Calls check(frame) after each frame.
  template <class Check>
  void Drive(float left, float right, double seconds, Check check) {
    const int frames = int(std::lround(seconds * 60 / 5));  // seconds of simulated time
    for (int f = 0; f < frames; ++f) {
      Robot().SetMotorSpeeds(MakeMotorSpeeds(left, right));
      for (float step : PhysicsSteps(1.0 / 60)) NewtonUpdate(world.World(), step);
      check(f);
    }
  }
  void Drive(float left, float right, double seconds) {
    Drive(left, right, seconds, [](int) {});
  }
};

}  // namespace vxtest
