/*
 * Measures how a robot drives by holding keys frame by frame and reading its motion back through
 * TDrivenRobot. MeasureDrivingFigures asks the maker for a robot per measurement, so that none
 * starts with another's motion; the helpers fill their fields of one shared figures struct or
 * return a time. Turning is summed by THeading, which has to be updated after every frame to stay
 * right.
 */
#include "DrivingFigures.h"

#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "world/PhysicsClock.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kSimulatedFrame = kTimeScale * kFrame;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kGroundEdge = 240;  // the ground slab ends at 250 from the origin

TKeyDownTable Keys(const char* held) {
  TKeyDownTable keys{};
  for (const char* k = held; *k; ++k) keys[size_t(*k)] = true;
  return keys;
}

glm::dvec2 Ground(const glm::dvec3& p) { return {p.x, p.z}; }

bool OnTheGround(const TDrivenRobot& robot) {
  const glm::dvec3 p = robot.ChassisPosition();
  return std::fabs(p.x) < kGroundEdge && std::fabs(p.z) < kGroundEdge;
}

// Follows the chassis' heading from frame to frame, unwrapped, in degrees.
class THeading {
 public:
  explicit THeading(const TDrivenRobot& robot) : FRobot(robot), FLast(robot.YawDegrees()) {}
  // The turn since the last call.
  double Update() {
    const double now = FRobot.YawDegrees();
    // Takes the shorter way round: from 179 to -179 degrees is a step of 2, not -358. This holds
    // while a frame turns the robot by less than 180 degrees.
    const double step = std::remainder(now - FLast, 360.0);
    FLast = now;
    FTurned += step;
    return step;
  }
  double Turned() const { return FTurned; }

 private:
  const TDrivenRobot& FRobot;
  double FLast;
  double FTurned = 0;
};

void Drive(TDrivenRobot& robot, const char* keys, double simulated, double frame = kFrame) {
  const long frames = std::lround(simulated / (kTimeScale * frame));
  for (long f = 0; f < frames; ++f) robot.Frame(frame, Keys(keys));
}

void MeasureSpeeds(TDrivenRobot& robot, double rollingSpeed, TDrivingFigures& figures) {
  figures.timeTo95 = kNaN;
  double before = 0;
  // 24 frames of 1/12 s reach 2 s, the last of kFigureSpeedTimes; 0.5 and 1 s fall on frames 6 and
  // 12.
  for (int frame = 1; frame <= 24; ++frame) {
    robot.Frame(kFrame, Keys("S"));
    const double speed = glm::length(Ground(robot.ChassisVelocity()));
    const double t = frame * kSimulatedFrame;
    for (int i = 0; i < 3; ++i)
      if (std::fabs(t - kFigureSpeedTimes[i]) < 1e-9) figures.speedAt[i] = speed;
    const double target = 0.95 * rollingSpeed;
    // With a target of 95 and speeds of 90 then 100, the crossing lies half a frame before t. The
    // isnan test keeps the first crossing.
    if (std::isnan(figures.timeTo95) && speed >= target)  // between frames, as if speeding up evenly
      figures.timeTo95 = t - kSimulatedFrame * (speed - target) / (speed - before);
    before = speed;
  }
}

void MeasureTurnInPlace(TDrivenRobot& robot, TDrivingFigures& figures) {
  // These 2 s come before THeading starts, so the spin-up is left out of the rate and the circle.
  Drive(robot, "QE", 2);
  THeading heading(robot);
  std::vector<glm::dvec2> middles;
  double seconds = 0;
  while (std::fabs(heading.Turned()) < 360 && seconds < 10) {
    robot.Frame(kFrame, Keys("QE"));
    heading.Update();
    seconds += kSimulatedFrame;
    middles.push_back(Ground((robot.WheelCentre(0) + robot.WheelCentre(1)) / 2.0));
  }
  figures.turnRate = heading.Turned() / seconds;
  glm::dvec2 centre(0);
  for (const glm::dvec2& m : middles) centre += m / double(middles.size());
  double squares = 0;
  for (const glm::dvec2& m : middles) squares += glm::dot(m - centre, m - centre) / double(middles.size());
  figures.midpointRadius = std::sqrt(squares);
}

void MeasurePivot(TDrivenRobot& robot, TDrivingFigures& figures) {
  Drive(robot, "", 1);
  const glm::dvec2 start = Ground(robot.WheelCentre(1));
  THeading heading(robot);
  double drift = 0;
  for (int frame = 0; std::fabs(heading.Turned()) < 90 && frame < 2000; ++frame) {
    robot.Frame(kFrame, Keys("Q"));
    heading.Update();
    drift = std::max(drift, glm::length(Ground(robot.WheelCentre(1)) - start));
  }
  figures.pivotDrift = drift;
}

double SettlingTime(TDrivenRobot& robot, const char* turnKeys) {
  Drive(robot, turnKeys, 2);
  THeading heading(robot);
  double lastTurning = 0, seconds = 0;
  // The margin keeps rounding in the summed time from adding a 145th frame to the 144 that make 12
  // s.
  while (seconds < kSettleWindow - 1e-9) {
    robot.Frame(kFrame, Keys("Z"));
    seconds += kSimulatedFrame;
    if (!OnTheGround(robot)) return kNaN;
    // Overwritten whenever the yaw rate is above the limit, so a brief calm before more turning
    // does not count as settled.
    if (std::fabs(heading.Update()) / kSimulatedFrame > kSettledYawRate) lastTurning = seconds;
  }
  return lastTurning > kSettleWindow - 2 ? kNaN : lastTurning;  // still turning near the end
}

}  // namespace

TDrivingFigures MeasureDrivingFigures(const TRobotMaker& make, double rollingSpeed) {
  TDrivingFigures figures;
  MeasureSpeeds(*make(), rollingSpeed, figures);
  MeasureTurnInPlace(*make(), figures);
  MeasurePivot(*make(), figures);
  figures.settleAfterPivot = SettlingTime(*make(), "Q");
  figures.settleAfterTurn = SettlingTime(*make(), "QE");
  for (int i = 0; i < 3; ++i) {
    const auto robot = make();
    const glm::dvec3 from = robot->ChassisPosition();
    // Frames of 1/12, 1/6 and 1/4 s simulated, 24, 12 and 8 of them, cover the same 2 s.
    Drive(*robot, "S", 2, 1 / kFigureFrameRates[i]);
    figures.distanceAt[i] = glm::length(Ground(robot->ChassisPosition() - from));
  }
  return figures;
}
