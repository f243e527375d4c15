// Bodies at rest fall asleep, cost no callbacks while asleep, and wake when touched or told to.
#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

// Steps a crate on the ground and checks its sleeping state, its pose and how often its callbacks
// run. The callbacks the fixture hangs on the crate add to these two counters, which the tests
// read after stepping. A test that wants the calls of one phase alone zeroes a counter just before
// it.
int GForceCalls = 0;
int GTransformCalls = 0;

void CountedWeight(NewtonBody* body) {
  ++GForceCalls;
  Weight(body);
}
void CountTransform(NewtonBody*, const float*) { ++GTransformCalls; }

class Sleep : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counters are globals and outlive the fixture, so counts from an earlier test would
    // otherwise carry over.
    GForceCalls = 0;
    GTransformCalls = 0;
    MakeGround(world.get());
    // A cube of side 2 centred at y = 1 starts with its underside at y = 0. Its inertia is mass /
    // 12 * (2² + 2²) = 2 / 12 * 8 = 4/3 about each axis.
    crate = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Translation(0, 1, 0), 2,
                     {4 / 3.0f, 4 / 3.0f, 4 / 3.0f});
    NewtonBodySetForceAndTorqueCallback(crate, CountedWeight);
    NewtonBodySetTransformCallback(crate, CountTransform);
  }

  // Steps until the crate sleeps, for at most the given time; whether it fell asleep.
  bool SettleAsleep(float seconds) {
    for (int i = 0; i < int(seconds / 0.01f); ++i) {
      NewtonUpdate(world.get(), 0.01f);
      if (NewtonBodyGetSleepingState(crate)) return true;
    }
    return false;
  }

  TWorldPtr world = MakeWorld();
  NewtonBody* crate = nullptr;
};

TEST_F(Sleep, ACrateAtRestFallsAsleepAndThenCostsNoCallbacks) {
  EXPECT_EQ(NewtonBodyGetSleepingState(crate), 0);
  ASSERT_TRUE(SettleAsleep(5));
  const TVec3 rest = Position(crate);
  EXPECT_NEAR(rest[1], 1, 0.01f);
  // Settling itself ran the callbacks, so the counts restart here.
  GForceCalls = 0;
  GTransformCalls = 0;
  Simulate(world.get(), 1);
  EXPECT_EQ(GForceCalls, 0);
  EXPECT_EQ(GTransformCalls, 0);
  EXPECT_EQ(NewtonBodyGetSleepingState(crate), 1);
  EXPECT_EQ(Position(crate), rest);
}

TEST_F(Sleep, ACrateAsleepWakesWhenAMovingBodyHitsIt) {
  ASSERT_TRUE(SettleAsleep(5));
  // The ball's surface starts at x = -5 and the crate's near face is at x = -1: at speed 10 the
  // gap of 4 closes in about 0.4 of the 1 second simulated.
  NewtonBody* ball = MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(-6, 1, 0), 2);
  const float towards[3] = {10, 0, 0};
  NewtonBodySetVelocity(ball, towards);
  GForceCalls = 0;
  Simulate(world.get(), 1);
  EXPECT_GT(GForceCalls, 0);
  EXPECT_GT(GTransformCalls, 0);
  EXPECT_GT(Position(crate)[0], 0.5f);  // pushed along
}

TEST_F(Sleep, AFrozenBodyWaitsInTheAirUntilWokenAndIsStillReportedOnceMoved) {
  const TMatrix above = Translation(0, 5, 0);
  NewtonBodySetMatrix(crate, above.data());
  NewtonBodySetFreezeState(crate, 1);
  EXPECT_EQ(NewtonBodyGetSleepingState(crate), 1);
  GTransformCalls = 0;
  Simulate(world.get(), 1);
  EXPECT_EQ(GForceCalls, 0);
  EXPECT_EQ(GTransformCalls, 1);  // the move to where it waits
  EXPECT_EQ(BodyMatrix(crate), above);

  NewtonBodySetFreezeState(crate, 0);
  EXPECT_EQ(NewtonBodyGetSleepingState(crate), 0);
  Simulate(world.get(), 0.5f);
  EXPECT_LT(Position(crate)[1], 4.5f);  // falling
}

TEST_F(Sleep, ABodyThatMayNotSleepStaysAwakeAndStaticBodiesCountAsAsleep) {
  NewtonBodySetAutoFreeze(crate, 0);
  NewtonBodySetFreezeState(crate, 1);
  // False here means the crate was awake after each of the 500 steps.
  EXPECT_FALSE(SettleAsleep(5));
  NewtonBody* pillar = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Translation(9, 1, 0));
  EXPECT_EQ(NewtonBodyGetSleepingState(pillar), 1);
}

}  // namespace
