// What Initialize builds: chassis mass model, wheels, casters, their poses and ownership; the motors.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "RobotFixture.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"

using namespace vxtest;

namespace {

struct TMassMatrix {
  float mass, Ixx, Iyy, Izz;
};
TMassMatrix MassOf(const NewtonBody* body) {
  TMassMatrix m;
  NewtonBodyGetMassMatrix(body, &m.mass, &m.Ixx, &m.Iyy, &m.Izz);
  return m;
}
// The engine's 16 floats line up with glm's columns: columns 0 to 2 are the body's local axes in
// world space, column 3 is its position.
glm::mat4 Pose(const NewtonBody* body) {
  glm::mat4 m;
  NewtonBodyGetMatrix(body, glm::value_ptr(m));
  return m;
}
glm::vec3 Omega(const NewtonBody* body) {
  glm::vec3 w;
  NewtonBodyGetOmega(body, &w.x);
  return w;
}
// Bounds the length of the difference, not each component by itself, and prints the actual vector
// on failure.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
  EXPECT_LT(glm::length(actual - expected), tolerance) << actual.x << ", " << actual.y << ", " << actual.z;
}

using Build = RobotTest;

TEST_F(Build, TheChassisGetsTheMassAndABoxInertiaFromItsHull) {
  auto robot = MakeTestRobot();
  robot->Initialize();
  EXPECT_EQ(NewtonBodyGetUserData(robot->ChassisBody()), robot->VisualObject());
  // The hull spans 24 x 8 x 20 once moved by (-2, 3, 0): k = 0.7 x 15.
  const TMassMatrix m = MassOf(robot->ChassisBody());
  // Each moment uses the two extents across its axis: Ixx takes 8 and 20, so 10.5 x 464 / 12 =
  // 406. In the same way Iyy is 854 and Izz is 560.
  EXPECT_EQ(m.mass, 15.0f);
  EXPECT_NEAR(m.Ixx, 10.5f * (64 + 400) / 12, 1e-2f);
  EXPECT_NEAR(m.Iyy, 10.5f * (576 + 400) / 12, 1e-2f);
  EXPECT_NEAR(m.Izz, 10.5f * (576 + 64) / 12, 1e-2f);
}

// Three different extents make a swapped axis visible. With k = 0.7 x 10 = 7, the squares 4, 16
// and 36 pair up as 16 + 36 = 52 for Ixx, 4 + 36 = 40 for Iyy and 4 + 16 = 20 for Izz. The hull
// offset moves the box but leaves its extents alone.
TEST_F(Build, ABoxOfTwoByFourBySixAndMassTenGivesTheBoxFormula) {
  auto robot = TKVXFreeFormRobot::Create(world, scene.get());
  robot->SetMass(10);
  robot->SetWheelsRadius(5);
  robot->SetWheelsWidth(2);
  robot->SetWheelsPosition(3);
  robot->SetWheelsDistance(25);
  robot->SetMeshFilePath(WriteMeshFile({BoxMesh("Box", {0, 0, 0}, {2, 4, 6})}));
  robot->Initialize();
  const TMassMatrix m = MassOf(robot->ChassisBody());
  EXPECT_NEAR(m.Ixx, 7 * 52 / 12.0f, 1e-4f);
  EXPECT_NEAR(m.Iyy, 7 * 40 / 12.0f, 1e-4f);
  EXPECT_NEAR(m.Izz, 7 * 20 / 12.0f, 1e-4f);
  EXPECT_NEAR(MassOf(robot->Wheels()[0].Body).mass, 0.5f, 1e-6f);  // unset: mass / 20
}

TEST_F(Build, TheWheelsStandAtTheirSidesWithTheirInertiaAndMass) {
  auto robot = MakeTestRobot();
  robot->Initialize();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const NewtonBody* wheel = robot->Wheels()[size_t(i)].Body;
    const glm::mat4 pose = Pose(wheel);
    // x is the wheels' position, y the radius of 5 so that the wheel touches the ground at 0, and
    // z half the distance of 25 to either side.
    ExpectNear(glm::vec3(pose[3]), {3, 5, i == 0 ? -12.5f : 12.5f});
    ExpectNear(glm::vec3(pose[1]), {0, 0, 1});  // the axle
    ExpectNear(glm::vec3(pose[2]), {0, -1, 0});
    const TMassMatrix m = MassOf(wheel);
    EXPECT_EQ(m.mass, 0.2f);
    // About the axle: 0.2 x 25 / 2 = 2.5. Across it: 0.2 x (3 x 25 + 4) / 12 = 15.8 / 12 = 79 /
    // 60.
    EXPECT_FLOAT_EQ(m.Ixx, 2.5f);
    EXPECT_FLOAT_EQ(m.Iyy, 79 / 60.0f);
    EXPECT_FLOAT_EQ(m.Izz, 79 / 60.0f);
    // User data is a void pointer stored from a TGLBaseSceneObject pointer, so it must be cast
    // back to that type before the dynamic_cast can find the cylinder.
    auto* hub = static_cast<TGLBaseSceneObject*>(NewtonBodyGetUserData(wheel));
    auto* cylinder = dynamic_cast<TGLCylinder*>(hub);
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->Parent(), &scene->Objects());
    // The hub ends at the middle of the tyre tube: 5 - 2 / 2 = 4. Its height is 0.75 x 2 = 1.5,
    // and the tube radius of 1 brings the wheel back to 5 in all.
    EXPECT_EQ(cylinder->TopRadius(), 4.0f);
    EXPECT_EQ(cylinder->Height(), 1.5f);
    auto* tyre = dynamic_cast<TGLTorus*>(cylinder->Children(0));
    ASSERT_NE(tyre, nullptr);
    EXPECT_EQ(tyre->MajorRadius(), 4.0f);
    EXPECT_EQ(tyre->MinorRadius(), 1.0f);
    EXPECT_EQ(tyre->Material().FrontProperties().Diffuse().Color(), glm::vec4(0, 0.5f, 0, 1));
  }
}

TEST_F(Build, TheCastersComeInOrderWithTheirMassAndSpheres) {
  auto robot = MakeTestRobot();
  robot->Initialize();
  ASSERT_EQ(robot->Casters().size(), 3u);
  // The first x is the caster position given to the robot; the other two are wheels' position plus
  // radius, 3 + 5 = 8, at half the wheel distance to each side. All centres sit one caster radius
  // above the ground.
  const glm::vec3 expected[] = {{-10, 1, 0}, {8, 1, 12.5f}, {8, 1, -12.5f}};
  for (size_t i = 0; i < 3; ++i) {
    const TBallCaster& caster = *robot->Casters()[i];
    ExpectNear(glm::vec3(Pose(caster.Body())[3]), expected[i]);
    const TMassMatrix m = MassOf(caster.Body());
    EXPECT_EQ(m.mass, 0.01f);
    EXPECT_EQ(m.Ixx, 0.01f);
    EXPECT_EQ(NewtonBodyGetUserData(caster.Body()), static_cast<TGLBaseSceneObject*>(caster.Sphere()));
    EXPECT_EQ(caster.Sphere()->Radius(), 1.0f);
  }
}

// An unset position stays 0 and is accepted, unlike the wheel dimensions, which must be above 0.
TEST_F(Build, ACasterPositionNeverSetPutsTheCentreCasterAtTheOrigin) {
  auto robot = TKVXFreeFormRobot::Create(world, scene.get());
  robot->SetMass(15);
  robot->SetWheelsRadius(5);
  robot->SetWheelsWidth(2);
  robot->SetWheelsPosition(3);
  robot->SetWheelsDistance(25);
  robot->SetMeshFilePath(WriteMeshFile({DefaultHull()}));
  robot->Initialize();
  ExpectNear(glm::vec3(Pose(robot->Casters()[0]->Body())[3]), {0, 1, 0});
}

TEST_F(Build, ASecondInitializeCreatesNothing) {
  auto robot = MakeTestRobot();
  robot->Initialize();
  const auto objects = scene->Objects().Count();
  const int bodies = NewtonWorldGetBodyCount(world);
  robot->Initialize();
  EXPECT_EQ(scene->Objects().Count(), objects);
  EXPECT_EQ(NewtonWorldGetBodyCount(world), bodies);
}

TEST_F(Build, DestroyingTheRobotReleasesEveryBodyJointAndVisual) {
  auto robot = MakeTestRobot();
  robot->Initialize();
  // The tyres are children of their hubs, so this count of direct children leaves them out.
  EXPECT_EQ(scene->Objects().Count(), 6u);  // hull, two wheel hubs, three caster spheres
  EXPECT_EQ(NewtonWorldGetBodyCount(world), 6);
  robot.reset();
  EXPECT_EQ(scene->Objects().Count(), 0u);
  EXPECT_EQ(NewtonWorldGetBodyCount(world), 0);
}

// Builds a caster by hand, without a robot, so that only its own destructor can account for what
// disappears.
TEST_F(Build, FreeingACasterRemovesItsJointBodyAndSphere) {
  NewtonCollision* box = NewtonCreateBox(world, 4, 4, 4, nullptr);
  NewtonBody* chassis = NewtonCreateBody(world, box);
  // The body holds its own reference to the shape, so the creator's reference can be given up at
  // once.
  NewtonReleaseCollision(world, box);
  NewtonBodySetMassMatrix(chassis, 15, 1, 1, 1);
  NewtonCollision* ball = NewtonCreateSphere(world, 1, 1, 1, nullptr);
  NewtonBody* body = NewtonCreateBody(world, ball);
  NewtonReleaseCollision(world, ball);
  NewtonBodySetMassMatrix(body, 0.01f, 0.01f, 0.01f, 0.01f);
  const float pivot[3] = {0, 0, 0};
  NewtonJoint* joint = NewtonConstraintCreateBall(world, pivot, body, chassis);
  auto* sphere = scene->Objects().AddNewChild<TGLSphere>();
  delete new TBallCaster(body, joint, sphere);
  EXPECT_EQ(scene->Objects().Count(), 0u);
  // The chassis is left: the caster owns its ball body but not the body it is jointed to.
  EXPECT_EQ(NewtonWorldGetBodyCount(world), 1);
}

TEST_F(Build, MotorCommandsSpinTheWheelsAboutTheirAxles) {
  auto robot = MakeTestRobot();
  robot->Initialize();
  robot->SetMotorSpeeds(MakeMotorSpeeds(1, 1));
  // A command is a fraction of the maximum wheel speed, here 5, so 1 gives 5 and 0.5 gives 2.5.
  EXPECT_EQ(robot->WheelSpeeds(), (std::array<float, 2>{5, 5}));
  ExpectNear(Omega(robot->Wheels()[0].Body), {0, 0, 5});
  ExpectNear(Omega(robot->Wheels()[1].Body), {0, 0, 5});
  robot->SetMotorSpeeds(MakeMotorSpeeds(0.5f, -0.5f));
  EXPECT_EQ(robot->WheelSpeeds(), (std::array<float, 2>{2.5f, -2.5f}));

  // Turned a quarter about Y, the axles point along world X: the wheels spin about that.
  const glm::mat4 turned = glm::rotate(glm::mat4(1), glm::radians(90.0f), glm::vec3(0, 1, 0));
  // Has to turn the wheel bodies along with the chassis, since SetMotorSpeeds takes the axle from
  // each wheel's current matrix.
  robot->SetMatrix(glm::value_ptr(turned));
  robot->SetMotorSpeeds(MakeMotorSpeeds(1, 1));
  // The fourth component of 0 makes this a direction, which is turned but not shifted: (0, 0, 5)
  // becomes (5, 0, 0).
  ExpectNear(Omega(robot->Wheels()[0].Body), glm::vec3(turned * glm::vec4(0, 0, 5, 0)), 1e-3f);
}

// A wheel commanded to exactly 0 (or -0) is braked by its hinge; any other command, however small,
// is its motor's speed relative to the chassis. Either way a spin given to the wheel is gone within
// a step.
TEST_F(Build, AZeroCommandBrakesTheWheelAndAnyOtherIsTheMotorsSpeed) {
  auto robot = MakeTestRobot();
  robot->Initialize();
  struct TCase {
    float command;
    float hingeSpeed;
  };
  // Negative zero compares equal to 0 and so takes the brake branch. The smallest command, 0.02,
  // gives 0.02 x 5 = 0.1 and must reach the motor branch.
  for (const TCase& c : {TCase{0.0f, 0}, TCase{-0.0f, 0}, TCase{0.02f, 0.1f}, TCase{-0.5f, -2.5f}, TCase{1, 5}}) {
    SCOPED_TRACE(c.command);
    robot->SetMotorSpeeds(MakeMotorSpeeds(c.command, 1));
    // Replaces the spin that SetMotorSpeeds has just given the wheel, so that only the hinge
    // callback can bring it to the expected speed. For 0.1 and a chassis at rest, the motor asks
    // for (0.1 - 3) / 0.01 = -290 rad/s² over the step.
    const glm::vec3 spin = glm::vec3(Pose(robot->Wheels()[0].Body)[1]) * 3.0f;
    NewtonBodySetOmega(robot->Wheels()[0].Body, &spin.x);
    const float angle = NewtonHingeGetJointAngle(robot->Wheels()[0].Hinge);
    NewtonUpdate(world, 0.01f);
    EXPECT_NEAR(NewtonHingeGetJointOmega(robot->Wheels()[0].Hinge), c.hingeSpeed, 0.01f);
    if (c.hingeSpeed == 0) {
      // The brake must also hold the wheel where it was, not merely end the step at zero speed.
      EXPECT_NEAR(NewtonHingeGetJointAngle(robot->Wheels()[0].Hinge), angle, 1e-4f);
    }
  }
}

}  // namespace
