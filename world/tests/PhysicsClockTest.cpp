// The sub-steps of one frame: five times the frame's time, in steps of at most 0.01 s, with the
// remaining time kept in single precision, and a ceiling on the frame's time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "world/PhysicsClock.h"

namespace {

struct TClockCase {
  double deltaTime;
  size_t steps;
  float last;  // the last step
  float lastTolerance;
};

class PhysicsClock : public ::testing::TestWithParam<TClockCase> {};

TEST_P(PhysicsClock, AFrameGetsItsSteps) {
  const TClockCase& c = GetParam();
  const std::vector<float> steps = PhysicsSteps(c.deltaTime);
  ASSERT_EQ(steps.size(), c.steps);
  for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_EQ(steps[i], 0.01f);
  EXPECT_NEAR(steps.back(), c.last, c.lastTolerance);
  EXPECT_NEAR(std::accumulate(steps.begin(), steps.end(), 0.0), 5 * c.deltaTime, 5e-5);  // float steps
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, PhysicsClock,
                         ::testing::Values(TClockCase{0.0, 1, 0.0f, 0.0f},     // a frame always steps, here by 0
                                           TClockCase{0.002, 1, 0.01f, 0.0f},  // exactly the float nearest 0.01
                                           TClockCase{0.004, 2, 0.01f, 1e-8f}, TClockCase{0.016, 8, 0.01f, 1e-8f},
                                           TClockCase{1.0 / 60, 9, 0.003333f, 1e-6f},
                                           TClockCase{0.02, 11, 3.5e-9f, 2e-9f},  // rounding leaves a nanosecond step
                                           TClockCase{0.033, 17, 0.005f, 1e-6f}, TClockCase{1.0, 500, 0.00998f, 1e-5f}),
                         [](const auto& info) {
                           std::string name = "FrameOf" + std::to_string(info.param.deltaTime) + "s";
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

// Frames the window can see after a stop (a suspended machine, a paused process), and times no
// clock should give: each ends, with the simulated time of at most a one-second frame.
TEST(PhysicsClockCeiling, LongAndBrokenFramesEndWithinTheCeiling) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double deltaTime;
    size_t steps;
    double simulated;
  } cases[] = {
      {1.0, 500, 5.0},                         // the ceiling itself runs in full
      {1.5, 500, 5.0},                         //
      {40, 500, 5.0},                          // in full, a float remaining time would drift by 0.02 s
      {52428.8, 500, 5.0},                     // 2^18 s simulated: taking 0.01 off no longer changes a float
      {60000, 500, 5.0},                       // 14.6 h suspended
      {kInf, 500, 5.0},       {-0.5, 1, 0.0},  // a clock that went back
      {std::nan(""), 1, 0.0},
  };
  for (const auto& c : cases) {
    const std::vector<float> steps = PhysicsSteps(c.deltaTime);
    EXPECT_EQ(steps.size(), c.steps) << c.deltaTime;
    EXPECT_NEAR(std::accumulate(steps.begin(), steps.end(), 0.0), c.simulated, 5e-5) << c.deltaTime;
    for (float step : steps) ASSERT_TRUE(step >= 0 && step <= 0.01f) << c.deltaTime;
  }
}

// Every frame up to the ceiling: each step but a frame's only one moves the world on, and the
// steps add up to five times the frame.
TEST(PhysicsClockCeiling, EveryStepMakesProgressUpToTheCeiling) {
  for (int i = 1; i <= 10000; ++i) {
    const double deltaTime = i * (kLongestFrame / 10000);
    const std::vector<float> steps = PhysicsSteps(deltaTime);
    ASSERT_LE(steps.size(), 500u) << deltaTime;
    for (float step : steps) ASSERT_GT(step, 0.0f) << deltaTime;
    ASSERT_NEAR(std::accumulate(steps.begin(), steps.end(), 0.0), 5 * deltaTime, 5e-5) << deltaTime;
  }
}

}  // namespace
