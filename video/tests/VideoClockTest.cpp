#include "video/VideoClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TClockCase {
  const char* name;
  double frame;  // seconds between the clock's readings
  int readings;  // how many
  std::int64_t taken;
};

class VideoClock : public ::testing::TestWithParam<TClockCase> {};

// Readings are sums of frames, as a run's rows are, so their rounding is the run's.
TEST_P(VideoClock, TakesAFrameForEachPeriodCrossed) {
  const TClockCase& c = GetParam();
  TVideoClock clock(30);
  double time = 0;
  std::int64_t taken = 0;
  for (int i = 0; i < c.readings; ++i) {
    time += c.frame;
    taken += clock.FramesDue(time);
  }
  EXPECT_EQ(taken, c.taken);
  EXPECT_EQ(clock.Taken(), c.taken);
}

INSTANTIATE_TEST_SUITE_P(Frames, VideoClock,
                         ::testing::Values(TClockCase{"Sixtieths", 1.0 / 60, 240, 120},  // a 4 s run
                                           TClockCase{"Thirtieths", 1.0 / 30, 360, 360},
                                           TClockCase{"LongerThanAPeriod", 0.1, 10, 30},
                                           TClockCase{"Uneven", 0.007, 1000, 210},
                                           TClockCase{"ShorterThanTheFirstPeriod", 0.01, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VideoClockTime, ThatGoesBackTakesNoneUntilPassed) {
  TVideoClock clock(6);  // the window's: a frame every 1/6 s of simulated time
  EXPECT_EQ(clock.FramesDue(0.5), 3);
  EXPECT_EQ(clock.FramesDue(0.1), 0);
  EXPECT_EQ(clock.FramesDue(0.4), 0);
  EXPECT_EQ(clock.FramesDue(0.7), 1);
}

}  // namespace
