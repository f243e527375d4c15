// Tyre friction of wheels on hinges: against the slide, whichever way the wheel points.
#include <cmath>

#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

// Asks the hinge for a slow forward spin with a motor far stronger than the tyre's grip.
unsigned SpinSlowly(NewtonJoint* hinge, NewtonHingeSliderUpdateDesc* desc) {
  desc->m_accel = (0.5f - NewtonHingeGetJointOmega(hinge)) / desc->m_timestep;
  desc->m_minFriction = -1e4f;
  desc->m_maxFriction = 1e4f;
  return 1;
}

float YawDegrees(const NewtonBody* body) {
  const TMatrix m = BodyMatrix(body);
  return float(std::atan2(-m[2], m[0]) * 180 / M_PI);
}

// A cart rolling at 20 whose motors turn its wheels far slower slides on both tyres. Their friction
// must act along its heading only. With friction rows along the world's axes it was right only at
// 0 and 45 degrees; at 20, 30 and 70 the cart went 0.4 to 0.6 sideways over 9.4 and turned 0.5 to
// 1.3 degrees.
TEST(WheelFriction, ACartSlidingOnItsTyresRunsStraightWhicheverWayItPoints) {
  for (float yawDegrees : {0.0f, 20.0f, 30.0f, 45.0f, 70.0f}) {
    SCOPED_TRACE(yawDegrees);
    TWorldPtr world = MakeWorld();
    MakeGround(world.get());
    const float yaw = float(yawDegrees * M_PI / 180);
    TCart cart = MakeCart(world.get(), yaw);
    Simulate(world.get(), 1);  // settled on the ground
    const TVec3 heading{std::cos(yaw), 0, -std::sin(yaw)};
    const TVec3 velocity{20 * heading[0], 0, 20 * heading[2]};
    NewtonBodySetVelocity(cart.chassis, velocity.data());
    for (NewtonJoint* hinge : cart.hinges) NewtonHingeSetUserCallback(hinge, SpinSlowly);
    const TVec3 start = Position(cart.chassis);
    Simulate(world.get(), 0.5f);
    const TVec3 end = Position(cart.chassis);
    const TVec3 moved{end[0] - start[0], 0, end[2] - start[2]};
    const float along = moved[0] * heading[0] + moved[2] * heading[2];
    const float across = moved[0] * heading[2] - moved[2] * heading[0];
    EXPECT_GT(along, 5.0f);  // it is still sliding, not stopped
    EXPECT_LT(std::fabs(across), 0.01f * along);
    EXPECT_LT(std::fabs(std::remainder(YawDegrees(cart.chassis) - yawDegrees, 360.0f)), 0.5f);
  }
}

}  // namespace
