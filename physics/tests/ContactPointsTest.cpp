// Where a body touches others between updates: the points of a body resting on the ground and of an
// articulated chassis against a wall, which way their normals face, and a bounce within one step.
#include <vector>

#include "base/Errors.h"
#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

struct TPoint {
  const NewtonBody* other;
  TVec3 position, normal;
};

std::vector<TPoint> Contacts(const NewtonBody* body) {
  std::vector<TPoint> points;
  const int count = NewtonBodyForEachContactDo(
      body,
      [](const NewtonBody*, const NewtonBody* other, const float* p, const float* n, void* context) {
        static_cast<std::vector<TPoint>*>(context)->push_back({other, {p[0], p[1], p[2]}, {n[0], n[1], n[2]}});
      },
      &points);
  EXPECT_EQ(count, int(points.size()));
  EXPECT_EQ(NewtonBodyForEachContactDo(body, nullptr, nullptr), count);
  return points;
}

TEST(ContactPoints, ABoxOnTheGroundTouchesItOnItsBottomFaceWithNormalsFacingEachBody) {
  TWorldPtr world = MakeWorld();
  NewtonBody* ground = MakeGround(world.get());
  NewtonBody* box = MakeBody(world.get(), NewtonCreateBox(world.get(), 10, 4, 6, nullptr), Translation(20, 2, 30), 1);
  EXPECT_TRUE(Contacts(box).empty());  // no update has looked for them yet
  Simulate(world.get(), 0.5f);
  const std::vector<TPoint> onBox = Contacts(box);
  ASSERT_GE(onBox.size(), 3u);  // a face resting flat holds the box up at three points at least
  for (const TPoint& p : onBox) {
    EXPECT_EQ(p.other, ground);
    EXPECT_NEAR(p.position[1], 0, 0.05);
    EXPECT_LE(std::abs(p.position[0] - 20), 5.05f);
    EXPECT_LE(std::abs(p.position[2] - 30), 3.05f);
    EXPECT_NEAR(p.normal[1], 1, 1e-4);  // from the ground up toward the box
  }
  const std::vector<TPoint> onGround = Contacts(ground);
  ASSERT_EQ(onGround.size(), onBox.size());
  for (const TPoint& p : onGround) {
    EXPECT_EQ(p.other, box);
    EXPECT_NEAR(p.normal[1], -1, 1e-4);
  }
}

// The cart's chassis is the base link of an articulation: it touches the wall it is pushed against,
// its wheels stand on the ground, and a chassis never touches its own wheels.
TEST(ContactPoints, AnArticulatedChassisTouchesTheWallItIsPushedAgainst) {
  TWorldPtr world = MakeWorld();
  NewtonBody* ground = MakeGround(world.get());
  // The chassis's front face is at x = 7, the wall's at 7.5; the wheels reach 8 but pass beside it.
  NewtonBody* wall = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 20, 12, nullptr), Translation(8.5f, 10, 0));
  TCart cart = MakeCart(world.get());
  NewtonBodySetForceAndTorqueCallback(cart.chassis, [](NewtonBody* body) {
    Weight(body);
    const float push[3] = {300, 0, 0};
    NewtonBodyAddForce(body, push);
  });
  Simulate(world.get(), 1.0f);
  const std::vector<TPoint> onChassis = Contacts(cart.chassis);
  ASSERT_FALSE(onChassis.empty());
  for (const TPoint& p : onChassis) {
    ASSERT_EQ(p.other, wall);
    EXPECT_NEAR(p.position[0], 7.5, 0.05);
    EXPECT_NEAR(p.normal[0], -1, 1e-3);  // from the wall back toward the chassis
  }
  for (NewtonBody* wheel : cart.wheels) {
    const std::vector<TPoint> onWheel = Contacts(wheel);
    ASSERT_FALSE(onWheel.empty());
    for (const TPoint& p : onWheel) {
      EXPECT_EQ(p.other, ground);
      EXPECT_GT(p.normal[1], 0.99f);
    }
  }
}

// A box thrown at a wall bounces off within one step: it touched the wall in that step, though it
// ends it apart from the wall, and touches it no more in the next.
TEST(ContactPoints, ABodyBouncingOffAWallTouchedItInTheStepItMetIt) {
  TWorldPtr world = MakeWorld();
  NewtonBody* wall = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 20, 20, nullptr), Translation(10, 0, 0));
  NewtonBody* box = MakeBody(world.get(), NewtonCreateBox(world.get(), 4, 4, 4, nullptr), Translation(0, 0, 0), 1);
  NewtonBodySetForceAndTorqueCallback(box, nullptr);  // no weight: it flies straight
  NewtonMaterialSetDefaultElasticity(world.get(), 0, 0, 1);
  const float speed[3] = {30, 0, 0};
  NewtonBodySetVelocity(box, speed);
  int touchingSteps = 0, apartAtTheEnd = 0;
  for (int step = 0; step < 40; ++step) {
    NewtonUpdate(world.get(), 0.01f);
    const std::vector<TPoint> points = Contacts(box);
    if (points.empty()) continue;
    ++touchingSteps;
    for (const TPoint& p : points) {
      EXPECT_EQ(p.other, wall);
      EXPECT_NEAR(p.normal[0], -1, 1e-4);
    }
    apartAtTheEnd += Position(box)[0] + 2 < 9 - kNewtonContactTolerance;
  }
  EXPECT_LT(Velocity(box)[0], -20);  // it did bounce
  EXPECT_EQ(touchingSteps, 1);
  EXPECT_EQ(apartAtTheEnd, 1);
}

TEST(ContactPoints, ANullBodyIsRefused) {
  EXPECT_THROW(NewtonBodyForEachContactDo(nullptr, nullptr, nullptr), vorlix::EAssertionFailed);
}

}  // namespace
