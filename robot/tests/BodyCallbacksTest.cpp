// The shared body callbacks: weight, and the body's pose written into its scene object.
#include <glm/gtc/type_ptr.hpp>

#include "robot/BodyCallbacks.h"
#include "scene/GLObjects.h"
#include "scene/GLScene.h"
#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

TEST(BodyCallbacks, WeightPullsDownAtGAndThePoseReachesTheSceneObject) {
  TWorldPtr world = MakeWorld();
  TGLScene scene;
  auto* ball = scene.Objects().AddNewChild<TGLSphere>();
  // The mass of 2 shows that the force scales with mass: after 1 s from rest the speed is still
  // 9.81, not half or double.
  NewtonBody* body = MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(3, 50, 0), 2);
  NewtonBodySetUserData(body, static_cast<TGLBaseSceneObject*>(ball));
  NewtonBodySetForceAndTorqueCallback(body, ApplyGravity);
  NewtonBodySetTransformCallback(body, SetBodyTransform);
  Simulate(world.get(), 1);
  EXPECT_NEAR(Velocity(body)[1], -9.81f, 1e-3f);
  const TMatrix pose = BodyMatrix(body);
  // Compared exactly, since the callback should hand the pose over without any arithmetic on it.
  EXPECT_EQ(glm::make_mat4(pose.data()), ball->Matrix());
}

// No user data is set on this body, so SetBodyTransform runs with no scene object to write to. The
// drop below 50 proves that the step completed.
TEST(BodyCallbacks, ABodyWithoutASceneObjectIsLeftAlone) {
  TWorldPtr world = MakeWorld();
  NewtonBody* body = MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(0, 50, 0), 1);
  NewtonBodySetForceAndTorqueCallback(body, ApplyGravity);
  NewtonBodySetTransformCallback(body, SetBodyTransform);
  Simulate(world.get(), 0.1f);
  EXPECT_LT(Position(body)[1], 50);
}

}  // namespace
