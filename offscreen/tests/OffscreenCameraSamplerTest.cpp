// Robots' cameras drawn offscreen: the colour of a wall they face, their depth against a range
// finder on the same ray, and the robot's own hull when it lies in their view.
#include "offscreen/OffscreenCameraSampler.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "testing/TempDir.h"
#include "world/Bench.h"
#include "world/RobotSensors.h"

namespace {

using TRgb = std::array<int, 3>;

TRgb PixelAt(const TSensorReading& reading, int width, int x, int y) {
  const std::uint8_t* p = &reading.image[3 * (std::size_t(y) * std::size_t(width) + std::size_t(x))];
  return {p[0], p[1], p[2]};
}

std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// A world of a ground, a red wall across the robot's way (its near face 84 ahead of the camera on
// the hull's front face) and the stock robot carrying the cameras given and a range finder on the
// first camera's optical axis, with their pictures drawn offscreen.
class OffscreenCameraSampler : public testing::Test {
 protected:
  std::unique_ptr<TBench> Bench(const std::string& cameras,
                                const TCameraSamplerFactory& factory = MakeOffscreenCameraSampler) {
    const std::string hull = std::filesystem::absolute("robot3.3ds").string();
    FDir.Write("robot.json", Text(R"({"Robot": {"Mass": 15, "WheelsRadius": 5, "WheelsWidth": 2,
        "WheelsPosition": 3, "WheelsDistance": 25, "CasterPosition": -10, "Hull": {"File": ")" +
                                  hull + R"("}, "Sensors": [)" + cameras + R"(,
        {"Name": "front", "Type": "Range", "Position": [-16, 7, 0], "Period": 0.1, "MaxRange": 1000}]}})"));
    FDir.Write("world.json", Text(R"({"Scene": {"Objects": [
        {"Name": "Ground", "Class": "TGLCube", "CubeWidth": 600, "CubeHeight": 10, "CubeDepth": 600,
         "Position": [0, -5, 0], "Body": {"Static": true}},
        {"Name": "Wall", "Class": "TGLCube", "CubeWidth": 4, "CubeHeight": 300, "CubeDepth": 400,
         "Position": [-102, 100, 0], "Material": {"Diffuse": [0.9, 0.1, 0.1, 1]}, "Body": {"Static": true}}]},
        "Robots": [{"File": "robot.json"}]})"));
    TWorldRequest request;
    request.worldPath = FDir.PathOf("world.json");
    return LoadWorld(request, factory);
  }

  TTempDir FDir;
};

TEST_F(OffscreenCameraSampler, ACameraSeesTheWallItFacesAndItsDepthIsTheRangeFindersDistance) {
  const std::unique_ptr<TBench> bench =
      Bench(R"({"Name": "eye", "Type": "Camera", "Position": [-16, 7, 0], "Width": 33, "Height": 25, "Depth": true})");
  ASSERT_NE(bench->cameraSampler, nullptr);
  const TRobotSensors& sensors = *bench->world->Robots()[0].sensors;
  for (int sample = 0; sample < 3; ++sample) {
    const TSensorReading& eye = sensors.Reading(0);
    ASSERT_EQ(eye.image.size(), 33u * 25 * 3);
    ASSERT_EQ(eye.depth.size(), 33u * 25);
    // Above the horizon the wall fills the view, lit: red well above green and blue.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 33; ++x) {
        const TRgb c = PixelAt(eye, 33, x, y);
        EXPECT_GT(c[0], std::max(c[1], c[2]) + 40) << x << ", " << y;
      }
    // The centre pixel of an odd picture lies on the optical axis, the range finder's beam: a 24-bit
    // depth buffer from 1 to 1000 resolves about z^2 / 2^24 there.
    const double range = sensors.Reading(1).values[0];
    const double depth = eye.depth[12 * 33 + 16];
    EXPECT_NEAR(depth, range, std::max(4 * range * range / 16777216.0, 1e-3)) << "sample " << sample;
    EXPECT_GT(eye.depth[12 * 33], depth) << "a ray off the axis runs farther to the wall";
    bench->world->Advance(0.1, {1, 1});
  }
}

// Worlds built one after another on one renderer, the first freed before the next is made, as a
// world is built again: the renderer is made once, and its pictures are those of a renderer of
// the world's own, whatever lists it kept from the world before.
TEST_F(OffscreenCameraSampler, WorldsBuiltAgainDrawOnTheRendererMadeFirstAsOnTheirOwn) {
  const std::string eye = R"({"Name": "eye", "Type": "Camera", "Position": [-16, 7, 0], "Width": 16, "Height": 12})";
  std::unique_ptr<TOffscreenRenderer> renderer;
  const TCameraSamplerFactory shared = [&](const TGLBaseSceneObject& root) {
    return MakeOffscreenCameraSamplerOn(root, renderer);
  };
  std::unique_ptr<TBench> bench = Bench(eye, shared);
  const TOffscreenRenderer* first = renderer.get();
  ASSERT_NE(first, nullptr);
  bench->world->Advance(1, {1, -1});
  bench.reset();
  bench = Bench(eye, shared);
  EXPECT_EQ(renderer.get(), first);
  const std::unique_ptr<TBench> own = Bench(eye);
  for (int sample = 0; sample < 3; ++sample) {
    EXPECT_EQ(bench->world->Robots()[0].sensors->Reading(0).image, own->world->Robots()[0].sensors->Reading(0).image)
        << "sample " << sample;
    bench->world->Advance(0.2, {1, 0.5});
    own->world->Advance(0.2, {1, 0.5});
  }
}

// As a real camera, it sees its own robot: one ahead of the hull looking back sees the hull's front.
TEST_F(OffscreenCameraSampler, ACameraSeesItsOwnRobotInItsView) {
  const std::unique_ptr<TBench> bench = Bench(
      R"({"Name": "back", "Type": "Camera", "Position": [-36, 7, 0], "Direction": [1, 0, 0], "Width": 16,
          "Height": 12})");
  const TSensorReading& back = bench->world->Robots()[0].sensors->Reading(0);
  ASSERT_EQ(back.image.size(), 16u * 12 * 3);
  EXPECT_TRUE(back.depth.empty());
  // The hull's colour (0.74, 0.56, 0.56), drawn three quarters opaque over the black beyond: red leads.
  const TRgb c = PixelAt(back, 16, 8, 6);
  EXPECT_GT(c[0], 60);
  EXPECT_GT(c[0], c[1] + 4);
  EXPECT_GT(c[0], c[2] + 4);
}

TEST_F(OffscreenCameraSampler, AWorldWithoutACameraMakesNoSampler) {
  TWorldRequest request;
  bool made = false;
  const std::unique_ptr<TBench> bench = LoadWorld(request, [&](const TGLBaseSceneObject& root) {
    made = true;
    return MakeOffscreenCameraSampler(root);
  });
  EXPECT_FALSE(made) << "no context for a world that shows no picture";
  EXPECT_EQ(bench->cameraSampler, nullptr);
}

}  // namespace
