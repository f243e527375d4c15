// A body whose centre of mass is off its origin: it turns about that point, falls on it, hangs
// from a joint below it, and reports its own frame's pose and velocity throughout.
#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

TVec3 WorldPoint(const NewtonBody* body, const TVec3& local) {
  const TMatrix m = BodyMatrix(body);
  TVec3 p;
  for (int i = 0; i < 3; ++i) p[i] = m[12 + i] + m[i] * local[0] + m[4 + i] * local[1] + m[8 + i] * local[2];
  return p;
}

TEST(CentreOfMass, AFreeBodyTurnsAboutItAndReportsItsOriginsVelocity) {
  TWorldPtr world = MakeWorld();
  NewtonBody* rod = MakeBody(world.get(), NewtonCreateBox(world.get(), 6, 1, 1, nullptr), Translation(0, 50, 0), 1);
  NewtonBodySetForceAndTorqueCallback(rod, nullptr);  // no gravity: it only spins
  const TVec3 centre{2, 0, 0};
  NewtonBodySetCentreOfMass(rod, centre.data());
  float read[3];
  NewtonBodyGetCentreOfMass(rod, read);
  EXPECT_EQ(TVec3({read[0], read[1], read[2]}), centre);
  EXPECT_EQ(Position(rod), TVec3({0, 50, 0}));  // setting it does not move the body's frame

  const float omega[3] = {0, 1, 0}, still[3] = {0, 0, 0};
  NewtonBodySetOmega(rod, omega);
  NewtonBodySetVelocity(rod, still);  // the origin at rest: the centre moves at omega x (c - o)
  const TVec3 start = Velocity(rod);
  EXPECT_NEAR(Length(start), 0, 1e-5f);
  const TVec3 pivot = WorldPoint(rod, centre);
  const TVec3 pivotSpeed = TVec3{0, 0, -2};  // (0, 1, 0) x (2, 0, 0)
  for (int i = 0; i < 157; ++i) {            // a quarter turn
    NewtonUpdate(world.get(), 0.01f);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(WorldPoint(rod, centre)[k], pivot[k] + pivotSpeed[k] * 0.01f * (i + 1), 1e-3f);
  }
  // The origin's velocity is the centre's plus omega x (o - c): o - c has turned from -X to +Z,
  // so the origin now moves along +X beside the centre's drift along -Z.
  const TVec3 v = Velocity(rod);
  EXPECT_NEAR(v[0], 2 * std::sin(1.57f), 2e-2f);
  EXPECT_NEAR(v[2], -2 + 2 * std::cos(1.57f), 2e-2f);
}

TEST(CentreOfMass, AHingedBodyHangsWithItsCentreBelowTheHinge) {
  TWorldPtr world = MakeWorld();
  NewtonBody* arm = MakeBody(world.get(), NewtonCreateBox(world.get(), 6, 1, 1, nullptr), Translation(0, 50, 0), 1);
  const float centre[3] = {2, 0, 0};
  NewtonBodySetCentreOfMass(arm, centre);
  const float pivot[3] = {0, 50, 0}, pin[3] = {0, 0, 1};
  NewtonConstraintCreateHinge(world.get(), pivot, pin, arm, nullptr);
  // Released level, it swings down about the hinge at its origin; damped only by the solver, so
  // look at where the centre goes and that the origin stays at the hinge.
  float lowest = 50;
  for (int i = 0; i < 200; ++i) {
    NewtonUpdate(world.get(), 0.01f);
    EXPECT_LT(Distance(Position(arm), {0, 50, 0}), 1e-3f);
    lowest = std::min(lowest, WorldPoint(arm, {2, 0, 0})[1]);
  }
  EXPECT_NEAR(lowest, 48, 0.05f);  // straight down: 2 below the hinge
}

TEST(CentreOfMass, ABoxTipsOverWhenItsCentreIsOutsideItsBase) {
  TWorldPtr world = MakeWorld();
  MakeGround(world.get());
  for (const float x : {0.8f, 1.5f}) {
    NewtonBody* box =
        MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Translation(10 * x, 1, 0), 1);
    const float centre[3] = {x, 0, 0};
    NewtonBodySetCentreOfMass(box, centre);
    Simulate(world.get(), 2);
    const float up = BodyMatrix(box)[5];  // the box's Y axis, upward component
    if (x < 1)
      EXPECT_GT(up, 0.999f) << "a centre inside the base";
    else
      EXPECT_LT(up, 0.1f) << "a centre beyond the edge";
  }
}

}  // namespace
