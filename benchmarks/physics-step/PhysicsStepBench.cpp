// Cost of one 0.01 s step of the bench's world (the built-in one: ground, pillar, ball, test robot
// turning on the spot), through our engine interface and written directly against Bullet, in the
// same run; or of a world file's world against the built-in one.
//   physics-step-bench [--steps N] [--mesh FILE] [--world FILE]   (from build/bin, where robot3.3ds lies)
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DirectBulletWorld.h"
#include "StepTiming.h"
#include "cli/CommandLine.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLFreeForm.h"
#include "world/Bench.h"

namespace {

using vorlix::bench::Median;
using vorlix::bench::TimeSteps;
constexpr float kStep = 0.01f;
constexpr int kStepsPerCommand = 9;  // a frame of 1/60 s of real time is nine steps
constexpr int kRounds = 5;

TWorldRequest Request(const std::string& world, const std::string& hull) {
  TWorldRequest request;
  request.worldPath = world;
  request.meshPath = hull;
  return request;
}

// One step of a bench's world with its first robot turning in place, as a frame drives it.
std::function<void(int)> TurningStep(TBench& bench) {
  TTestWorld& world = *bench.world;
  return [&world](int i) {
    if (i % kStepsPerCommand == 0) world.Robot()->SetMotorSpeeds(MakeMotorSpeeds(1, -1));
    NewtonUpdate(world.World(), kStep);
  };
}

// Rounds of each in turn, so that both see the same state of the machine; the medians.
std::pair<double, double> Alternate(int steps, const std::function<void(int)>& a, const std::function<void(int)>& b,
                                    size_t& measured) {
  std::vector<double> timesA, timesB;
  for (int round = 0; round < kRounds; ++round) {
    TimeSteps(steps / kRounds, timesA, a);
    TimeSteps(steps / kRounds, timesB, b);
  }
  measured = timesA.size();
  return {Median(timesA), Median(timesB)};
}

int AgainstBullet(int steps, const std::string& hull) {
  TBench contract(LoadRequestedWorld(Request("", hull)));
  TGLFreeForm mesh;
  mesh.LoadFromFile(hull);
  TDirectBulletWorld direct(vorlix::bench::StockShapes(contract.model), mesh.MeshObjects()[0].Vertices());
  size_t measured = 0;
  const auto [a, b] = Alternate(
      steps, TurningStep(contract),
      [&](int i) {
        if (i % kStepsPerCommand == 0) direct.SetWheelSpeeds(5, -5);
        direct.Step(kStep);
      },
      measured);
  std::printf("steps measured: %zu each\n", measured);
  std::printf("engine interface: %.2f us per 0.01 s step (median)\n", a);
  std::printf("direct Bullet:    %.2f us per 0.01 s step (median)\n", b);
  std::printf("ratio: %.3f\n", a / b);
  return 0;
}

int AgainstBuiltIn(int steps, const std::string& hull, const std::string& worldPath) {
  TBench world(LoadRequestedWorld(Request(worldPath, hull)));
  TBench builtIn(LoadRequestedWorld(Request("", hull)));
  // Bodies at rest go to sleep within a few seconds; the cost to watch is the world's as it stands.
  for (int i = 0; i < 500; ++i) NewtonUpdate(world.world->World(), kStep);
  size_t measured = 0;
  const auto [a, b] = Alternate(steps, TurningStep(world), TurningStep(builtIn), measured);
  std::printf("steps measured: %zu each\n", measured);
  std::printf("%s: %.2f us per 0.01 s step (median; %d bodies)\n", worldPath.c_str(), a,
              NewtonWorldGetBodyCount(world.world->World()));
  std::printf("built-in world: %.2f us per 0.01 s step (median; %d bodies)\n", b,
              NewtonWorldGetBodyCount(builtIn.world->World()));
  std::printf("ratio: %.3f\n", a / b);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "The cost of one 0.01 s step of the bench's world with its robot turning in place, through the engine "
      "interface and directly on Bullet; with --world, of a world file's world against the built-in one.",
      "physics-step-bench");
  vorlix::cli::SetUp(app);
  int steps = 5000;
  std::string hull = "robot3.3ds";
  app.add_option("--steps", steps, "Steps to time on each side")
      ->check(CLI::Range(100, 100000000).description(""))
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--mesh", hull, "The stock robot's hull mesh")->type_name("FILE")->capture_default_str();
  std::string world;
  app.add_option("--world", world, "A world file to time against the built-in world")->type_name("FILE");
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  try {
    return world.empty() ? AgainstBullet(steps, hull) : AgainstBuiltIn(steps, hull, world);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "physics-step-bench: %s\n", e.what());
    return vorlix::cli::kFailed;
  }
}
