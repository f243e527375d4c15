// Ball and hinge joints: pivots hold, joined bodies ignore each other, the brake and free turning.
#include "base/Errors.h"
#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

// Both bobs start level with their pivots at an arm of 5 and are let go. The ball joint hangs from
// a body, while the hinge has a null parent and so hangs from the world.
TEST(Joints, PendulumsKeepTheirPivots) {
  TWorldPtr world = MakeWorld();
  NewtonBody* anchor = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 1, 1, nullptr), Translation(0, 20, 0));
  NewtonBody* ballBob =
      MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(5, 20, 0), 1);
  NewtonBody* hingeBob =
      MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(10, 20, 5), 1);
  const float pivot[3] = {0, 20, 0}, hingePivot[3] = {10, 20, 0}, pin[3] = {1, 0, 0};
  NewtonJoint* ball = NewtonConstraintCreateBall(world.get(), pivot, ballBob, anchor);
  NewtonJoint* hinge = NewtonConstraintCreateHinge(world.get(), hingePivot, pin, hingeBob, nullptr);
  float lowest = 20, widest = 0;
  // The pivots are checked after each update, because an opening that closes again in mid-swing
  // would not show at the end.
  for (int i = 0; i < 300; ++i) {
    NewtonUpdate(world.get(), 0.01f);
    EXPECT_LT(NewtonJointGetPivotError(ball), 1e-3f);
    EXPECT_LT(NewtonJointGetPivotError(hinge), 1e-3f);
    EXPECT_NEAR(Distance(Position(ballBob), {0, 20, 0}), 5, 1e-3f);
    EXPECT_NEAR(Position(hingeBob)[0], 10, 1e-3f);  // the hinge swings in the plane across its pin
    lowest = std::min(lowest, Position(hingeBob)[1]);
    // The maximum starts at 0, so a hinge that counted this swing as negative would leave it there
    // and fail the half-turn check below.
    widest = std::max(widest, NewtonHingeGetJointAngle(hinge));
  }
  // The bottom of the swing is at 20 - 5 = 15; the margin allows for updates that straddle the
  // lowest point.
  EXPECT_LT(lowest, 15.1f);
  // A right-handed turn about +X takes the bob from +Z down through -Y and up to -Z: half a turn.
  EXPECT_NEAR(widest, float(M_PI), 0.05f);
}

// With no force callback nothing changes the spin, so 2 rad/s for 0.5 s must read as 1 rad from
// the angle of 0 at creation.
TEST(Joints, HingeAngleFollowsTheChildsTurnAboutThePin) {
  TWorldPtr world = MakeWorld();
  NewtonBody* wheel = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Identity(), 1);
  NewtonBodySetForceAndTorqueCallback(wheel, nullptr);
  const float pivot[3] = {0, 0, 0}, pin[3] = {0, 0, 1};
  NewtonJoint* hinge = NewtonConstraintCreateHinge(world.get(), pivot, pin, wheel, nullptr);
  const float omega[3] = {0, 0, 2};
  NewtonBodySetOmega(wheel, omega);
  Simulate(world.get(), 0.5f);
  EXPECT_NEAR(NewtonHingeGetJointAngle(hinge), 1.0f, 1e-3f);
  EXPECT_NEAR(NewtonHingeGetJointOmega(hinge), 2.0f, 1e-3f);
  // Element 1 is the world Y part of the body's local X axis, so this checks the pose itself
  // against the angle the hinge reports.
  EXPECT_NEAR(BodyMatrix(wheel)[1], std::sin(1.0f), 1e-3f);
}

// The boxes are 4 wide with centres 1 apart, so they overlap by 3 along X. A contact would push
// them apart along X, which their common fall along Y cannot hide.
TEST(Joints, JoinedBodiesDoNotCollide) {
  TWorldPtr world = MakeWorld();
  NewtonBody* a = MakeBody(world.get(), NewtonCreateBox(world.get(), 4, 4, 4, nullptr), Translation(0, 50, 0), 1);
  NewtonBody* b = MakeBody(world.get(), NewtonCreateBox(world.get(), 4, 4, 4, nullptr), Translation(1, 50, 0), 1);
  const float pivot[3] = {0.5f, 50, 0};
  NewtonConstraintCreateBall(world.get(), pivot, b, a);
  Simulate(world.get(), 0.5f);
  EXPECT_LT(Length(Omega(a)), 1e-3f);  // overlapping, yet no contact pushes them apart
  EXPECT_LT(std::fabs(Velocity(a)[0]), 1e-3f);
}

// The target is the angle of the moment, read anew in each step, so by itself it would accept any
// drift as the new target. The world's lock prevents that by keeping the angle at which the
// holding began.
unsigned Brake(NewtonJoint* hinge, NewtonHingeSliderUpdateDesc* desc) {
  desc->m_accel = NewtonHingeCalculateStopAlpha(hinge, desc, NewtonHingeGetJointAngle(hinge));
  // Any nonzero result engages the hinge's drive. The friction limits stay as the world preset
  // them, so the brake is practically unbounded.
  return 1;
}

// Applied torques last for one solver step, so this has to run as a force callback to act
// throughout. It also takes the place of the callback the body was made with.
void Twist(NewtonBody* body) {
  const float torque[3] = {0, 0, 50};
  NewtonBodyAddTorque(body, torque);
}

TEST(Joints, TheStopAccelerationHoldsAHingeUnderTorqueWhileAFreeHingeSpins) {
  TWorldPtr world = MakeWorld();
  NewtonBody* held = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Translation(0, 0, 0), 1);
  NewtonBody* free = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Translation(10, 0, 0), 1);
  const float pin[3] = {0, 0, 1}, p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0};
  NewtonJoint* brake = NewtonConstraintCreateHinge(world.get(), p0, pin, held, nullptr);
  NewtonJoint* spin = NewtonConstraintCreateHinge(world.get(), p1, pin, free, nullptr);
  NewtonHingeSetUserCallback(brake, Brake);
  // A callback that returns 0 takes the drive out of the world, so this hinge covers the
  // disengaged path and not merely a missing callback.
  NewtonHingeSetUserCallback(spin, [](NewtonJoint*, NewtonHingeSliderUpdateDesc*) -> unsigned { return 0; });
  NewtonBodySetForceAndTorqueCallback(held, Twist);
  NewtonBodySetForceAndTorqueCallback(free, Twist);
  Simulate(world.get(), 1);
  EXPECT_LT(std::fabs(NewtonHingeGetJointAngle(brake)), float(0.1 * M_PI / 180));
  EXPECT_GT(NewtonHingeGetJointAngle(spin), 10.0f);  // 50 / 0.67 rad/s^2 for a second: about 37 rad
}

// From rest at angle 0, reaching 0.05 in a step of 0.01 takes a speed of 5, hence an acceleration
// of 500. That motion is far above the lock tolerance, so the hinge is driven by speed and not
// locked.
TEST(Joints, StopAlphaBringsTheHingeToTheAngleByTheEndOfTheStep) {
  TWorldPtr world = MakeWorld();
  NewtonBody* body = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Identity(), 1);
  NewtonBodySetForceAndTorqueCallback(body, nullptr);
  const float p[3] = {0, 0, 0}, pin[3] = {0, 1, 0};
  NewtonJoint* hinge = NewtonConstraintCreateHinge(world.get(), p, pin, body, nullptr);
  NewtonHingeSetUserCallback(hinge, [](NewtonJoint* h, NewtonHingeSliderUpdateDesc* desc) -> unsigned {
    desc->m_accel = NewtonHingeCalculateStopAlpha(h, desc, 0.05f);
    return 1;
  });
  // An update of 0.01 is below the longest solver step of 0.0105, so it runs as one piece and the
  // callback is asked once.
  NewtonUpdate(world.get(), 0.01f);
  EXPECT_NEAR(NewtonHingeGetJointAngle(hinge), 0.05f, 2e-3f);
}

TEST(Joints, ALoopOfJointsIsRefused) {
  TWorldPtr world = MakeWorld();
  NewtonBody* a = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 1, 1, nullptr), Translation(0, 0, 0), 1);
  NewtonBody* b = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 1, 1, nullptr), Translation(2, 0, 0), 1);
  const float p[3] = {1, 0, 0};
  NewtonConstraintCreateBall(world.get(), p, b, a);
  // The same pair with child and parent swapped is still a loop, and so is a body joined to
  // itself.
  EXPECT_THROW(NewtonConstraintCreateBall(world.get(), p, a, b), vorlix::Exception);
  EXPECT_THROW(NewtonConstraintCreateBall(world.get(), p, a, a), vorlix::Exception);
  EXPECT_EQ(NewtonJointGetPivotError(NewtonConstraintCreateBall(world.get(), p, a, nullptr)), 0.0f)
      << "a refused joint leaves the bodies free to be joined otherwise";
}

// A null handle or pointer where the contract needs one is an assertion failure, not a crash.
TEST(Contract, NullArgumentsFailAnAssertion) {
  TWorldPtr world = MakeWorld();
  NewtonBody* body = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 1, 1, nullptr), Translation(0, 0, 0), 1);
  const float p[3] = {0, 0, 0};
  float out[16];
  EXPECT_THROW(NewtonUpdate(nullptr, 0.01f), vorlix::EAssertionFailed);
  EXPECT_THROW(NewtonCreateBody(world.get(), nullptr), vorlix::EAssertionFailed);
  EXPECT_THROW(NewtonBodyGetMatrix(body, nullptr), vorlix::EAssertionFailed);
  EXPECT_THROW(NewtonBodySetVelocity(nullptr, p), vorlix::EAssertionFailed);
  // Only the null pin is refused here; the null parent after the body stands for the world.
  EXPECT_THROW(NewtonConstraintCreateHinge(world.get(), p, nullptr, body, nullptr), vorlix::EAssertionFailed);
  EXPECT_THROW(NewtonHingeGetJointAngle(nullptr), vorlix::EAssertionFailed);
  EXPECT_THROW(NewtonWorldForEachBodyDo(world.get(), nullptr, nullptr), vorlix::EAssertionFailed);
  NewtonBodyGetMatrix(body, out);  // the world is still sound
  // The refused body creation above must not have left an entry in the world's list.
  EXPECT_EQ(NewtonWorldGetBodyCount(world.get()), 1);
}

// A callback that asks for a speed gets it within the step when the torque allows, and no faster
// than the torque allows otherwise: a motor acting in every step.
TEST(Joints, AHingeIsDrivenToTheSpeedItsCallbackAsksForWithinItsTorque) {
  struct TCase {
    float torque;
    // With torque 2 the step's impulse is 2 * 0.01 = 0.02, which over inertia 2/3 gives 0.03 per
    // step and 3 in a second. The other case is not limited and reaches 10 at once.
    float speedAfterOneStep, speedAfterOneSecond;
  };
  // A 2 x 2 x 2 box of mass 1 turns about its pin with inertia 2/3.
  for (const TCase& c : {TCase{1e10f, 10, 10}, TCase{2, 0.03f, 3}}) {
    SCOPED_TRACE(c.torque);
    TWorldPtr world = MakeWorld();
    NewtonBody* body = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Identity(), 1,
                                {2 / 3.0f, 2 / 3.0f, 2 / 3.0f});
    NewtonBodySetForceAndTorqueCallback(body, nullptr);
    const float p[3] = {0, 0, 0}, pin[3] = {0, 0, 1};
    NewtonJoint* hinge = NewtonConstraintCreateHinge(world.get(), p, pin, body, nullptr);
    // The callback is a plain function pointer, so its lambda cannot capture; a static is visible
    // to it without that. The value is assigned separately because an initializer would run only
    // for the first case.
    static float torque;
    torque = c.torque;
    NewtonHingeSetUserCallback(hinge, [](NewtonJoint* h, NewtonHingeSliderUpdateDesc* desc) -> unsigned {
      desc->m_accel = (10 - NewtonHingeGetJointOmega(h)) / desc->m_timestep;
      // The drive takes the larger magnitude of the two limits as its bound, so both must be set:
      // one left at its preset 1e10 would lift the limit.
      desc->m_minFriction = -torque;
      desc->m_maxFriction = torque;
      return 1;
    });
    NewtonUpdate(world.get(), 0.01f);
    EXPECT_NEAR(NewtonHingeGetJointOmega(hinge), c.speedAfterOneStep, 1e-3f);
    // Together with the single update above this makes one second.
    Simulate(world.get(), 0.99f);
    EXPECT_NEAR(NewtonHingeGetJointOmega(hinge), c.speedAfterOneSecond, 1e-2f);
  }
}

// Bearing friction: a torque of up to 0.3 against the turn stops a spin of 3 with inertia 1 in 10 s.
TEST(Joints, ABallJointsBearingFrictionSlowsItsTurnToAStop) {
  struct TCase {
    float friction;
    float spinAfterOneSecond, spinAfterTwentySeconds;
  };
  for (const TCase& c : {TCase{0, 3, 3}, TCase{0.3f, 2.7f, 0}}) {
    SCOPED_TRACE(c.friction);
    TWorldPtr world = MakeWorld();
    NewtonBody* anchor = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 1, 1, nullptr), Translation(0, 20, 0));
    NewtonBody* ball =
        MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(0, 20, 5), 1);
    NewtonBodySetForceAndTorqueCallback(ball, nullptr);
    const float pivot[3] = {0, 20, 5};  // at the ball's centre: it spins in place
    // The world multiplies this torque by the step length to get each step's impulse bound, so the
    // slowing does not depend on how time is cut up.
    NewtonBallSetFriction(NewtonConstraintCreateBall(world.get(), pivot, ball, anchor), c.friction);
    const float spin[3] = {0, 3, 0};
    NewtonBodySetOmega(ball, spin);
    Simulate(world.get(), 1);
    EXPECT_NEAR(Length(Omega(ball)), c.spinAfterOneSecond, 0.02f);
    // The spin is used up after 10 s; the remaining time shows that friction then holds the ball
    // still and does not turn it backwards.
    Simulate(world.get(), 19);
    EXPECT_NEAR(Length(Omega(ball)), c.spinAfterTwentySeconds, 1e-3f);
    EXPECT_LT(Distance(Position(ball), {0, 20, 5}), 1e-3f);
  }
}

}  // namespace
