/*
 * Gives each robot test a directory of its own, writes mesh files into it and builds a robot with
 * known dimensions. The files last until the fixture is destroyed, which also destroys the physics
 * world.
 */
#include "RobotFixture.h"

#include <unistd.h>
#include <fstream>

namespace vxtest {

T3DSMesh BoxMesh(const std::string& name, glm::vec3 a, glm::vec3 b) {
  T3DSMesh mesh;
  mesh.name = name;
  // Bits 0, 1 and 2 of i choose b over a for x, y and z: vertex 0 is a, 5 is (b.x, a.y, b.z) and 7
  // is b.
  for (int i = 0; i < 8; ++i) mesh.vertices.push_back({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z});
  mesh.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return mesh;
}

RobotTest::RobotTest() {
  static int counter = 0;
  // The process id separates parallel runs, the counter the tests within one process.
  dir = std::filesystem::temp_directory_path() /
        ("vorlix-robot-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
}

RobotTest::~RobotTest() {
  NewtonDestroy(world);
  std::filesystem::remove_all(dir);
}

std::string RobotTest::WriteMeshFile(const std::vector<T3DSMesh>& meshes, const std::string& name) {
  const auto bytes = Write3DS(meshes);
  const auto path = dir / name;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path.string();
}

std::unique_ptr<TKVXFreeFormRobot> RobotTest::MakeTestRobot(const std::string& meshPath) {
  auto robot = TKVXFreeFormRobot::Create(world, scene.get());
  robot->SetMass(15);
  robot->SetWheelsRadius(5);
  robot->SetWheelsWidth(2);
  robot->SetWheelsMass(0.2f);
  robot->SetWheelsPosition(3);
  robot->SetWheelsDistance(25);
  robot->SetCasterPosition(-10);
  robot->SetMeshFilePath(meshPath);
  return robot;
}

}  // namespace vxtest
