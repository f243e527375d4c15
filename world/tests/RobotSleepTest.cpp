// A braked robot at rest falls asleep, and whatever wakes it (a command, a body running into it)
// finds it as a robot that never slept would be.
#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "WorldFixture.h"

using namespace vxtest;

namespace {

struct TSleepCase {
  const char* name;
  // What happens to the robot after it came to rest, in frames of the bench.
  std::function<void(TWorldBench&, const std::function<void(int)>&)> disturb;
};

struct TTrace {
  bool asleepAtRest = false;
  std::vector<glm::vec3> chassis, wheels;  // each frame of the disturbance
  std::vector<double> yaw;
};

TTrace RunCase(const TSleepCase& c, bool maySleep) {
  TWorldBench bench;
  for (int i = 0; i < 2; ++i) NewtonBodySetAutoFreeze(bench.Wheel(i), maySleep ? 1 : 0);
  bench.Drive(0, 0, 5);
  TTrace trace;
  trace.asleepAtRest = NewtonBodyGetSleepingState(bench.Chassis()) && NewtonBodyGetSleepingState(bench.Wheel(0)) &&
                       NewtonBodyGetSleepingState(bench.Caster(0));
  c.disturb(bench, [&](int) {
    trace.chassis.push_back(Position(bench.Chassis()));
    trace.wheels.push_back(Position(bench.Wheel(0)));
    trace.yaw.push_back(YawDegrees(bench.Chassis()));
  });
  return trace;
}

const TSleepCase kCases[] = {
    {"BallRollsIntoItsBack",
     [](TWorldBench& bench, const std::function<void(int)>& frame) {
       // From behind (+X), rolling on the ground: it shoves the robot by about 0.02 and rides up its back.
       const glm::mat4 start = glm::translate(glm::mat4(1), glm::vec3(30, 8, 2));
       NewtonBodySetMatrix(bench.Ball(), &start[0][0]);
       const glm::vec3 towards(-40, 0, 0);
       NewtonBodySetVelocity(bench.Ball(), &towards.x);
       bench.Drive(0, 0, 4, frame);
     }},
    {"DrivesAhead", [](TWorldBench& bench, const std::function<void(int)>& frame) { bench.Drive(1, 1, 3, frame); }},
    {"TurnsInPlaceThenBrakes",
     [](TWorldBench& bench, const std::function<void(int)>& frame) {
       bench.Drive(1, -1, 1, frame);
       bench.Drive(0, 0, 2, frame);
     }},
};

class RobotSleep : public ::testing::TestWithParam<TSleepCase> {};

TEST_P(RobotSleep, WokenItMovesAsIfItHadNeverSlept) {
  const TTrace slept = RunCase(GetParam(), true);
  const TTrace awake = RunCase(GetParam(), false);
  EXPECT_TRUE(slept.asleepAtRest);
  EXPECT_FALSE(awake.asleepAtRest);
  ASSERT_EQ(slept.chassis.size(), awake.chassis.size());
  ASSERT_FALSE(slept.chassis.empty());
  // It was moved: at rest it stays within 1e-7.
  float moved = 0;
  for (const glm::vec3& p : slept.chassis) moved = std::max(moved, glm::length(p - slept.chassis.front()));
  EXPECT_GT(moved, 0.005f);
  float worstPosition = 0;
  double worstYaw = 0;
  for (size_t f = 0; f < slept.chassis.size(); ++f) {
    worstPosition = std::max({worstPosition, glm::length(slept.chassis[f] - awake.chassis[f]),
                              glm::length(slept.wheels[f] - awake.wheels[f])});
    worstYaw = std::max(worstYaw, std::fabs(slept.yaw[f] - awake.yaw[f]));
  }
  RecordProperty("worst_position_difference", std::to_string(worstPosition));
  RecordProperty("worst_yaw_difference", std::to_string(worstYaw));
  EXPECT_LT(worstPosition, 1e-3f);
  EXPECT_LT(worstYaw, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Cases, RobotSleep, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RobotSleepCost, ASleepingRobotStaysPutUntilACommandComes) {
  TWorldBench bench;
  bench.Drive(0, 0, 5);
  ASSERT_EQ(NewtonBodyGetSleepingState(bench.Chassis()), 1);
  const glm::mat4 rest = Pose(bench.Chassis());
  bench.Drive(0, 0, 30);  // the window gives the braked wheels their zero spin at every frame
  EXPECT_EQ(NewtonBodyGetSleepingState(bench.Chassis()), 1);
  EXPECT_EQ(Pose(bench.Chassis()), rest);
  bench.Drive(1, 0, 1.0 / 12);  // one frame of a command
  EXPECT_EQ(NewtonBodyGetSleepingState(bench.Chassis()), 0);
  EXPECT_NE(Pose(bench.Chassis()), rest);
}

}  // namespace
