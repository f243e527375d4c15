// Feeds arbitrary bytes to the readers of robot files and world files, which share the JSON
// helpers. The first byte picks the reader (even: a robot file, odd: a world file), the rest is the
// file. A robot file that reads is built on a fresh engine world. A malformed input must end in
// vorlix::Exception; anything else escaping, a sanitizer report, or a robot read with a
// characteristic outside its bounds is a finding.
//
// The files the input names are looked up in a folder of its own (a hull, a robot file, a mesh and
// a controller): an input with a path separator is skipped, so that a path from the input never
// reaches the machine's other files (a FIFO would hang the run).
#include <unistd.h>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLScene.h"
#include "tools/MeshWriters.h"
#include "tools/RobotHull.h"
#include "tools/SampleRobots.h"
#include "world/RobotDescription.h"
#include "world/WorldModel.h"

namespace {

std::filesystem::path GFolder;

void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(GFolder / name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Within(float value, const TBound& bound, bool anySign) {
  if (!std::isfinite(value)) return false;
  const float least = anySign ? -static_cast<float>(bound.most) : static_cast<float>(bound.least);
  return value >= least && value <= static_cast<float>(bound.most);
}

// What the reader promises of a robot it accepts; a characteristic left out is 0.
bool IsWithinBounds(const TRobotDescription& robot) {
  const auto given = [](float value, const TBound& bound) { return value == 0 || Within(value, bound, false); };
  return Within(robot.mass, kRobotMassBound, false) && given(robot.wheelsRadius, kRobotLengthBound) &&
         given(robot.wheelsWidth, kRobotLengthBound) && given(robot.wheelsMass, kWheelsMassBound) &&
         (robot.wheelsPosition == 0 || Within(robot.wheelsPosition, kRobotLengthBound, true)) &&
         given(robot.wheelsDistance, kRobotLengthBound) && Within(robot.casterPosition, kRobotLengthBound, true) &&
         given(robot.maxWheelSpeed, kMaxWheelSpeedBound) && given(robot.motorTorque, kMotorTorqueBound) &&
         robot.wheelsRadius * robot.maxWheelSpeed <= kMostRimSpeed &&
         Within(robot.hullOrientation.scale, kHullScaleBound, false);
}

void ReadAndBuildRobot(std::string_view text) {
  const TRobotDescription description = ReadRobotDescription(text, "fuzz-input.json", GFolder.string());
  if (!IsWithinBounds(description)) __builtin_trap();
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  try {
    TGLScene scene;  // outlives the robot, whose visuals are in it
    MakeRobot(world, scene, description);
  } catch (const vorlix::Exception&) {
    NewtonDestroy(world);
    throw;
  }
  NewtonDestroy(world);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  GFolder = std::filesystem::temp_directory_path() / ("vorlix-fuzz-robot-files-" + std::to_string(getpid()));
  std::filesystem::create_directories(GFolder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(GFolder, ignored);
  });
  WriteFile("robot3.3ds", MakeRobotHull3DS());
  WriteFile("box.stl", WriteBinaryStl(ToTriangleMesh(MakeRobotHullMesh())));
  WriteFile("robot.json", Bytes(R"({"Robot": {"Mass": 15, "WheelsRadius": 5, "WheelsWidth": 2, "WheelsPosition": 3,
                                   "WheelsDistance": 25, "Hull": {"File": "robot3.3ds"}}})"));
  WriteFile("go.py", Bytes("def control(state):\n    return (1, 1)\n"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A JSON escape could spell a separator too.
  if (text.find_first_of("/\\") != std::string_view::npos) return 0;
  try {
    if (data[0] % 2 == 0) {
      ReadAndBuildRobot(text);
    } else {
      ReadWorldModel(text, "fuzz-input.json", GFolder.string());
    }
  } catch (const vorlix::Exception&) {
    // The expected answer to a malformed file.
  }
  return 0;
}
