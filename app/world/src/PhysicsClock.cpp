#include "world/PhysicsClock.h"

namespace {
constexpr float kTimeScale = 5.0f;  // simulated seconds per real second
constexpr double kLongestStep = 0.01;
}  // namespace

// The remaining time is kept in single precision, as the engine takes it; the comparison and the
// subtraction are made in double precision. Together they decide how many steps a frame gets,
// including the nanosecond step that rounding leaves after some frames.
std::vector<float> PhysicsSteps(double deltaTime) {
  std::vector<float> steps;
  float remaining = float(deltaTime * kTimeScale);
  do {
    steps.push_back(double(remaining) <= kLongestStep ? remaining : float(kLongestStep));
    remaining = float(double(remaining) - kLongestStep);
  } while (remaining > 0);
  return steps;
}
