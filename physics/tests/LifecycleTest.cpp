// Ownership of bodies, shapes and joints, and the destructor callbacks.
#include <vector>

#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

// Checks who owns what in the physics engine: each test creates bodies, shapes and joints,
// releases or destroys them in a chosen order, and then looks at what is left or what was
// reported. The fixture gives each test its own world. The engine's destructor callback receives
// only the body, so destroyed bodies are logged in this file-level vector, and SetUp empties it to
// keep one test's log out of the next.
std::vector<NewtonBody*> GDestroyed;
void RecordDestroyed(NewtonBody* body) { GDestroyed.push_back(body); }

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { GDestroyed.clear(); }
  TWorldPtr world = MakeWorld();
};

TEST_F(Lifecycle, DestructorCallbackRunsForABodyDestroyedAloneAndForThoseLeftInTheWorld) {
  NewtonCollision* box = NewtonCreateBox(world.get(), 1, 1, 1, nullptr);
  NewtonBody* a = NewtonCreateBody(world.get(), box);
  NewtonBody* b = NewtonCreateBody(world.get(), box);
  NewtonBody* c = NewtonCreateBody(world.get(), box);
  // Drops only the creator's hold on the box; the three bodies still use it.
  NewtonReleaseCollision(world.get(), box);
  for (NewtonBody* body : {a, b, c}) NewtonBodySetDestructorCallback(body, RecordDestroyed);

  NewtonDestroyBody(world.get(), b);
  // The destroyed body's pointer is only compared here, never followed.
  EXPECT_EQ(GDestroyed, std::vector<NewtonBody*>{b});
  EXPECT_EQ(NewtonWorldGetBodyCount(world.get()), 2);

  // release() takes the world away from the smart pointer, which would otherwise destroy it a
  // second time at teardown. The two bodies left are reported in creation order, and b is not
  // reported again.
  NewtonDestroy(world.release());
  EXPECT_EQ(GDestroyed, (std::vector<NewtonBody*>{b, a, c}));
}

TEST_F(Lifecycle, ABodyKeepsItsShapeAfterTheCreatorReleasesIt) {
  NewtonCollision* box = NewtonCreateBox(world.get(), 2, 4, 6, nullptr);
  NewtonBody* body = NewtonCreateBody(world.get(), box);
  NewtonReleaseCollision(world.get(), box);
  float p0[3], p1[3];
  NewtonBodyGetAABB(body, p0, p1);
  // Three different edge lengths, so that swapped axes would show as well as a lost shape.
  EXPECT_FLOAT_EQ(p1[0] - p0[0], 2);
  EXPECT_FLOAT_EQ(p1[1] - p0[1], 4);
  EXPECT_FLOAT_EQ(p1[2] - p0[2], 6);
}

TEST_F(Lifecycle, ABodyIsStaticUntilItGetsAMassAndReadsItBackExactly) {
  NewtonBody* ground = MakeGround(world.get());
  NewtonBody* box = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 1, 1, nullptr), Translation(0, 5, 0));
  NewtonBodySetForceAndTorqueCallback(box, Weight);
  Simulate(world.get(), 0.5f);
  // The weight callback is set, but without a mass the half second must not move the body.
  EXPECT_FLOAT_EQ(Position(box)[1], 5);

  NewtonBodySetMassMatrix(box, 0.2f, 0.1f, 0.2f, 0.3f);
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(box, &mass, &ixx, &iyy, &izz);
  EXPECT_EQ(mass, 0.2f);
  EXPECT_EQ(ixx, 0.1f);
  EXPECT_EQ(iyy, 0.2f);
  EXPECT_EQ(izz, 0.3f);
  Simulate(world.get(), 0.5f);
  // Free fall for 0.5 s covers about 9.81 x 0.25 / 2 = 1.23, which takes the box from 5 to about
  // 3.8.
  EXPECT_LT(Position(box)[1], 4);
  EXPECT_FLOAT_EQ(Position(ground)[1], -5);
}

TEST_F(Lifecycle, AJointMayBeDestroyedAfterItsBodiesAndTheWorldFreesJointsLeft) {
  NewtonCollision* sphere = NewtonCreateSphere(world.get(), 1, 1, 1, nullptr);
  NewtonBody* parent = MakeBody(world.get(), NewtonCreateBox(world.get(), 4, 1, 4, nullptr), Translation(0, 3, 0), 15);
  NewtonBody* child = NewtonCreateBody(world.get(), sphere);
  NewtonReleaseCollision(world.get(), sphere);
  NewtonBodySetMatrix(child, Translation(0, 1, 0).data());
  NewtonBodySetMassMatrix(child, 0.01f, 0.01f, 0.01f, 0.01f);
  const float pivot[3] = {0, 1, 0};
  const float pin[3] = {0, 0, 1};
  NewtonJoint* ball = NewtonConstraintCreateBall(world.get(), pivot, child, parent);
  NewtonConstraintCreateHinge(
      world.get(), pivot, pin,
      MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(0, 1, 0), 0.1f),
      parent);  // left for the world to free
  NewtonUpdate(world.get(), 0.01f);

  // Both joints still refer to the parent when it goes, so the next update runs with joints that
  // have lost a body, and the ball joint's handle must still be good for NewtonDestroyJoint.
  NewtonDestroyBody(world.get(), parent);
  NewtonUpdate(world.get(), 0.01f);
  NewtonDestroyJoint(world.get(), ball);
  NewtonDestroyBody(world.get(), child);
  NewtonUpdate(world.get(), 0.01f);
  // Three bodies were made; parent and child are destroyed, which leaves the hinge's sphere.
  EXPECT_EQ(NewtonWorldGetBodyCount(world.get()), 1);
}

TEST_F(Lifecycle, ForEachBodyVisitsEveryBodyInCreationOrderWithTheCallersContext) {
  std::vector<NewtonBody*> visited;
  NewtonBody* ground = MakeGround(world.get());
  NewtonBody* ball = MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(0, 1, 0), 1);
  // The engine takes a plain function pointer, so the lambda captures nothing and reaches the
  // vector through the context argument.
  NewtonWorldForEachBodyDo(
      world.get(),
      [](NewtonBody* body, void* context) { static_cast<std::vector<NewtonBody*>*>(context)->push_back(body); },
      &visited);
  EXPECT_EQ(visited, (std::vector<NewtonBody*>{ground, ball}));
}

}  // namespace
