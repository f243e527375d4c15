// The bench's robot on our engine and on MuJoCo, side by side: the cost of one 0.01 s step with the
// robot turning in place (the workload of physics-step-bench) against MuJoCo matched to our
// physics and against MuJoCo's cheapest set-up, and the driving figures of ours, matched MuJoCo's
// and the rigid-body reference's.
// A yardstick only: no test depends on it.
//   vorlix-mujoco-bench [--steps N] [--runs N] [--mesh FILE] [--no-figures] [--no-cost]
//   (from build/bin, where robot3.3ds lies)
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "DrivingFigures.h"
#include "MujocoDrivenRobot.h"
#include "MujocoRobotModel.h"
#include "StepTiming.h"
#include "VorlixDrivenRobot.h"
#include "cli/CommandLine.h"

namespace {

using vorlix::bench::Median;
constexpr double kStep = 0.01;
constexpr int kStepsPerCommand = 9;  // a frame of 1/60 s of real time is nine steps
constexpr int kRounds = 5;           // per run, each side's steps in this many turns

// The robot turning in place, a wheel command every frame's worth of steps.
void TimeSteps(TDrivenRobot& robot, int steps, std::vector<double>& micros) {
  vorlix::bench::TimeSteps(steps, micros, [&](int i) {
    if (i % kStepsPerCommand == 0) robot.Command(1, -1);
    robot.Step(kStep);
  });
}

void PrintStatics(const TMujocoBenchModel& model) {
  TMujocoDrivenRobot robot(model);
  for (int i = 0; i < 100; ++i) robot.Step(kStep);
  std::printf("MuJoCo at rest after 1 s, ground loads: tyres %.1f %.1f, casters %.1f %.1f %.1f (weight %.1f)\n",
              robot.GroundLoad(kMujocoWheel[0]), robot.GroundLoad(kMujocoWheel[1]), robot.GroundLoad("caster0"),
              robot.GroundLoad("caster1"), robot.GroundLoad("caster2"), model.chassisMass * 9.81);
}

void CompareCost(const std::string& hull, const TMujocoBenchModel& model, int steps, int runs) {
  TMujocoBenchModel cheapest = model;
  cheapest.cheapest = true;
  std::vector<double> ours, matched, cheap, toMatched, toCheapest;
  for (int run = 0; run < runs; ++run) {
    TVorlixDrivenRobot vorlix(hull);
    TMujocoDrivenRobot mujoco(model), mujocoCheapest(cheapest);
    std::vector<double> a, b, c;
    for (int round = 0; round < kRounds; ++round) {  // in turn, so that all see the same machine
      TimeSteps(vorlix, steps / kRounds, a);
      TimeSteps(mujoco, steps / kRounds, b);
      TimeSteps(mujocoCheapest, steps / kRounds, c);
    }
    ours.push_back(Median(a));
    matched.push_back(Median(b));
    cheap.push_back(Median(c));
    toMatched.push_back(ours.back() / matched.back());
    toCheapest.push_back(ours.back() / cheap.back());
    std::printf(
        "run %d: Vorlix %.2f us, MuJoCo matched %.2f us, cheapest %.2f us per 0.01 s step (medians of %zu), "
        "ratios %.3f and %.3f\n",
        run + 1, ours.back(), matched.back(), cheap.back(), a.size(), toMatched.back(), toCheapest.back());
  }
  // The ratio of each run, whose sides shared the machine's state, is the steadier figure on a
  // loaded machine than any cost.
  std::printf(
      "step cost, robot turning in place (medians of %d runs): Vorlix %.2f us, MuJoCo matched %.2f us (ratio %.3f), "
      "cheapest %.2f us (ratio %.3f)\n",
      runs, Median(ours), Median(matched), Median(toMatched), Median(cheap), Median(toCheapest));
}

// The rigid-body reference (one body on the plane, Coulomb friction circle, mu 2, rigid wheels):
// its figures as measured with it; NaN where it was not measured.
constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();
TDrivingFigures ReferenceFigures() {
  TDrivingFigures f;
  for (double& speed : f.speedAt) speed = kNotMeasured;
  f.timeTo95 = 1.62;
  f.turnRate = 114.3;
  f.midpointRadius = 0.01;
  f.pivotDrift = kNotMeasured;
  f.settleAfterPivot = 3.5;
  f.settleAfterTurn = 6.5;
  for (double& distance : f.distanceAt) distance = kNotMeasured;
  return f;
}

void Row(const char* name, double ours, double theirs, double reference) {
  std::printf("%-44s%12.3f%12.3f%12.3f\n", name, ours, theirs, reference);
}

void CompareFigures(const std::string& hull, const TMujocoBenchModel& model) {
  const double rolling = double(model.robot.wheelsRadius) * double(model.robot.maxWheelSpeed);
  const TDrivingFigures ours =
      MeasureDrivingFigures([&] { return std::make_unique<TVorlixDrivenRobot>(hull); }, rolling);
  const TDrivingFigures theirs =
      MeasureDrivingFigures([&] { return std::make_unique<TMujocoDrivenRobot>(model); }, rolling);
  const TDrivingFigures reference = ReferenceFigures();
  std::printf("\n%-44s%12s%12s%12s\n", "driving figure (simulated time)", "Vorlix", "MuJoCo", "reference");
  for (int i = 0; i < 3; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "speed under S at %g s", kFigureSpeedTimes[i]);
    Row(name, ours.speedAt[i], theirs.speedAt[i], reference.speedAt[i]);
  }
  Row("time to 95% of R x w under S (s)", ours.timeTo95, theirs.timeTo95, reference.timeTo95);
  Row("turn in place (degrees/s)", ours.turnRate, theirs.turnRate, reference.turnRate);
  Row("  axle midpoint's circle, radius", ours.midpointRadius, theirs.midpointRadius, reference.midpointRadius);
  Row("pivot on Q: braked wheel's drift to 90 deg", ours.pivotDrift, theirs.pivotDrift, reference.pivotDrift);
  Row("Q 2 s then Z: turning stops after (s)", ours.settleAfterPivot, theirs.settleAfterPivot,
      reference.settleAfterPivot);
  Row("QE 2 s then Z: turning stops after (s)", ours.settleAfterTurn, theirs.settleAfterTurn,
      reference.settleAfterTurn);
  for (int i = 0; i < 3; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "S 2 s at %g frames/s: distance", kFigureFrameRates[i]);
    Row(name, ours.distanceAt[i], theirs.distanceAt[i], reference.distanceAt[i]);
  }
  std::printf(
      "(turning stops: the yaw rate stays under %g degrees/s; nan: not within %g s, or off the ground, or "
      "not measured on the reference)\n",
      kSettledYawRate, kSettleWindow);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "The bench's robot on our engine and on MuJoCo side by side: the cost of one 0.01 s step with the robot "
      "turning in place, and the driving figures of both.",
      "vorlix-mujoco-bench");
  vorlix::cli::SetUp(app);
  int steps = 5000, runs = 3;
  std::string hull = "robot3.3ds";
  bool noFigures = false, noCost = false;
  app.add_option("--steps", steps, "Steps to time on each side in each run")
      ->check(CLI::Range(100, 100000000).description(""))
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--runs", runs, "Runs of the step cost, each with fresh worlds")
      ->check(CLI::Range(1, 1000).description(""))
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--mesh", hull, "The robot's hull mesh")->type_name("FILE")->capture_default_str();
  app.add_flag("--no-figures", noFigures, "Leave out the driving figures");
  app.add_flag("--no-cost", noCost, "Leave out the step cost");
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  try {
    TVorlixDrivenRobot source(hull);
    const TMujocoBenchModel model = ReadBenchModel(source);
    std::printf("MuJoCo %s; hull of %zu points\n", mj_versionString(), model.hullPoints.size());
    PrintStatics(model);
    if (!noCost) CompareCost(hull, model, steps, runs);
    if (!noFigures) CompareFigures(hull, model);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlix-mujoco-bench: %s\n", e.what());
    return vorlix::cli::kFailed;
  }
}
