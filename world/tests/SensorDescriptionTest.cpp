// The sampling rule of a sensor's period on the fixed clock, and a lidar's beam angles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "world/SensorDescription.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The steps from 0 to last at which the period samples, checking that the indices count up from 0.
std::vector<std::int64_t> DueSteps(double period, std::int64_t last) {
  std::vector<std::int64_t> due;
  for (std::int64_t step = 0; step <= last; ++step) {
    std::int64_t index = -1;
    if (!SampleDue(step, period, &index)) continue;
    EXPECT_EQ(index, std::int64_t(due.size())) << "period " << period << ", step " << step;
    due.push_back(step);
  }
  return due;
}

// 0.05 / 0.01 is 5.000000000000001 and 0.07 / 0.01 7.000000000000001: a period of whole steps
// still samples at its exact multiples, however far into the run.
TEST(SampleDue, AWholeNumberOfStepsSamplesAtItsMultiples) {
  const struct {
    double period;
    std::int64_t steps;
  } cases[] = {{0.01, 1}, {0.02, 2}, {0.03, 3}, {0.05, 5}, {0.07, 7}, {0.1, 10}, {0.3, 30}, {3600, 360000}};
  for (const auto& [period, steps] : cases) {
    const std::vector<std::int64_t> due = DueSteps(period, 1000);
    ASSERT_EQ(due.size(), size_t(1000 / steps + 1)) << period;
    for (size_t k = 0; k < due.size(); ++k) EXPECT_EQ(due[k], std::int64_t(k) * steps) << period;

    const std::int64_t far = steps * 1'000'000'000;
    std::int64_t index = -1;
    EXPECT_TRUE(SampleDue(far, period, &index)) << period;
    EXPECT_EQ(index, 1'000'000'000) << period;
    if (steps > 1) {
      EXPECT_FALSE(SampleDue(far + 1, period)) << period;
      EXPECT_FALSE(SampleDue(far - 1, period)) << period;
    }
  }
}

// Sample k at the step nearest k x period, halves rounded up: the mean rate is the period's.
TEST(SampleDue, OtherPeriodsSampleAtTheNearestStep) {
  EXPECT_EQ(DueSteps(0.025, 16), (std::vector<std::int64_t>{0, 3, 5, 8, 10, 13, 15}));
  EXPECT_EQ(DueSteps(0.015, 10), (std::vector<std::int64_t>{0, 2, 3, 5, 6, 8, 9}));
  EXPECT_EQ(DueSteps(0.033, 20), (std::vector<std::int64_t>{0, 3, 7, 10, 13, 17, 20}));
  // Far along, still on the period's own grid: sample 10^9 of 3.3 steps at step 3.3 x 10^9.
  std::int64_t index = -1;
  EXPECT_TRUE(SampleDue(3'300'000'000, 0.033, &index));
  EXPECT_EQ(index, 1'000'000'000);
  EXPECT_EQ(DueSteps(0.1234, 100'000).size(), size_t(100'000 / 12.34) + 1);
}

TEST(SampleDue, NoSampleBeforeTheRunOrWithoutAPeriod) {
  EXPECT_FALSE(SampleDue(-1, 0.01));
  EXPECT_FALSE(SampleDue(0, 0));
  EXPECT_FALSE(SampleDue(5, -0.05));
  EXPECT_FALSE(SampleDue(5, std::nan("")));
}

TSensorDescription Lidar(int beams, double fieldOfView) {
  TSensorDescription lidar;
  lidar.type = TSensorType::kLidar;
  lidar.beams = beams;
  lidar.fieldOfView = fieldOfView;
  return lidar;
}

void ExpectAngles(const std::vector<double>& angles, const std::vector<double>& expected, const char* what) {
  ASSERT_EQ(angles.size(), expected.size()) << what;
  for (size_t i = 0; i < angles.size(); ++i) EXPECT_NEAR(angles[i], expected[i], 1e-12) << what << ", beam " << i;
}

TEST(BeamAngles, AFieldOfViewIsSpannedEndToEndAndAFullTurnCountsNoBeamTwice) {
  TSensorDescription range;
  range.type = TSensorType::kRange;
  range.beams = 5;  // not a Range's field: its one beam is along direction
  ExpectAngles(range.BeamAngles(), {0}, "range");
  ExpectAngles(Lidar(1, 270).BeamAngles(), {0}, "one beam");
  ExpectAngles(Lidar(2, 90).BeamAngles(), {-kPi / 4, kPi / 4}, "two beams over 90 degrees");
  ExpectAngles(Lidar(3, 180).BeamAngles(), {-kPi / 2, 0, kPi / 2}, "three beams over 180 degrees");
  ExpectAngles(Lidar(4, 360).BeamAngles(), {-kPi, -kPi / 2, 0, kPi / 2}, "four beams over a turn");

  const std::vector<double> scan = Lidar(360, 360).BeamAngles();
  ASSERT_EQ(scan.size(), 360u);
  for (size_t i = 1; i < scan.size(); ++i) EXPECT_NEAR(scan[i] - scan[i - 1], kPi / 180, 1e-12) << i;
  EXPECT_NEAR(scan.front(), -kPi, 1e-12);
  EXPECT_NEAR(scan.back(), kPi - kPi / 180, 1e-12);
}

}  // namespace
