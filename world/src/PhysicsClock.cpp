#include "world/PhysicsClock.h"

#include <cmath>

namespace {
// Single precision keeps its spacing far below a step for every remaining time up to the ceiling
// (4.8e-7 s at 5 s), so each step takes 0.01 s off and 500 steps add up to 5 s within 2e-5 s.
// From 2^18 s on, taking 0.01 off would leave the remaining time unchanged and never end the frame.
static_assert(kLongestFrame * kTimeScale <= 8.0, "the remaining time needs the spacing of floats below 8");
}  // namespace

// The remaining time is kept in single precision, as the engine takes it; the comparison and the
// subtraction are made in double precision. Together they decide how many steps a frame gets,
// including the nanosecond step that rounding leaves after some frames.
std::vector<float> PhysicsSteps(double deltaTime) {
  if (!(deltaTime > 0)) deltaTime = 0;  // also NaN: a frame never runs the world backward
  deltaTime = std::fmin(deltaTime, kLongestFrame);
  std::vector<float> steps;
  float remaining = float(deltaTime * kTimeScale);
  do {
    steps.push_back(double(remaining) <= kLongestStep ? remaining : float(kLongestStep));
    remaining = float(double(remaining) - kLongestStep);
  } while (remaining > 0);
  return steps;
}
