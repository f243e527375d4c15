#include "offscreen/OffscreenRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <numbers>

#include <glm/geometric.hpp>

#include "base/Errors.h"
#include "scene/GLCamera.h"
#include "scene/GLObjects.h"
#include "world/Bench.h"
#include "world/SceneDescription.h"

namespace {

// The window's view at its stored size (fVorlix.ui: the window's 715 less the panel's 185 across,
// 592 less the status line's 19 down).
constexpr int kViewWidth = 530;
constexpr int kViewHeight = 573;

using TRgb = std::array<int, 3>;

TRgb PixelAt(const TOffscreenPicture& picture, int x, int y) {
  const std::uint8_t* p = &picture.rgb[3 * (std::size_t(y) * std::size_t(picture.width) + std::size_t(x))];
  return {p[0], p[1], p[2]};
}

TRgb Centre(const TOffscreenPicture& picture) { return PixelAt(picture, picture.width / 2, picture.height / 2); }

float CentreDepth(const TOffscreenPicture& picture) {
  return picture.depth[std::size_t(picture.height / 2) * std::size_t(picture.width) + std::size_t(picture.width / 2)];
}

// One renderer for the suite: its context is made once, as the window makes its own.
class OffscreenRenderer : public testing::Test {
 protected:
  static void SetUpTestSuite() { GRenderer = new TOffscreenRenderer(); }
  static void TearDownTestSuite() {
    delete GRenderer;
    GRenderer = nullptr;
  }
  static TOffscreenRenderer* GRenderer;
};

TOffscreenRenderer* OffscreenRenderer::GRenderer = nullptr;

// The hull's diffuse colour is (0.74, 0.56, 0.56), drawn three quarters opaque: red leads. The
// ground's (0.8, 0.98, 0.42) lets green lead, and the background is black.
bool LooksLikeHull(const TRgb& c) { return c[0] > 60 && c[0] > c[1] + 4 && c[0] > c[2] + 4; }

TEST_F(OffscreenRenderer, DrawsTheBuiltInWorldAsTheWindowStartsIt) {
  const std::unique_ptr<TBench> bench = LoadWorld(TWorldRequest{});
  TStoredScene& scene = *bench->model.scene;
  TGLCamera& camera = *scene.ViewerCamera();
  // As the window: its camera aims at the driven robot's hull.
  camera.SetTargetObject(bench->world->RobotVisualObject(0));
  const TOffscreenPicture picture = GRenderer->Render(scene.Scene().Objects(), camera, kViewWidth, kViewHeight);
  ASSERT_EQ(picture.width, kViewWidth);
  ASSERT_EQ(picture.height, kViewHeight);
  ASSERT_EQ(picture.rgb.size(), std::size_t(kViewWidth) * kViewHeight * 3);
  EXPECT_TRUE(picture.depth.empty());

  int background = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) background += PixelAt(picture, x, y) == TRgb{0, 0, 0};
  EXPECT_GT(background, 0) << "the sky above the ground's far edge";
  EXPECT_LT(background, picture.width * picture.height / 2);
  // Row 0 is the top: the sky is there, the ground at the bottom.
  EXPECT_EQ(PixelAt(picture, 5, 5), (TRgb{0, 0, 0}));
  const TRgb ground = PixelAt(picture, 5, picture.height - 5);
  EXPECT_GT(ground[1], ground[0]) << ground[0] << " " << ground[1] << " " << ground[2];
  const TRgb centre = Centre(picture);
  EXPECT_TRUE(LooksLikeHull(centre)) << centre[0] << " " << centre[1] << " " << centre[2];

  bench->world->RobotVisualObject(0)->SetVisible(false);
  const TRgb without = Centre(GRenderer->Render(scene.Scene().Objects(), camera, kViewWidth, kViewHeight));
  EXPECT_FALSE(LooksLikeHull(without)) << without[0] << " " << without[1] << " " << without[2];
}

// A wall of one colour, unlit parts aside: a large box in front of an eye at the origin.
class OffscreenWall : public OffscreenRenderer {
 protected:
  void SetUp() override {
    auto& wall = *FRoot.AddNewChild<TGLCube>();
    wall.SetCubeWidth(400);
    wall.SetCubeHeight(400);
    wall.SetCubeDepth(2);
    // Its front face at z = -kWallDistance.
    wall.SetPosition({0, 0, -kWallDistance - 1});
    // Lit by the scene's default ambient light only, emission carries the colour unchanged.
    wall.Material().FrontProperties().Emission().SetColor(glm::vec4(kWallColour, 1.0f));
    wall.Material().FrontProperties().Diffuse().SetColor(glm::vec4(0, 0, 0, 1));
    wall.Material().FrontProperties().Ambient().SetColor(glm::vec4(0, 0, 0, 1));
  }
  static constexpr float kWallDistance = 40;
  static constexpr glm::vec3 kWallColour{0.2f, 0.6f, 0.8f};
  TGLDummyCube FRoot;
};

// An eye looking along -Z from `place`, +Y up.
glm::mat4 EyeAt(glm::vec3 place) {
  glm::mat4 eye(1.0f);
  eye[3] = glm::vec4(place, 1.0f);
  return eye;
}

TEST_F(OffscreenWall, CameraSeesTheWallsColourAtItsCentre) {
  const TOffscreenPicture picture = GRenderer->RenderFrom(FRoot, EyeAt({0, 0, 0}), 60, 0.1, 200, 160, 120);
  const TRgb centre = Centre(picture);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], kWallColour[i] * 255, 1.5) << i;
  EXPECT_TRUE(picture.depth.empty());
}

// Depth comes back as the distance along each pixel's ray: the wall's perpendicular distance over
// the cosine between that ray and the optical axis, so a pixel off the axis reads farther. A 24-bit
// depth buffer holds the window depth d = f (1 - n / z) / (f - n) in steps of 2^-24, which at
// distance z are dz = z^2 (f - n) / (f n 2^24) wide: with n = 0.1 and f = 200, 0.00095 at 40 and
// 0.0038 at 80. The tolerance is four steps: the vertices' transformation and llvmpipe's
// rasteriser work in single precision, whose rounding of d (a few parts in 2^24 near 1) is as
// large as a step; 40 units away the centre was measured 2.0 steps long.
struct TDepthCase {
  const char* name;
  double fieldOfView;
  double nearDistance, farDistance;
  float eyeZ;  // the eye's place on the wall's normal
  int width, height;
};

class OffscreenWallDepth : public OffscreenWall, public testing::WithParamInterface<TDepthCase> {};

double DepthStep(double z, double n, double f) { return z * z * (f - n) / (f * n * double(1 << 24)); }

TEST_P(OffscreenWallDepth, IsTheDistanceAlongEachPixelsRay) {
  const TDepthCase& c = GetParam();
  const TOffscreenPicture picture = GRenderer->RenderFrom(FRoot, EyeAt({0, 0, c.eyeZ}), c.fieldOfView, c.nearDistance,
                                                          c.farDistance, c.width, c.height, true);
  ASSERT_EQ(picture.depth.size(), std::size_t(c.width) * std::size_t(c.height));
  const double perpendicular = kWallDistance + c.eyeZ;
  // The rays through pixel centres: tan of the horizontal half angle over half the width per pixel.
  const double tanHalf = std::tan(c.fieldOfView * std::numbers::pi / 360.0);
  const auto expected = [&](int x, int y) {
    const double a = (2.0 * (x + 0.5) / c.width - 1.0) * tanHalf;
    const double b = (1.0 - 2.0 * (y + 0.5) / c.height) * tanHalf * c.height / c.width;
    return perpendicular * std::sqrt(1 + a * a + b * b);
  };
  const int x = c.width / 2, y = c.height / 2;
  const double step = DepthStep(expected(x, y), c.nearDistance, c.farDistance);
  EXPECT_NEAR(CentreDepth(picture), expected(x, y), 4 * step);
  // A corner's ray is the longest; the wall fills the view.
  const float corner = picture.depth[0];
  EXPECT_NEAR(corner, expected(0, 0), 4 * DepthStep(expected(0, 0), c.nearDistance, c.farDistance));
  EXPECT_GT(corner, CentreDepth(picture) * 1.1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OffscreenWallDepth,
                         testing::Values(TDepthCase{"Near", 60, 0.1, 200, 0, 160, 120},
                                         TDepthCase{"Far", 60, 0.1, 200, 40, 160, 120},
                                         TDepthCase{"WideOddSize", 90, 0.5, 1000, 10, 641, 479}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffscreenWall, NothingDrawnIsInfinitelyFar) {
  // Looking away from the wall: nothing but the background.
  glm::mat4 eye(1.0f);
  eye[0] = glm::vec4(-1, 0, 0, 0);
  eye[2] = glm::vec4(0, 0, -1, 0);
  const TOffscreenPicture picture = GRenderer->RenderFrom(FRoot, eye, 60, 0.1, 200, 32, 24, true);
  for (std::size_t i = 0; i < picture.depth.size(); ++i)
    ASSERT_EQ(picture.depth[i], std::numeric_limits<float>::infinity()) << i;
  EXPECT_EQ(Centre(picture), (TRgb{0, 0, 0}));
  // Farther than the far plane is nothing too.
  const TOffscreenPicture beyond = GRenderer->RenderFrom(FRoot, EyeAt({0, 0, 0}), 60, 0.1, 30, 32, 24, true);
  EXPECT_EQ(CentreDepth(beyond), std::numeric_limits<float>::infinity());
}

TEST_F(OffscreenRenderer, RefusesPicturesWithoutArea) {
  TGLDummyCube root;
  for (const auto& [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{100000, 10}})
    EXPECT_THROW(GRenderer->RenderFrom(root, EyeAt({0, 0, 0}), 60, 0.1, 10, w, h), vorlix::Exception) << w << "x" << h;
  // Still usable afterwards.
  EXPECT_EQ(GRenderer->RenderFrom(root, EyeAt({0, 0, 0}), 60, 0.1, 10, 8, 8).rgb.size(), 8u * 8u * 3u);
}

// Without any EGL implementation to load (the vendor library list of libglvnd pointed at nothing),
// making the renderer fails, saying what is missing. In a process of its own: EGL's vendors are
// loaded once per process.
TEST(OffscreenRendererDeathTest, SaysWhatIsMissingWithoutEgl) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/vendor.json", 1);
        setenv("__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent", 1);
        try {
          TOffscreenRenderer renderer;
        } catch (const vorlix::Exception& e) {
          std::cerr << e.what() << '\n';
          std::exit(3);
        }
        std::exit(0);
      },
      testing::ExitedWithCode(3), "offscreen pictures need an EGL display");
}

}  // namespace
