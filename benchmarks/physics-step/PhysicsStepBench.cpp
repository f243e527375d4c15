// Cost of one 0.01 s step of the bench's world (ground, pillar, ball, test robot turning on the
// spot), through our engine interface and written directly against Bullet, in the same run.
//   physics-step-bench [--steps N] [--mesh FILE] [--scene FILE]   (from build/bin, where robot3.3ds lies)
#include <cstdio>
#include <string>
#include <vector>

#include "DirectBulletWorld.h"
#include "StepTiming.h"
#include "cli/CommandLine.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLFreeForm.h"
#include "world/SceneDescription.h"
#include "world/TestWorld.h"

namespace {

using vorlix::bench::Median;
using vorlix::bench::TimeSteps;
constexpr float kStep = 0.01f;
constexpr int kStepsPerCommand = 9;  // a frame of 1/60 s of real time is nine steps

int Bench(int steps, const std::string& hull, const std::string& scenePath) {
  const auto stored = scenePath.empty() ? LoadStoredScene() : LoadSceneDescription(scenePath);
  const TBenchObjects bodies = BenchObjects(*stored);
  TTestWorld contract;
  contract.CreateWorldBodies(bodies.ground, bodies.pillar, bodies.ball);
  contract.CreateRobot(stored->Scene(), hull);
  TKVXFreeFormRobot& robot = *contract.Robot();

  TGLFreeForm mesh;
  mesh.LoadFromFile(hull);
  TDirectBulletWorld direct(bodies, mesh.MeshObjects()[0].Vertices());

  // Rounds of each in turn, so that both see the same state of the machine.
  std::vector<double> viaContract, viaBullet;
  for (int round = 0; round < 5; ++round) {
    TimeSteps(steps / 5, viaContract, [&](int i) {
      if (i % kStepsPerCommand == 0) robot.SetMotorSpeeds(MakeMotorSpeeds(1, -1));
      NewtonUpdate(contract.World(), kStep);
    });
    TimeSteps(steps / 5, viaBullet, [&](int i) {
      if (i % kStepsPerCommand == 0) direct.SetWheelSpeeds(5, -5);
      direct.Step(kStep);
    });
  }
  const double a = Median(viaContract), b = Median(viaBullet);
  std::printf("steps measured: %zu each\n", viaContract.size());
  std::printf("engine interface: %.2f us per 0.01 s step (median)\n", a);
  std::printf("direct Bullet:    %.2f us per 0.01 s step (median)\n", b);
  std::printf("ratio: %.3f\n", a / b);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "The cost of one 0.01 s step of the bench's world with its robot, through the engine interface and "
      "directly on Bullet.",
      "physics-step-bench");
  vorlix::cli::SetUp(app);
  int steps = 5000;
  std::string hull = "robot3.3ds";
  app.add_option("--steps", steps, "Steps to time on each side")
      ->check(CLI::Range(100, 100000000).description(""))
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--mesh", hull, "The robot's hull mesh")->type_name("FILE")->capture_default_str();
  std::string scene;
  app.add_option("--scene", scene, "A scene description to run in (default: the stored scene)")->type_name("FILE");
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  try {
    return Bench(steps, hull, scene);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "physics-step-bench: %s\n", e.what());
    return vorlix::cli::kFailed;
  }
}
