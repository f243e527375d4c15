// The bench's world without the robot: a ball resting on a short pillar on a large ground slab.
#include "PhysicsFixture.h"

using namespace vxtest;

namespace {

TEST(TestWorldScenario, TheBallRestsCentredOnThePillarAndStaysWhenPutBack) {
  WorldPtr world = MakeWorld();
  MakeGround(world.get());
  const Matrix upright = Rotation(2, float(M_PI / 2));  // the engine's cylinder lies along X
  MakeBody(world.get(), NewtonCreateCylinder(world.get(), 5, 2, upright.data()), Translation(40, 1, 0));
  const float radius = 8;
  const float inertia = float(0.4 * radius * radius / 5);
  const Matrix start = Translation(40, 10, 0);
  NewtonBody* ball = MakeBody(world.get(), NewtonCreateSphere(world.get(), radius, radius, radius, nullptr), start,
                              0.2f, {inertia, inertia, inertia});

  for (int i = 0; i < 1000; ++i) {
    NewtonUpdate(world.get(), 0.01f);
    ASSERT_LT(Distance(Position(ball), {40, 10, 0}), 0.05f) << "after " << (i + 1) * 0.01 << " s";
  }
  NewtonBodySetMatrix(ball, start.data());
  Simulate(world.get(), 2);
  EXPECT_LT(Distance(Position(ball), {40, 10, 0}), 0.05f);
}

}  // namespace
