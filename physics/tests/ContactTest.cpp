// Which contact points the solver takes: those that touch, and those whose gap closes within the step.
#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

// A cart held a little above the ground and thrown down onto it: the wheels' contact points start
// with a gap, and whether they push in the first step depends on how fast the gap closes.
TEST(Contacts, AGapThatClosesWithinTheStepPushesInThatStep) {
  for (float speed : {0.5f, 5.0f, 30.0f}) {
    SCOPED_TRACE(speed);
    TWorldPtr world = MakeWorld();
    MakeGround(world.get());
    TCart cart = MakeCart(world.get());
    const float gap = 0.01f;
    NewtonBodySetMatrix(cart.chassis, Translation(-3, 6 + gap, 0).data());
    const float down[3] = {0, -speed, 0};
    NewtonBodySetVelocity(cart.chassis, down);
    NewtonUpdate(world.get(), 0.01f);
    for (NewtonBody* wheel : cart.wheels) EXPECT_GT(Position(wheel)[1] - 5, -0.005f);  // radius 5
  }
}

}  // namespace
