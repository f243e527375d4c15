#pragma once
// A physics world, a scene and hull mesh files written for the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLScene.h"
#include "tools/File3DSWriter.h"

namespace vxtest {

// A box-shaped mesh spanning min..max, as 8 vertices and 12 triangles.
T3DSMesh BoxMesh(const std::string& name, glm::vec3 min, glm::vec3 max);

class RobotTest : public ::testing::Test {
 protected:
  RobotTest();
  ~RobotTest() override;

  // Writes meshes into a file of the test's folder and returns its path.
  std::string WriteMeshFile(const std::vector<T3DSMesh>& meshes, const std::string& name = "hull.3ds");
  // A free-form robot with the test robot's characteristics and a hull file set.
  std::unique_ptr<TKVXFreeFormRobot> MakeTestRobot(const std::string& meshPath);
  std::unique_ptr<TKVXFreeFormRobot> MakeTestRobot() { return MakeTestRobot(WriteMeshFile({DefaultHull()})); }
  // A hull the size of the test robot's chassis in file coordinates.
  static T3DSMesh DefaultHull() { return BoxMesh("Chassis", {-14, 0, -10}, {10, 8, 10}); }

  std::filesystem::path dir;
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  std::unique_ptr<TGLScene> scene = std::make_unique<TGLScene>();
};

// The message of an assertion failure or error, up to the " (file, line n)" that assertions add.
template <class F>
std::string MessageOf(F&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return std::regex_replace(e.what(), std::regex(R"( \([^()]*, line [0-9]+\)$)"), "");
  }
  return "<no exception>";
}

}  // namespace vxtest
