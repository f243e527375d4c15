#include "RunControl.h"

#include <gtest/gtest.h>

TEST(RunControl, FrameTimeIsTheTicksRealTimeScaledToTheDefaultClock) {
  const struct {
    double speed, deltaTime, expected;
  } cases[] = {
      {5, 1.0 / 60, 1.0 / 60},  // the default clock: unchanged, as recordings always held
      {10, 0.02, 0.04},
      {1, 0.05, 0.01},
      {0.5, 0.03, 0.003},
  };
  for (const auto& c : cases) {
    TRunControl run;
    run.SetSpeed(c.speed);
    for (int tick = 0; tick < 3; ++tick) {
      const std::optional<double> frame = run.FrameTime(c.deltaTime);
      ASSERT_TRUE(frame.has_value()) << "x" << c.speed;
      EXPECT_DOUBLE_EQ(*frame, c.expected) << "x" << c.speed;
    }
  }
}

// Frames shorter than 0.002 s would keep a held key's command below 1: a slowed clock hands the
// world every third tick at x0.25 and 60 ticks a second, every second one at x0.5.
TEST(RunControl, ASlowedClockGathersTicksIntoFramesOfAtLeastTwoMilliseconds) {
  const struct {
    double speed;
    int ticksPerFrame;
  } cases[] = {{0.25, 3}, {0.5, 2}, {1, 1}};
  for (const auto& c : cases) {
    TRunControl run;
    run.SetSpeed(c.speed);
    double handed = 0;
    for (int tick = 1; tick <= 12; ++tick) {
      const std::optional<double> frame = run.FrameTime(1.0 / 60);
      EXPECT_EQ(frame.has_value(), tick % c.ticksPerFrame == 0) << "x" << c.speed << " tick " << tick;
      if (frame) {
        EXPECT_GE(*frame, TRunControl::kShortestFrame);
        handed += *frame;
      }
    }
    EXPECT_NEAR(handed, 12.0 / 60 * c.speed / 5, 1e-12) << "no time is lost while gathering";
  }
}

TEST(RunControl, APausedWorldGetsOneFrameOfASixtiethPerStepAndNoneOtherwise) {
  TRunControl run;
  run.Step();  // running: nothing to step
  run.SetPaused(true);
  EXPECT_FALSE(run.FrameTime(0.5).has_value());
  run.Step();
  run.Step();  // two presses between ticks still make one frame
  EXPECT_EQ(run.FrameTime(0.5), 1.0 / 60);
  EXPECT_FALSE(run.FrameTime(0.5).has_value());

  run.SetSpeed(0.25);
  run.Step();
  EXPECT_EQ(run.FrameTime(0.5), 1.0 / 60) << "0.0833 s of simulated time at any speed";
  run.Step();
  run.SetPaused(false);  // a step asked for and then resumed is not owed later
  run.SetPaused(true);
  EXPECT_FALSE(run.FrameTime(0.5).has_value());
}

TEST(RunControl, MeasuredSpeedFollowsTheLastSecondOnly) {
  TRunControl run;
  EXPECT_EQ(run.MeasuredSpeed(), 0);
  for (int i = 0; i < 120; ++i) run.Measure(1.0 / 60, 5.0 / 60);
  EXPECT_NEAR(run.MeasuredSpeed(), 5.0, 1e-9);
  // A stalled frame of 2 s that the physics clock cut to 1 s: the world fell behind.
  run.Measure(2.0, 5.0);
  EXPECT_NEAR(run.MeasuredSpeed(), 2.5, 1e-9);
  // A second of paused ticks later the reading is 0, and a second of fast ones brings it back.
  for (int i = 0; i < 61; ++i) run.Measure(1.0 / 60, 0);
  EXPECT_NEAR(run.MeasuredSpeed(), 0.0, 1e-9);
  for (int i = 0; i < 61; ++i) run.Measure(1.0 / 60, 10.0 / 60);
  EXPECT_NEAR(run.MeasuredSpeed(), 10.0, 1e-9);
}

TEST(RunControl, SpeedTextShowsTheReachedSpeedBesideTheChosenOne) {
  const struct {
    QLocale locale;
    double measured, chosen;
    const char* expected;
  } cases[] = {
      {QLocale::c(), 4.93, 5, "x4.9 of x5"},
      {QLocale::c(), 10, 10, "x10.0 of x10"},
      {QLocale::c(), 0.2499, 0.25, "x0.25 of x0.25"},
      {QLocale::c(), 0.5, 0.5, "x0.5 of x0.5"},
      {QLocale(QLocale::German, QLocale::Germany), 0.25, 0.25, "x0,25 of x0,25"},
  };
  for (const auto& c : cases) EXPECT_EQ(SpeedText(c.measured, c.chosen, c.locale).toStdString(), c.expected);
}
