// The bench's world as the window runs it: frames with keys, "Reset world", a missing hull file.
#include "WorldFixture.h"
#include "scene/GLObjects.h"

using namespace vxtest;

namespace {

TKeyDownTable Keys(const std::string& letters) {
  TKeyDownTable keys{};
  for (char c : letters) keys[size_t(c)] = true;
  return keys;
}

void Frames(TTestWorld& world, const std::string& keys, int frames, double deltaTime = 1.0 / 60) {
  for (int i = 0; i < frames; ++i) world.Progress(deltaTime, Keys(keys));
}

TEST(TestWorld, HoldingSDrivesTowardMinusXAndReleasingItStops) {
  TWorldBench bench;
  Frames(bench.world, "", 30);
  const glm::vec3 start = Position(bench.Chassis());
  Frames(bench.world, "S", 60);  // 5 s of simulated time at up to 25: well inside the ground's 250
  EXPECT_EQ(bench.world.LeftSpeed(), 1.0f);
  EXPECT_EQ(bench.world.RightSpeed(), 1.0f);
  EXPECT_LT(Position(bench.Chassis()).x, start.x - 5);
  Frames(bench.world, "", 120);
  EXPECT_EQ(bench.Robot().WheelSpeeds(), (std::array<float, 2>{0, 0}));
  EXPECT_LT(glm::length(Velocity(bench.Chassis())), 0.05f);
}

TEST(TestWorld, ResetWorldPutsRobotAndBallBack) {
  TWorldBench bench;
  Frames(bench.world, "Q", 120);  // pivot away
  const float push[3] = {5, 0, 0};
  NewtonBodySetVelocity(bench.Ball(), push);  // roll the ball off
  Frames(bench.world, "", 30);
  ASSERT_GT(glm::length(Position(bench.Ball()) - glm::vec3(40, 10, 0)), 1);
  const glm::vec3 ballVelocity = Velocity(bench.Ball());
  bench.world.ResetWorld();
  EXPECT_LT(glm::length(Position(bench.Ball()) - glm::vec3(40, 10, 0)), 1e-4f);
  EXPECT_LT(glm::length(Velocity(bench.Ball()) - ballVelocity), 1e-4f);  // velocities stay
  const glm::mat4 chassis = Pose(bench.Chassis());
  EXPECT_LT(glm::length(glm::vec3(chassis[3])), 1e-4f);
  EXPECT_LT(glm::length(glm::vec3(chassis[0]) - glm::vec3(1, 0, 0)), 1e-4f);
}

// The ball starts resting on the pillar's top face, centred on its axis, and stays there, also once
// "Reset world" has put it back.
TEST(TestWorld, TheBallStaysOnThePillarWhileTheRobotIdles) {
  TWorldBench bench;
  const glm::vec3 start = Position(bench.Ball());
  ASSERT_LT(glm::length(start - glm::vec3(40, 10, 0)), 1e-4f);
  for (int frame = 1; frame <= 120; ++frame) {  // 10 s of simulated time
    Frames(bench.world, "", 1);
    ASSERT_LT(glm::length(Position(bench.Ball()) - start), 0.05f) << "frame " << frame;
  }
  bench.world.ResetWorld();
  Frames(bench.world, "", 24);
  EXPECT_LT(glm::length(Position(bench.Ball()) - start), 0.05f);
}

TEST(TestWorld, WithoutItsHullFileTheRobotStaysUnbuiltAndTheRestRuns) {
  const TWorldModel model = BuiltInWorldModel();
  TTestWorld world;
  world.CreateWorldBodies(model);
  const std::string missing = (std::filesystem::temp_directory_path() / "vorlix-no-such-dir" / "robot3.3ds").string();
  try {
    world.CreateRobot(model.scene->Scene(), missing);
    FAIL();
  } catch (const vorlix::Exception& e) {
    EXPECT_EQ(std::string(e.what()), "File not found(" + missing + ")");
  }
  EXPECT_FALSE(world.RobotReady());
  const float push[3] = {5, 0, 0};
  NewtonBodySetVelocity(world.MovingBodies().at(0).body, push);
  Frames(world, "SQ", 30);
  EXPECT_GT(glm::length(Position(world.MovingBodies().at(0).body) - glm::vec3(40, 10, 0)), 1);
  world.ResetWorld();
  EXPECT_LT(glm::length(Position(world.MovingBodies().at(0).body) - glm::vec3(40, 10, 0)), 1e-4f);
  Frames(world, "", 1);  // the ball's scene object follows its body
  EXPECT_EQ(model.scene->FindObject("GLSphere1")->Matrix(), Pose(world.MovingBodies().at(0).body));
}

// A body whose state turns non-finite stops the frame with an error naming the body and the time.
// (The robot's bodies share one articulation, where a NaN reaches the chassis within the step.)
TEST(TestWorld, ABodyWhoseStateIsNotFiniteIsAnErrorNamingIt) {
  struct TCase {
    const char* kind;
    NewtonBody* (*body)(TWorldBench&);
  };
  for (const TCase& c : {TCase{"ball", [](TWorldBench& b) { return b.Ball(); }},
                         TCase{"chassis", [](TWorldBench& b) { return b.Chassis(); }}}) {
    SCOPED_TRACE(c.kind);
    TWorldBench bench;
    Frames(bench.world, "", 3);
    EXPECT_NEAR(bench.world.SimulatedTime(), 0.25, 1e-6);
    const float nan[3] = {std::nanf(""), 0, 0};
    NewtonBodySetVelocity(c.body(bench), nan);
    try {
      Frames(bench.world, "", 1);
      ADD_FAILURE() << "no error";
    } catch (const vorlix::Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("The ") + c.kind + "'s state is not finite at 0.33 s of simulated time");
    }
  }
}

}  // namespace
