// The free-form robot: its mesh file path, its hull visual and its collision hull.
#include <glm/glm.hpp>

#include "RobotFixture.h"
#include "scene/GLFreeForm.h"

using namespace vxtest;

namespace {

using FreeForm = RobotTest;

TEST_F(FreeForm, TheMeshPathIsCheckedInOrderAndSetOnce) {
  auto robot = TKVXFreeFormRobot::Create(world, scene.get());
  EXPECT_EQ(MessageOf([&] { robot->SetMeshFilePath(""); }), "Empty path provided for mesh file");
  const std::string missing = (dir / "nowhere.3ds").string();
  EXPECT_EQ(MessageOf([&] { robot->SetMeshFilePath(missing); }), "File not found(" + missing + ")");
  // The path exists, but existence alone is not enough: a directory is refused with a message of
  // its own.
  EXPECT_EQ(MessageOf([&] { robot->SetMeshFilePath(dir.string()); }), dir.string() + ": is a directory");
  // None of the refused paths was stored, which is why the next call can still succeed.
  EXPECT_EQ(robot->MeshFilePath(), "");

  const std::string hull = WriteMeshFile({DefaultHull()});
  robot->SetMeshFilePath(hull);
  // The same path, an empty one and a missing one give the same message, since the set-once check
  // comes before the others.
  for (const std::string& again : {hull, std::string(), missing})
    EXPECT_EQ(MessageOf([&] { robot->SetMeshFilePath(again); }), "Mesh file path is already set");
  EXPECT_EQ(robot->MeshFilePath(), hull);
}

TEST_F(FreeForm, InitializeWithoutAMeshPathCreatesNothing) {
  auto robot = TKVXFreeFormRobot::Create(world, scene.get());
  // Gets the robot past the mass check, so that the missing path is what stops it.
  robot->SetMass(15);
  EXPECT_EQ(MessageOf([&] { robot->Initialize(); }),
            "Mesh file path must be set before calling TKVXFreeFormRobot.GetRobotVisualObject");
  EXPECT_EQ(scene->Objects().Count(), 0u);
}

TEST_F(FreeForm, TheVisualIsATransparentCopyOfTheHullMaterial) {
  auto robot = MakeTestRobot();
  robot->Initialize();
  auto* visual = dynamic_cast<TGLFreeForm*>(robot->VisualObject());
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(visual->Parent(), &scene->Objects());
  const glm::vec4 colour = visual->Material().FrontProperties().Diffuse().Color();
  // The colour constant has an alpha of 1; the 0.75 is set separately after it.
  EXPECT_EQ(colour, glm::vec4(0.737255f, 0.560784f, 0.560784f, 0.75f));
  EXPECT_EQ(visual->Material().BlendingMode(), bmTransparency);
  // Changing the robot's material after the build must not reach the visual, which holds a copy.
  robot->HullMaterial()->FrontProperties().Diffuse().SetAlpha(1);
  EXPECT_EQ(visual->Material().FrontProperties().Diffuse().Alpha(), 0.75f);
}

TEST_F(FreeForm, OnlyTheFirstMeshMovedByMinusTwoThreeZeroMakesTheHull) {
  // The first mesh has a corner at the file origin; the second lies far off and must not count.
  auto robot = MakeTestRobot(
      WriteMeshFile({BoxMesh("Chassis", {0, 0, 0}, {4, 2, 6}), BoxMesh("Mast", {100, 100, 100}, {101, 101, 101})}));
  robot->Initialize();
  auto* visual = dynamic_cast<TGLFreeForm*>(robot->VisualObject());
  ASSERT_EQ(visual->MeshObjects().size(), 2u);
  // BoxMesh puts its first corner at vertex 0, so the file origin shows the offset directly. The
  // second mesh keeps its file coordinates.
  EXPECT_EQ(visual->MeshObjects()[0].Vertices()[0], glm::vec3(-2, 3, 0));
  EXPECT_EQ(visual->MeshObjects()[1].Vertices()[0], glm::vec3(100, 100, 100));
  float p0[3], p1[3];
  // The box from (0, 0, 0) to (4, 2, 6) moves to (-2, 3, 0) and (2, 5, 6). Had the mast counted,
  // the upper corner would lie near 101.
  NewtonBodyGetAABB(robot->ChassisBody(), p0, p1);
  EXPECT_LT(glm::length(glm::vec3(p0[0], p0[1], p0[2]) - glm::vec3(-2, 3, 0)), 1e-5f);
  EXPECT_LT(glm::length(glm::vec3(p1[0], p1[1], p1[2]) - glm::vec3(2, 5, 6)), 1e-5f);
}

// The file is well formed but its single mesh is hidden, so there is nothing to build a hull from.
// The message has to name the file.
TEST_F(FreeForm, AFileWithoutAUsableMeshIsAnErrorThatLeavesNothingBehind) {
  T3DSMesh hidden = DefaultHull();
  hidden.hidden = true;
  auto robot = MakeTestRobot(WriteMeshFile({hidden}));
  EXPECT_NE(MessageOf([&] { robot->Initialize(); }).find("hull.3ds"), std::string::npos);
  EXPECT_FALSE(robot->Initialized());
  EXPECT_EQ(scene->Objects().Count(), 0u);
}

// The destructor must cope with a chassis, wheels and casters that were never created.
TEST_F(FreeForm, ARobotNeverBuiltFreesOnlyItsMaterial) {
  auto robot = TKVXFreeFormRobot::Create(world, scene.get());
  robot->SetMass(15);
  robot.reset();
  EXPECT_EQ(scene->Objects().Count(), 0u);
  EXPECT_EQ(NewtonWorldGetBodyCount(world), 0);
}

TEST_F(FreeForm, AFlatMeshIsAnErrorNamingTheFileThatLeavesNothingBehind) {
  // Both corners have y = 2, so the box has no height. The file loads and the visual is created;
  // the failure comes only with the collision hull, and the visual must then be removed again.
  const std::string flat = WriteMeshFile({BoxMesh("Plate", {-14, 2, -10}, {10, 2, 10})}, "plate.3ds");
  auto robot = MakeTestRobot(flat);
  EXPECT_EQ(MessageOf([&] { robot->Initialize(); }),
            "Mesh without volume(" + flat + "): its points are all equal, on one line or in one plane");
  EXPECT_FALSE(robot->Initialized());
  EXPECT_EQ(robot->VisualObject(), nullptr);
  EXPECT_EQ(scene->Objects().Count(), 0u);
  EXPECT_EQ(NewtonWorldGetBodyCount(world), 0);
}

}  // namespace
