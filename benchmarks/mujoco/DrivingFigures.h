#pragma once
// The driving figures the yardstick compares, each measured on a fresh robot driven by keys in
// frames of 1/60 s of real time (1/12 s of simulated time) unless said otherwise. Times and rates
// are in simulated time; lengths in the bench's units. A figure that could not be measured (the
// robot left the ground, a turn never ended) is NaN.
#include <functional>
#include <memory>

#include "DrivenRobot.h"

struct TDrivingFigures {
  // Ground speed under S at 0.5, 1 and 2 s from rest, and when it first reached 95% of R x w.
  double speedAt[3] = {};
  double timeTo95 = 0;
  // QE for 2 s, then over one whole turn: its rate (degrees/s) and the radius of the circle the
  // axle's midpoint describes (the RMS distance from its mean position).
  double turnRate = 0;
  double midpointRadius = 0;
  // From rest, Q until the robot has turned 90 degrees: how far the braked right wheel moved.
  double pivotDrift = 0;
  // Q (a pivot) or QE (a turn in place) for 2 s, then Z: the seconds of backing up after which
  // the yaw rate stays under kSettledYawRate.
  double settleAfterPivot = 0;
  double settleAfterTurn = 0;
  // S for 2 s from rest in frames of 1/60, 1/30 and 1/20 s: the distance driven.
  double distanceAt[3] = {};
};

inline constexpr double kSettledYawRate = 0.5;  // degrees/s
inline constexpr double kSettleWindow = 12;     // seconds of backing up watched
inline constexpr double kFigureFrameRates[3] = {60, 30, 20};
inline constexpr double kFigureSpeedTimes[3] = {0.5, 1, 2};

using TRobotMaker = std::function<std::unique_ptr<TDrivenRobot>()>;

// rollingSpeed: R x w, the speed a full command drives at.
TDrivingFigures MeasureDrivingFigures(const TRobotMaker& make, double rollingSpeed);
