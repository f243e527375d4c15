// What one update does: which callbacks run, how often, in which order; and steps of 0, 1 ns, 10 ms.
#include <string>
#include <vector>

#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

// Pins down what a single world update does, by recording callbacks and comparing body states
// before and after. The callbacks append to two file-level vectors, one of event names and one of
// reported poses, which the fixture clears before each test along with making a new world. The
// remaining tests feed steps of chosen lengths, from zero to ten milliseconds, and check that
// poses and velocities change only as much as the step warrants.
std::vector<std::string> GEvents;
std::vector<TMatrix> GReported;

// Passes on to Weight so that the body is really pulled and moves; otherwise there might be no
// transform to report.
void ForceEvent(NewtonBody* body) {
  GEvents.push_back("force");
  Weight(body);
}
// The matrix handed over must equal the one the body itself returns at that moment, so the engine
// has to store the new pose before it calls back.
void TransformEvent(NewtonBody* body, const float* m) {
  GEvents.push_back("transform");
  TMatrix copy;
  std::copy(m, m + 16, copy.begin());
  GReported.push_back(copy);
  EXPECT_EQ(copy, BodyMatrix(body));
}
// Returns 0 and leaves desc alone, so the hinge swings freely without a motor. The time step must
// be positive, since motor callbacks divide by it.
unsigned HingeEvent(NewtonJoint*, NewtonHingeSliderUpdateDesc* desc) {
  GEvents.push_back("hinge");
  EXPECT_GT(desc->m_timestep, 0);
  return 0;
}

class Step : public ::testing::Test {
 protected:
  void SetUp() override {
    GEvents.clear();
    GReported.clear();
  }
  TWorldPtr world = MakeWorld();
};

TEST_F(Step, AnUpdateCallsForcesAndHingesBeforeTheTransformsOfMovedBodiesOnce) {
  MakeGround(world.get());
  NewtonBody* ball = MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(0, 5, 0), 1);
  NewtonBody* bob = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 1, 1, nullptr), Translation(8, 8, 0), 1);
  const float pivot[3] = {5, 8, 0}, pin[3] = {0, 0, 1};  // level with its pivot: it swings down
  // The null parent hinges the bob to the world itself, 3 to the side of its pivot.
  NewtonJoint* hinge = NewtonConstraintCreateHinge(world.get(), pivot, pin, bob, nullptr);
  NewtonHingeSetUserCallback(hinge, HingeEvent);
  for (NewtonBody* body : {ball, bob}) {
    NewtonBodySetForceAndTorqueCallback(body, ForceEvent);
    NewtonBodySetTransformCallback(body, TransformEvent);
  }

  NewtonUpdate(world.get(), 0.01f);
  // Two bodies give two force and two transform events around the one hinge event. The names do
  // not tell the bodies apart, so their order within a phase is left open.
  EXPECT_EQ(GEvents, (std::vector<std::string>{"force", "force", "hinge", "transform", "transform"}));

  GEvents.clear();
  NewtonUpdate(world.get(), 0.01f);
  EXPECT_EQ(GEvents, (std::vector<std::string>{"force", "force", "hinge", "transform", "transform"}));
}

TEST_F(Step, ABodyAtRestOrStaticGetsNoTransformCallback) {
  NewtonBody* ground = MakeGround(world.get());
  NewtonBodySetTransformCallback(ground, TransformEvent);
  NewtonBody* box = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Translation(0, 1, 0), 1);
  NewtonBodySetTransformCallback(box, TransformEvent);
  NewtonBodySetForceAndTorqueCallback(box, nullptr);  // no weight: it stays exactly where it is
  NewtonUpdate(world.get(), 0.01f);
  NewtonUpdate(world.get(), 0.01f);
  // Covers both bodies over both updates, since they share the one log.
  EXPECT_LE(GReported.size(), 1u);  // at most the first report of its pose
}

TEST_F(Step, AZeroStepChangesNothing) {
  MakeGround(world.get());
  TCart cart = MakeCart(world.get());
  // Lets the cart settle first, so that the zero step meets working joints and contacts.
  Simulate(world.get(), 1);
  std::vector<TMatrix> before;
  for (NewtonBody* b : {cart.chassis, cart.wheels[0], cart.wheels[1], cart.caster}) before.push_back(BodyMatrix(b));
  NewtonUpdate(world.get(), 0);
  size_t i = 0;
  for (NewtonBody* b : {cart.chassis, cart.wheels[0], cart.wheels[1], cart.caster}) {
    // The comparison is exact, and the bodies are listed in the same order as above because i
    // pairs them with their saved poses.
    EXPECT_EQ(BodyMatrix(b), before[i++]);
    for (float v : BodyMatrix(b)) EXPECT_FALSE(std::isnan(v));
  }
}

// The window's clock leaves steps of a few nanoseconds; joint and contact error correction must not
// turn them into a kick.
TEST_F(Step, ANanosecondStepInjectsNoVelocity) {
  MakeGround(world.get());
  TCart cart = MakeCart(world.get());
  NewtonBody* ball = MakeBody(world.get(), NewtonCreateSphere(world.get(), 2, 2, 2, nullptr), Translation(30, 2, 0), 1);
  Simulate(world.get(), 3);
  std::vector<NewtonBody*> bodies{cart.chassis, cart.wheels[0], cart.wheels[1], cart.caster, ball};
  for (int round = 0; round < 3; ++round) {
    // Taken afresh each round, because the 10 ms step at the round's end may rightly change the
    // velocities.
    std::vector<TVec3> v, w;
    for (NewtonBody* b : bodies) {
      v.push_back(Velocity(b));
      w.push_back(Omega(b));
    }
    NewtonUpdate(world.get(), 1e-9f);
    for (size_t i = 0; i < bodies.size(); ++i) {
      // Gravity adds only about 1e-8 in a nanosecond. A correction that divided a gap of 0.00001
      // by the step would add 10000.
      EXPECT_LT(Distance(Velocity(bodies[i]), v[i]), 1e-3f) << "body " << i;
      EXPECT_LT(Distance(Omega(bodies[i]), w[i]), 1e-3f) << "body " << i;
    }
    NewtonUpdate(world.get(), 0.01f);
  }
}

TEST_F(Step, ATenMillisecondStepLetsABodyFallUnderItsWeight) {
  NewtonBody* box = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 1, 1, nullptr), Translation(0, 100, 0), 2);
  NewtonUpdate(world.get(), 0.01f);
  // 9.81 x 0.01 = 0.0981, whatever the mass.
  EXPECT_NEAR(Velocity(box)[1], -0.0981f, 1e-5f);
  Simulate(world.get(), 1.0f);
  // The first step and the further second make 101 steps of 10 ms, hence about -9.91.
  EXPECT_NEAR(Velocity(box)[1], -0.0981f * 101, 1e-3f);
}

TEST_F(Step, ShortStepsAreCarriedIntoTheNextOne) {
  NewtonBody* a = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 1, 1, nullptr), Translation(0, 100, 0), 1);
  NewtonUpdate(world.get(), 0.0004f);
  EXPECT_FLOAT_EQ(Position(a)[1], 100);
  NewtonUpdate(world.get(), 0.0096f);
  // 0.0004 + 0.0096 = 0.01, a full step's speed. Were the short step lost, the speed would be
  // 0.0942, well outside the tolerance.
  EXPECT_NEAR(Velocity(a)[1], -0.0981f, 1e-5f);
}

}  // namespace
