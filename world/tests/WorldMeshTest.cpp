// The stock robot against static meshes of a world file: a concave bay it drives into, a ramp it
// climbs. Driven as the window drives it (frames of 1/60 s, five times that simulated); figures in
// simulated time.
#include <cmath>
#include <string>

#include "WorldFixture.h"
#include "testing/TempDir.h"
#include "tools/MeshWriters.h"
#include "world/Bench.h"

using namespace vxtest;

namespace {

constexpr float kRollingSpeed = 25;  // R x w of the stock robot: 5 x 5
constexpr double kFrame = 1.0 / 60;

TKeyDownTable Keys(const std::string& letters) {
  TKeyDownTable keys{};
  for (char c : letters) keys[size_t(c)] = true;
  return keys;
}

// A box of the given corners as a closed mesh, faces counter-clockwise seen from outside.
void AddBox(TTriangleMesh& mesh, glm::vec3 lo, glm::vec3 hi) {
  const auto first = std::uint32_t(mesh.vertices.size());
  for (int i = 0; i < 8; ++i) mesh.vertices.emplace_back(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  const std::uint32_t quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& q : quads) {
    mesh.faces.push_back({first + q[0], first + q[1], first + q[2]});
    mesh.faces.push_back({first + q[0], first + q[2], first + q[3]});
  }
}

// A world of the stored scene's ground and one static mesh (its file beside the world file).
class WorldMesh : public ::testing::Test {
 protected:
  void Load(const TTriangleMesh& mesh, glm::vec3 at) {
    dir.Write("mesh.stl", WriteBinaryStl(mesh));
    const std::string world = R"({"Scene": {"Objects": [
        {"Name": "Ground", "Class": "TGLCube", "CubeWidth": 500, "CubeHeight": 10, "CubeDepth": 500,
         "Position": [0, -5, 0], "Body": {"Static": true}},
        {"Name": "Mesh", "Class": "TGLFreeForm", "MeshFile": "mesh.stl", "Position": [)" +
                              std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) +
                              R"(], "Body": {"Static": true}}]}})";
    dir.Write("world.json", std::vector<std::uint8_t>(world.begin(), world.end()));
    TWorldRequest request;
    request.worldPath = dir.PathOf("world.json");
    request.meshPath = hull.Path();
    bench = LoadWorld(request);
  }
  NewtonBody* Chassis() const { return bench->world->Robot()->ChassisBody(); }
  void Frames(const std::string& keys, int frames) {
    for (int i = 0; i < frames; ++i) bench->world->Progress(kFrame, Keys(keys));
  }

  TTempDir dir;
  THullFile hull;
  std::unique_ptr<TBench> bench;
};

// The bay's mouth faces the robot; its convex hull would close the mouth, so a robot that stops at
// the mouth collides with the hull, not with the walls.
TEST_F(WorldMesh, TheRobotDrivesIntoAConcaveBayAndStopsAtItsBackWall) {
  TTriangleMesh bay;
  constexpr float kBack = -48, kHalfWidth = 21, kWall = 3, kHeight = 15;  // mouth at x = 0 of the mesh
  AddBox(bay, {kBack - kWall, 0, -kHalfWidth - kWall}, {kBack, kHeight, kHalfWidth + kWall});  // back wall
  AddBox(bay, {kBack, 0, -kHalfWidth - kWall}, {0, kHeight, -kHalfWidth});                     // side walls
  AddBox(bay, {kBack, 0, kHalfWidth}, {0, kHeight, kHalfWidth + kWall});
  Load(bay, {-40, 0, 0});
  Frames("S", 72);  // 6 s: at 25 a second the robot would be 150 on
  const glm::vec3 stopped = Position(Chassis());
  // The hull reaches 16 ahead of the chassis's origin (and the front caster a little more).
  EXPECT_LT(stopped.x, -40 + kBack + 16 + 4) << "stopped short of the back wall, at " << stopped.x;
  EXPECT_GT(stopped.x, -40 + kBack + 12) << "passed into the back wall";
  EXPECT_LT(std::fabs(stopped.z), 4.0f);
  EXPECT_LT(TiltDegrees(Chassis()), 10.0);
}

// On a 10-degree slope the motors hold the wheels' spin, and the tyres (friction 2 against the
// default group) hold far more than the weight's pull along the slope (tan 10 degrees = 0.18).
TEST_F(WorldMesh, TheRobotClimbsATenDegreeRampAtItsRollingSpeed) {
  TTriangleMesh ramp;
  const float length = 150, rise = length * std::tan(glm::radians(10.0f)), halfWidth = 40;
  // A wedge rising toward -X from its foot at x = 0, closed at its high end.
  ramp.vertices = {{0, 0, -halfWidth},      {0, 0, halfWidth},           {-length, 0, -halfWidth},
                   {-length, 0, halfWidth}, {-length, rise, -halfWidth}, {-length, rise, halfWidth}};
  ramp.faces = {{0, 4, 1}, {1, 4, 5}, {0, 2, 4}, {1, 5, 3}, {2, 3, 5}, {2, 5, 4}, {0, 1, 3}, {0, 3, 2}};
  Load(ramp, {-40, 0, 0});
  const double simulatedFrame = 5 * kFrame;
  double lowest = 1e9, highest = 0;
  int onSlope = 0;
  glm::vec3 last = Position(Chassis());
  for (int frame = 0; frame < 120 && last.x > -40 - length + 25; ++frame) {
    Frames("S", 1);
    const glm::vec3 now = Position(Chassis());
    // Along the slope, once the whole robot is on it and before its front reaches the top.
    if (now.x < -40 - 30 && now.x > -40 - length + 25) {
      const double speed = glm::length(now - last) / simulatedFrame;
      lowest = std::min(lowest, speed);
      highest = std::max(highest, speed);
      ++onSlope;
    }
    last = now;
  }
  ASSERT_GT(onSlope, 10) << "the robot did not climb the ramp";
  EXPECT_GT(lowest, 0.95 * kRollingSpeed);
  EXPECT_LT(highest, 1.05 * kRollingSpeed);
  EXPECT_GT(last.y, 10.0f) << "still at the foot of the ramp";
}

}  // namespace
