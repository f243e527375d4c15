// Bodies in motion: material pairs, angular velocity, placement, sleeping.
#include <optional>
#include <string>

#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

// A flat box on a 50 degree slope (tan 1.19): static friction 2 holds it; the default pair lets it slide.
float SlideOnSlope(bool grippy) {
  TWorldPtr world = MakeWorld();
  const float slope = float(50 * M_PI / 180);
  MakeBody(world.get(), NewtonCreateBox(world.get(), 100, 2, 100, nullptr), Rotation(2, slope));
  const TMatrix start = Rotation(2, slope, -1.5f * std::sin(slope), 1.5f * std::cos(slope), 0);  // on the top face
  NewtonBody* box = MakeBody(world.get(), NewtonCreateBox(world.get(), 4, 1, 4, nullptr), start, 1, {1.4f, 2.7f, 1.4f});
  if (grippy) {
    const int group = NewtonMaterialCreateGroupID(world.get());
    NewtonMaterialSetDefaultFriction(world.get(), NewtonMaterialGetDefaultGroupID(world.get()), group, 2.0f, 1.8f);
    NewtonBodySetMaterialGroupID(box, group);
  }
  Simulate(world.get(), 2);
  return Distance(Position(box), {start[12], start[13], start[14]});
}

TEST(Materials, AGrippyPairHoldsABoxOnASlopeWhereTheDefaultPairLetsItSlide) {
  EXPECT_LT(SlideOnSlope(true), 0.05f);
  EXPECT_GT(SlideOnSlope(false), 1.0f);
}

// The highest a unit ball dropped onto the ground gets after it hits; without an elasticity the
// world's default pair decides.
float Bounce(std::optional<float> elasticity) {
  TWorldPtr world = MakeWorld();
  MakeGround(world.get());
  NewtonBody* ball = MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(0, 6, 0), 1,
                              {0.4f, 0.4f, 0.4f});
  if (elasticity) NewtonMaterialSetDefaultElasticity(world.get(), 0, 0, *elasticity);
  float highest = 0;
  Simulate(world.get(), 1.2f);  // falls 5 units, hits at about 1 s
  for (int i = 0; i < 60; ++i) {
    NewtonUpdate(world.get(), 0.01f);
    highest = std::max(highest, Position(ball)[1]);
  }
  return highest;
}

TEST(Materials, ElasticityMakesABallBounce) {
  EXPECT_LT(Bounce(0.0f), 1.1f);
  EXPECT_GT(Bounce(0.8f), 2.0f);
}

// The default pair is the engine's documented one: elasticity 0.4, so a dropped ball bounces.
TEST(Materials, TheDefaultPairHasElasticity04) {
  const float byDefault = Bounce(std::nullopt);
  EXPECT_EQ(byDefault, Bounce(0.4f));
  EXPECT_GT(byDefault, 1.1f);
  RecordProperty("default_pair_bounce", std::to_string(byDefault - 1));
}

TEST(Bodies, OmegaIsSetInWorldCoordinates) {
  TWorldPtr world = MakeWorld();
  NewtonBody* body = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 2, 3, nullptr), Rotation(0, 0.7f), 1);
  NewtonBodySetForceAndTorqueCallback(body, nullptr);
  const float omega[3] = {0, 0, 2};
  NewtonBodySetOmega(body, omega);
  EXPECT_LT(Distance(Omega(body), {0, 0, 2}), 1e-5f);
  NewtonUpdate(world.get(), 0.01f);
  const TMatrix m = BodyMatrix(body);
  // A turn of 0.02 rad about world Z moves the local X axis (1, 0, 0) toward +Y.
  EXPECT_NEAR(m[1], std::sin(0.02f), 1e-4f);
}

TEST(Bodies, AutoFreezeOffKeepsABodyAwakeWhileTheDefaultLetsItSleep) {
  TWorldPtr world = MakeWorld();
  MakeGround(world.get());
  NewtonBody* sleeper = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Translation(0, 1, 0), 1);
  NewtonBody* awake = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Translation(10, 1, 0), 1);
  NewtonBodySetAutoFreeze(awake, 0);
  Simulate(world.get(), 5);
  EXPECT_EQ(NewtonBodyGetSleepingState(sleeper), 1);
  EXPECT_EQ(NewtonBodyGetSleepingState(awake), 0);
}

TEST(Bodies, PlacingAJointedBodyRecursivelyMovesItsTreeAndKeepsVelocities) {
  TWorldPtr world = MakeWorld();
  MakeGround(world.get());
  TCart cart = MakeCart(world.get());
  const float spin[3] = {0, 0, 5};
  for (int i = 0; i < 100; ++i) {  // drive a while, wheels spun once per 10 ms
    NewtonBodySetOmega(cart.wheels[0], spin);
    NewtonBodySetOmega(cart.wheels[1], spin);
    NewtonUpdate(world.get(), 0.01f);
  }
  std::vector<NewtonBody*> bodies{cart.chassis, cart.wheels[0], cart.wheels[1], cart.caster};
  std::vector<TVec3> velocities;
  for (NewtonBody* b : bodies) velocities.push_back(Velocity(b));
  const TMatrix target = Translation(-3, 6, 0);  // where the chassis was built
  NewtonBodySetMatrixRecursive(cart.chassis, target.data());
  EXPECT_EQ(BodyMatrix(cart.chassis), target);
  EXPECT_LT(Distance(Position(cart.wheels[0]), {3, 5, -9.5f}), 1e-3f);
  EXPECT_LT(Distance(Position(cart.wheels[1]), {3, 5, 9.5f}), 1e-3f);
  EXPECT_LT(Distance(Position(cart.caster), {-10, 1, 0}), 1e-3f);
  for (size_t i = 0; i < bodies.size(); ++i) EXPECT_LT(Distance(Velocity(bodies[i]), velocities[i]), 1e-3f);
}

}  // namespace
