#include "viewer/GLCadencer.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include <QTest>

#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

using TTick = std::pair<double, double>;  // deltaTime, newTime

// A cadencer on a hand-driven clock that records its ticks.
class HandClockCadencer : public ::testing::Test {
 protected:
  HandClockCadencer() {
    FCadencer.SetTimeSource([this] { return FNow; });
    FCadencer.SetOnProgress([this](double deltaTime, double newTime) { FTicks.emplace_back(deltaTime, newTime); });
  }

  void TickAt(double now) {
    FNow = now;
    FCadencer.Progress();
  }

  double FNow = 100.0;
  TGLCadencer FCadencer;
  std::vector<TTick> FTicks;
};

TEST_F(HandClockCadencer, EachTickPassesTheTimeSinceThePreviousOne) {
  TickAt(100.25);
  TickAt(100.30);
  TickAt(100.30);
  ASSERT_EQ(FTicks.size(), 3u);
  EXPECT_DOUBLE_EQ(FTicks[0].first, 0.25) << "the first tick measures from the start";
  EXPECT_DOUBLE_EQ(FTicks[0].second, 0.25);
  EXPECT_NEAR(FTicks[1].first, 0.05, 1e-9);
  EXPECT_NEAR(FTicks[1].second, 0.30, 1e-9);
  EXPECT_DOUBLE_EQ(FTicks[2].first, 0.0);
  EXPECT_NEAR(FCadencer.CurrentTime(), 0.30, 1e-9);
}

TEST_F(HandClockCadencer, DisabledTimeDoesNotCount) {
  TickAt(101.0);
  FCadencer.SetEnabled(false);
  TickAt(105.0);
  EXPECT_EQ(FTicks.size(), 1u) << "a disabled clock does not tick";
  FCadencer.SetEnabled(true);
  TickAt(105.5);
  ASSERT_EQ(FTicks.size(), 2u);
  EXPECT_DOUBLE_EQ(FTicks[1].first, 0.5);
  EXPECT_DOUBLE_EQ(FTicks[1].second, 1.5);
}

TEST_F(HandClockCadencer, ThrowingHandlerDisablesTheClockAndTheErrorGoesOn) {
  FCadencer.SetOnProgress([](double, double) { throw std::runtime_error("handler failed"); });
  FNow = 100.5;
  EXPECT_THROW(FCadencer.Progress(), std::runtime_error);
  EXPECT_FALSE(FCadencer.Enabled());
}

// With the real clock and event loop: the clock ticks by itself, never faster than one frame of
// the screen (60 a second on the virtual X server), and the ticks add up to its time.
TEST(GLCadencer, TicksFromTheEventLoopAtMostOncePerFrame) {
  std::vector<TTick> ticks;
  TGLCadencer cadencer;
  cadencer.SetOnProgress([&](double deltaTime, double newTime) { ticks.emplace_back(deltaTime, newTime); });
  EXPECT_NEAR(cadencer.TickInterval(), 1.0 / 60.0, 1e-3);
  ASSERT_TRUE(WaitUntil([&] { return ticks.size() >= 10; }));
  cadencer.SetEnabled(false);
  double sum = 0;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(ticks[k].first, 0.0);
    sum += ticks[k].first;
    EXPECT_NEAR(ticks[k].second, sum, 1e-9);
    // A late tick may be made up by a shorter next one, but tick k never comes before k + 1 frames.
    EXPECT_GE(ticks[k].second, static_cast<double>(k + 1) * cadencer.TickInterval() - 1e-3);
  }
}

TEST(GLCadencer, ClockDisabledByAThrowTicksNoMore) {
  int ticks = 0;
  TGLCadencer cadencer;
  cadencer.SetOnProgress([&](double, double) {
    ++ticks;
    throw std::runtime_error("handler failed");
  });
  EXPECT_THROW(cadencer.Progress(), std::runtime_error);
  // A second clock shows that the event loop has run for frames in which the first would have ticked.
  TGLCadencer witness;
  int witnessTicks = 0;
  witness.SetOnProgress([&](double, double) { ++witnessTicks; });
  ASSERT_TRUE(WaitUntil([&] { return witnessTicks >= 3; }));
  EXPECT_EQ(ticks, 1);
}

}  // namespace
