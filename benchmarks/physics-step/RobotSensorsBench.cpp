// What the robot's sensors add to a step: a world's 0.01 s step with its first robot turning in
// place, bare and with a 360-beam lidar at 10 Hz and eight range finders at 50 Hz sampled after
// every step, side by side in one run; and the rays per second of the lidar's scans alone.
//   robot-sensors-bench [--steps N] [--mesh FILE] [--world FILE] [--range R] [--noise S]   (from build/bin)
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "StepTiming.h"
#include "cli/CommandLine.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/Bench.h"
#include "world/RobotSensors.h"

namespace {

using vorlix::bench::Median;
using vorlix::bench::TimeSteps;
constexpr float kStep = 0.01f;
constexpr int kRounds = 5;
constexpr int kBeams = 360;

// The beams' reach and the white noise of every sensor.
struct TSensorSettings {
  double maxRange = 400;
  double stdDev = 0.01;
};

// On top of the stock hull (its top at y = 11), a full turn; by default far enough to reach a sample
// world's walls.
TSensorDescription Lidar(double period, const TSensorSettings& settings) {
  TSensorDescription d;
  d.name = "lidar";
  d.type = TSensorType::kLidar;
  d.position = {-4, 12, 0};
  d.beams = kBeams;
  d.fieldOfView = 360;
  d.maxRange = settings.maxRange;
  d.period = period;
  d.noise = {settings.stdDev, 0, 0};
  return d;
}

// Eight range finders around the hull, 45 degrees apart, at 50 Hz.
std::vector<TSensorDescription> RangeRing(const TSensorSettings& settings) {
  std::vector<TSensorDescription> ring;
  for (int i = 0; i < 8; ++i) {
    TSensorDescription d;
    d.name = "range" + std::to_string(i);
    const double a = i * std::numbers::pi / 4;
    d.direction = {float(-std::cos(a)), 0, float(std::sin(a))};
    d.position = glm::vec3(-4, 7, 0) + 10.0f * d.direction;
    d.period = 0.02;
    d.maxRange = settings.maxRange;
    d.noise = {settings.stdDev, 0, 0};
    ring.push_back(d);
  }
  return ring;
}

TWorldModel Model(const std::string& world, const std::string& hull) {
  TWorldRequest request;
  request.worldPath = world;
  request.meshPath = hull;
  return LoadRequestedWorld(request);
}

void Settle(TTestWorld& world) {
  for (int i = 0; i < 500; ++i) NewtonUpdate(world.World(), kStep);
}

int Run(int steps, const std::string& hull, const std::string& worldPath, const TSensorSettings& settings) {
  TBench bareWorld(Model(worldPath, hull)), sensedWorld(Model(worldPath, hull));
  Settle(*bareWorld.world);
  Settle(*sensedWorld.world);
  std::vector<TSensorDescription> sensors = RangeRing(settings);
  sensors.push_back(Lidar(0.1, settings));
  TRobotSensors robotSensors(sensedWorld.world->World(), *sensedWorld.world->Robot(), "robot", sensors, 0);
  std::int64_t step = 0;
  robotSensors.AfterStep(step);
  auto turning = [](TTestWorld& world, int i) {
    if (i % 9 == 0) world.Robot()->SetMotorSpeeds(MakeMotorSpeeds(1, -1));
    NewtonUpdate(world.World(), kStep);
  };
  std::vector<double> bareTimes, sensedTimes;
  for (int round = 0; round < kRounds; ++round) {
    TimeSteps(steps / kRounds, bareTimes, [&](int i) { turning(*bareWorld.world, i); });
    TimeSteps(steps / kRounds, sensedTimes, [&](int i) {
      turning(*sensedWorld.world, i);
      robotSensors.AfterStep(++step);
    });
  }
  // Scans alone, one after every step: the lidar's rays per second.
  TRobotSensors scanner(sensedWorld.world->World(), *sensedWorld.world->Robot(), "robot",
                        {Lidar(kSensorStep, settings)}, 0);
  std::vector<double> scanTimes;
  TimeSteps(steps / 10, scanTimes, [&](int i) { scanner.AfterStep(i); });
  int returns = 0;
  for (double v : scanner.Reading(0).values) returns += std::isfinite(v);
  double scanSum = 0;
  for (double t : scanTimes) scanSum += t;

  // A shared machine's stray slow steps would swamp a plain mean: the sensors' steps repeat every
  // 10 (the lidar on one, the range finders on every other), so the mean over the cycle of each
  // step's median is what they cost on average.
  const double bare = Median(bareTimes);
  double sensed = 0;
  for (size_t phase = 0; phase < 10; ++phase) {
    std::vector<double> times;
    for (size_t i = phase; i < sensedTimes.size(); i += 10) times.push_back(sensedTimes[i]);
    sensed += Median(times) / 10;
  }
  std::printf("%s, steps measured: %zu each; beams of %g, noise %g\n", worldPath.c_str(), bareTimes.size(),
              settings.maxRange, settings.stdDev);
  std::printf("bare step:          %.2f us (median)\n", bare);
  std::printf("with sensors:       %.2f us (mean over the cycle of 10 steps of each step's median)\n", sensed);
  std::printf("sensors add:        %.2f us a step, %.1f%% (lidar 360 beams at 10 Hz, 8 ranges at 50 Hz)\n",
              sensed - bare, 100 * (sensed - bare) / bare);
  std::printf("lidar scan:         %.2f us median (%d of %d beams return)\n", Median(scanTimes), returns, kBeams);
  std::printf("lidar rays/s:       %.3g\n", kBeams * double(scanTimes.size()) / (scanSum * 1e-6));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "What a 360-beam lidar at 10 Hz and eight range finders at 50 Hz add to a world's step with its robot turning "
      "in place, and the lidar's rays per second.",
      "robot-sensors-bench");
  vorlix::cli::SetUp(app);
  int steps = 5000;
  std::string hull = "robot3.3ds";
  std::string world = "worlds/arena.json";
  app.add_option("--steps", steps, "Steps to time on each side")
      ->check(CLI::Range(100, 100000000).description(""))
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--mesh", hull, "The stock robot's hull mesh")->type_name("FILE")->capture_default_str();
  app.add_option("--world", world, "The world file to run in")->type_name("FILE")->capture_default_str();
  TSensorSettings settings;
  app.add_option("--range", settings.maxRange, "Every beam's reach")
      ->check(CLI::Range(1.0, kMostSensorRange).description(""))
      ->type_name("R")
      ->capture_default_str();
  app.add_option("--noise", settings.stdDev, "Every sensor's white noise (standard deviation)")
      ->check(CLI::Range(0.0, 1000.0).description(""))
      ->type_name("S")
      ->capture_default_str();
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  try {
    return Run(steps, hull, world, settings);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "robot-sensors-bench: %s\n", e.what());
    return vorlix::cli::kFailed;
  }
}
