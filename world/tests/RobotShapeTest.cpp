// Robots of other shapes than the stock one: casters anywhere, the axle anywhere along the robot,
// and the check that the robot can stand at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include <glm/glm.hpp>

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLScene.h"
#include "testing/TempDir.h"
#include "tools/MeshWriters.h"
#include "tools/RobotHull.h"
#include "world/RobotDescription.h"
#include "world/TestWorld.h"
#include "world/WorldModel.h"

namespace {

// The stock chassis and wheels; each case says where the axle and the casters are.
std::string ShapedRobot(float wheelsPosition, const std::string& casters, const std::string& more = "") {
  return "{\"Robot\": {\"Mass\": 15, \"WheelsRadius\": 5, \"WheelsWidth\": 2, \"WheelsMass\": 0.2, "
         "\"WheelsPosition\": " +
         std::to_string(wheelsPosition) + ", \"WheelsDistance\": 25, \"Casters\": [" + casters + "], " + more +
         "\"Hull\": {\"File\": \"hull.3ds\"}}}";
}

struct TShape {
  const char* name;
  float wheelsPosition;
  std::string casters;
  std::string more = "";  // further fields, each followed by a comma
};
void PrintTo(const TShape& shape, std::ostream* out) { *out << shape.name; }

// A robot of a file on the bench's ground.
class RobotShape : public ::testing::TestWithParam<TShape> {
 protected:
  RobotShape() {
    FDir.Write("hull.3ds", MakeRobotHull3DS());
    FWorld.CreateWorldBodies(FModel);
  }
  void Build(const std::string& text) {
    const std::string path = FDir.Write("robot.json", Bytes(text));
    FWorld.CreateRobot(FModel.scene->Scene(), LoadRobotDescription(path));
  }
  glm::mat4 ChassisPose() const {
    glm::mat4 m;
    NewtonBodyGetMatrix(FWorld.Robot()->ChassisBody(), &m[0][0]);
    return m;
  }
  double TiltDegrees() const { return glm::degrees(std::acos(std::clamp(ChassisPose()[1][1], -1.0f, 1.0f))); }
  double Heading() const {
    const glm::mat4 m = ChassisPose();
    return std::atan2(-m[0][2], m[0][0]);
  }

  TTempDir FDir;
  TWorldModel FModel = BuiltInWorldModel();
  TTestWorld FWorld;
};

TEST_P(RobotShape, StandsLevelAndDrivesStraight) {
  Build(ShapedRobot(GetParam().wheelsPosition, GetParam().casters, GetParam().more));
  ASSERT_TRUE(FWorld.RobotReady());
  FWorld.Advance(2, MakeMotorSpeeds(0, 0));
  EXPECT_LT(TiltDegrees(), 0.5);
  const double start = Heading();
  const glm::vec3 from(ChassisPose()[3]);
  FWorld.Advance(10, MakeMotorSpeeds(1, 1));
  EXPECT_LT(glm::degrees(std::fabs(std::remainder(Heading() - start, 2 * M_PI))), 1.0);
  EXPECT_LT(TiltDegrees(), 0.5);
  // It rolls on its wheels, at about their R x w of 25 units/s.
  EXPECT_GT(glm::length(glm::vec3(ChassisPose()[3]) - from), 0.9 * 25 * 10);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RobotShape,
    ::testing::Values(TShape{"OneTrailingCaster", 3, "{\"Position\": [-10, 1, 0], \"Radius\": 1}"},
                      // Most of the weight between the axle and the caster, well off the origin.
                      TShape{"CentreOfMassTowardTheCaster", 3, "{\"Position\": [-10, 1, 0], \"Radius\": 1}",
                             "\"CentreOfMass\": [-4, 2, 0], "},
                      // The axle ahead of the origin (forward is -X), two heavier casters behind it.
                      TShape{"TwoCasters", -3,
                             "{\"Position\": [8, 1.5, 8], \"Radius\": 1.5, \"Mass\": 0.05}, "
                             "{\"Position\": [8, 1.5, -8], \"Radius\": 1.5, \"Mass\": 0.05}"},
                      TShape{"FourCasters", 0,
                             "{\"Position\": [-10, 1, 8], \"Radius\": 1}, {\"Position\": [-10, 1, -8], \"Radius\": 1}, "
                             "{\"Position\": [10, 1, 8], \"Radius\": 1}, {\"Position\": [10, 1, -8], \"Radius\": 1}"}),
    [](const auto& info) { return std::string(info.param.name); });

// With its one caster ahead of the axle and the chassis behind it, the robot would tip backwards.
TEST_F(RobotShape, ARobotThatCannotStandIsRefusedWithTheFigures) {
  const std::string path = FDir.Write("robot.json", Bytes(ShapedRobot(3, "{\"Position\": [10, 1, 0], \"Radius\": 1}")));
  try {
    FWorld.CreateRobot(FModel.scene->Scene(), LoadRobotDescription(path));
    FAIL() << "built";
  } catch (const vorlix::Exception& e) {
    // The centre of mass: the chassis of 15 at 0, the wheels of 0.2 each at 3, the caster of 0.01 at 10.
    const double x = (0.4 * 3 + 0.01 * 10) / 15.41;
    const std::string message = e.what();
    const std::string head = path + ": Robot: cannot stand: its centre of mass (x, z) = (";
    ASSERT_EQ(message.rfind(head, 0), 0u) << message;
    EXPECT_NEAR(std::stod(message.substr(head.size())), x, 1e-4) << message;
    const size_t lies = message.find(", 0) lies ");
    ASSERT_NE(lies, std::string::npos) << message;
    EXPECT_NEAR(std::stod(message.substr(lies + 10)), 3 - x, 1e-4) << message;
    EXPECT_NE(message.find(" outside the polygon of its wheels and casters ((3, -12.5), (10, 0), (3, 12.5))"),
              std::string::npos)
        << message;
  }
}

// A centre of mass on the far side of the axle from the only caster: the chassis' weight alone
// would tip it, wherever the frame's origin is.
TEST_F(RobotShape, ACentreOfMassBeyondTheSupportIsRefused) {
  const std::string path =
      FDir.Write("robot.json",
                 Bytes(ShapedRobot(3, "{\"Position\": [-10, 1, 0], \"Radius\": 1}", "\"CentreOfMass\": [6, 0, 0], ")));
  try {
    FWorld.CreateRobot(FModel.scene->Scene(), LoadRobotDescription(path));
    FAIL() << "built";
  } catch (const vorlix::Exception& e) {
    const double x = (15 * 6 + 0.4 * 3 - 0.01 * 10) / 15.41;
    const std::string message = e.what();
    const std::string head = path + ": Robot: cannot stand: its centre of mass (x, z) = (";
    ASSERT_EQ(message.rfind(head, 0), 0u) << message;
    EXPECT_NEAR(std::stod(message.substr(head.size())), x, 1e-3) << message;
  }
}

// What a file gives of the robot's masses, its centre of mass, its hull's place and its tyres is
// what the bodies have.
TEST_F(RobotShape, TheFilesInertiasHullPlaceAndTyresReachTheBodies) {
  Build(
      "{\"Robot\": {\"Mass\": 15, \"WheelsRadius\": 5, \"WheelsWidth\": 2, \"WheelsMass\": 0.2, "
      "\"WheelsPosition\": 3, \"WheelsDistance\": 25, \"Inertia\": [400, 900, 700], \"WheelsInertia\": [1.3, 2.5, "
      "1.3], \"CentreOfMass\": [-1, 4, 0.5], "
      "\"Casters\": [{\"Position\": [-10, 2, 0], \"Radius\": 2, \"Mass\": 0.5}], "
      "\"Tyre\": {\"StaticFriction\": 0.05, \"KineticFriction\": 0.05}, "
      "\"Hull\": {\"File\": \"hull.3ds\", \"Position\": [-2, 13, 0]}}}");
  const TKVXFreeFormRobot& robot = *FWorld.Robot();
  const auto masses = [](const NewtonBody* body) {
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    return glm::vec4(mass, ixx, iyy, izz);
  };
  EXPECT_EQ(masses(robot.ChassisBody()), glm::vec4(15, 400, 900, 700));
  glm::vec3 centre;
  NewtonBodyGetCentreOfMass(robot.ChassisBody(), &centre.x);
  EXPECT_EQ(centre, glm::vec3(-1, 4, 0.5f));
  EXPECT_EQ(masses(robot.Wheels()[1].Body), glm::vec4(0.2f, 1.3f, 2.5f, 1.3f));
  ASSERT_EQ(robot.Casters().size(), 1u);
  EXPECT_EQ(masses(robot.Casters()[0]->Body()), glm::vec4(0.5f, 0.4f * 0.5f * 4, 0.4f * 0.5f * 4, 0.4f * 0.5f * 4));
  float low[3], high[3];
  NewtonBodyGetAABB(robot.ChassisBody(), low, high);
  EXPECT_GE(low[1], 13 - 1e-3) << "the hull's file origin at y = 13, the stock hull's lowest point at its origin";
  // On tyres of friction 0.05 the wheels spin under the robot: far below the R x w of 25 units/s.
  FWorld.Advance(2, MakeMotorSpeeds(1, 1));
  glm::vec3 velocity;
  NewtonBodyGetVelocity(robot.ChassisBody(), &velocity.x);
  EXPECT_LT(glm::length(velocity), 10);
}

// A file that gives the stock robot's shape field by field builds a robot that drives as the stock
// robot does, to the last bit.
TEST_F(RobotShape, TheStockShapeGivenInFullDrivesAsTheStockRobot) {
  Build(
      "{\"Robot\": {\"Mass\": 15, \"WheelsRadius\": 5, \"WheelsWidth\": 2, \"WheelsMass\": 0.2, \"WheelsPosition\": 3, "
      "\"WheelsDistance\": 25, \"Casters\": [{\"Position\": [-10, 1, 0], \"Radius\": 1, \"Mass\": 0.01}, "
      "{\"Position\": [8, 1, 12.5], \"Radius\": 1}, {\"Position\": [8, 1, -12.5], \"Radius\": 1}], "
      "\"Tyre\": {\"StaticFriction\": 2, \"KineticFriction\": 1.8, \"Softness\": 1}, "
      "\"Hull\": {\"File\": \"hull.3ds\", \"Position\": [-2, 3, 0]}}}");
  TWorldModel stockModel = BuiltInWorldModel();
  TTestWorld stock;
  stock.CreateWorldBodies(stockModel);
  TRobotDescription stockRobot = StockRobotDescription(FDir.PathOf("hull.3ds"));
  stock.CreateRobot(stockModel.scene->Scene(), stockRobot);
  for (const TMotorSpeeds& commands : {MakeMotorSpeeds(1, 1), MakeMotorSpeeds(-1, 1), MakeMotorSpeeds(0, 0)}) {
    FWorld.Advance(1, commands);
    stock.Advance(1, commands);
    glm::mat4 m;
    NewtonBodyGetMatrix(stock.Robot()->ChassisBody(), &m[0][0]);
    EXPECT_EQ(ChassisPose(), m);
  }
}

}  // namespace
