#include "render/GLSceneRenderer.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "OffscreenGL.h"
#include "base/Errors.h"
#include "render/GLErrors.h"
#include "scene/GLFreeForm.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLLightSource.h"
#include "scene/GLObjects.h"
#include "scene/GLScene.h"

namespace {

constexpr int kSize = 200;

::testing::AssertionResult ColourNear(QRgb actual, const glm::vec3& expected, int tolerance = 2) {
  const int want[3] = {int(std::lround(expected.r * 255)), int(std::lround(expected.g * 255)),
                       int(std::lround(expected.b * 255))};
  const int got[3] = {qRed(actual), qGreen(actual), qBlue(actual)};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(got[i] - want[i]) > tolerance) {
      return ::testing::AssertionFailure()
             << "colour (" << got[0] << ", " << got[1] << ", " << got[2] << "), expected (" << want[0] << ", "
             << want[1] << ", " << want[2] << ") within " << tolerance;
    }
  }
  return ::testing::AssertionSuccess();
}

// Lit by its emission alone (no ambient term), with the diffuse alpha that blending uses.
void MakeEmissive(TGLCustomSceneObject& object, const glm::vec3& colour, float alpha = 1.0f,
                  TBlendingMode blending = bmOpaque) {
  TGLFaceProperties& front = object.Material().FrontProperties();
  front.Ambient().SetColor(glm::vec4(0, 0, 0, 1));
  front.Diffuse().SetColor(glm::vec4(0, 0, 0, alpha));
  front.Emission().SetColor(glm::vec4(colour, 1));
  object.Material().SetBlendingMode(blending);
}

// A camera on +Z looking at the origin with +Y up, 20 units away.
class SceneRendering : public ::testing::Test {
 protected:
  SceneRendering() {
    FTarget = Root().AddNewChild<TGLDummyCube>();
    FCamera = Root().AddNewChild<TGLCamera>();
    FCamera->SetPosition(glm::vec3(0, 0, 20));
    FCamera->SetTargetObject(FTarget);
    FCamera->SetDepthOfView(1000);
  }

  TGLBaseSceneObject& Root() { return FScene.Objects(); }
  TGLCamera& Camera() { return *FCamera; }

  QImage Render(int width = kSize, int height = kSize, const glm::vec4& background = glm::vec4(0, 0, 0, 1)) {
    return FGL.Render(Root(), *FCamera, width, height, background);
  }

  // The pixel (column, row from the top) where a world point lands.
  QPoint PixelOf(const glm::vec3& world, int width = kSize, int height = kSize) const {
    const glm::vec3 window = glm::project(world, FCamera->ViewMatrix(), FCamera->ProjectionMatrix(width, height),
                                          glm::vec4(0, 0, width, height));
    return QPoint(int(std::floor(window.x)), int(std::floor(height - window.y)));
  }

  QRgb At(const QImage& image, const glm::vec3& world) const {
    return image.pixel(PixelOf(world, image.width(), image.height()));
  }

  TOffscreenGL FGL;

 private:
  TGLScene FScene;
  TGLDummyCube* FTarget;
  TGLCamera* FCamera;
};

TEST_F(SceneRendering, EmptySceneShowsTheBackgroundColour) {
  const QImage image = Render(kSize, kSize, glm::vec4(0.2f, 0.4f, 0.6f, 1));
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(ColourNear(image.pixel(0, 0), {0.2f, 0.4f, 0.6f}, 1));
  EXPECT_TRUE(ColourNear(image.pixel(kSize / 2, kSize / 2), {0.2f, 0.4f, 0.6f}, 1));
}

// One light on the red-brown cube's front face; the material's diffuse colour times the cosine of
// the light's angle, plus OpenGL's global ambient 0.2 times the material's ambient 0.2.
struct TLightCase {
  const char* name;
  glm::vec3 lightPosition;  // in the light's parent's frame
  glm::vec3 spotDirection;
  float spotCutOff;
  glm::vec3 parentOffset;  // the light hangs under a group moved by this
  float expectedDiffuseFactor;
};

void PrintTo(const TLightCase& c, std::ostream* os) { *os << c.name; }

const glm::vec3 kCubeDiffuse(0.6f, 0.2f, 0.1f);
constexpr float kGlobalAmbient = 0.2f * 0.2f;

const TLightCase kLightCases[] = {
    {"HeadOn", {0, 0, 20}, {0, 0, -1}, 30, {0, 0, 0}, 1.0f},
    // Only a light placed in world space (after the view) meets the cube from the side.
    {"FromTheSideInWorldSpace", {15, 0, 15}, {-1, 0, -1}, 5, {0, 0, 0}, std::sqrt(0.5f)},
    {"PositionInParentFrame", {5, 0, 0}, {0, 0, -1}, 10, {-5, 0, 20}, 1.0f},
    {"SpotAimedAway", {0, 0, 20}, {0, 1, 0}, 30, {0, 0, 0}, 0.0f},
    {"BehindTheFace", {0, 0, -20}, {0, 0, 1}, 30, {0, 0, 0}, 0.0f},
};

class LitCube : public SceneRendering, public ::testing::WithParamInterface<TLightCase> {};

TEST_P(LitCube, FrontFaceTakesTheLightsDiffuseTerm) {
  const TLightCase& c = GetParam();
  auto* group = Root().AddNewChild<TGLDummyCube>();
  group->SetPosition(c.parentOffset);
  auto* light = group->AddNewChild<TGLLightSource>();
  light->SetPosition(c.lightPosition);
  light->SetSpotDirection(c.spotDirection);
  light->SetSpotCutOff(c.spotCutOff);
  light->Specular().SetColor(glm::vec4(0, 0, 0, 1));
  auto* cube = Root().AddNewChild<TGLCube>();
  cube->Material().FrontProperties().Diffuse().SetColor(glm::vec4(kCubeDiffuse, 1));

  const QImage image = Render();
  EXPECT_TRUE(
      ColourNear(At(image, {0, 0, 0.5f}), glm::vec3(kGlobalAmbient) + c.expectedDiffuseFactor * kCubeDiffuse, 4));
}

INSTANTIATE_TEST_SUITE_P(Lights, LitCube, ::testing::ValuesIn(kLightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Back faces of closed primitives are not drawn; a mirroring matrix turns the winding round, and
// the face toward the light and the camera is still its lit front, not its unlit back.
TEST_F(SceneRendering, MirroredCubeShowsItsLitFront) {
  auto* light = Root().AddNewChild<TGLLightSource>();
  light->SetPosition({0, 0, 20});
  light->SetSpotDirection({0, 0, -1});
  light->SetSpotCutOff(30);
  light->Specular().SetColor(glm::vec4(0, 0, 0, 1));
  auto* cube = Root().AddNewChild<TGLCube>();
  cube->Material().FrontProperties().Diffuse().SetColor(glm::vec4(kCubeDiffuse, 1));
  cube->SetMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(-2, 1, 1)));
  EXPECT_TRUE(ColourNear(At(Render(), {0, 0, 0.5f}), glm::vec3(kGlobalAmbient) + kCubeDiffuse, 4));
}

// Each shape's true extent: points on it are drawn, points just beyond it are not.
struct TShapeCase {
  const char* name;
  std::function<void(TGLBaseSceneObject& root)> add;
  glm::vec3 cameraPosition;
  std::vector<glm::vec3> covered, uncovered;
};

void PrintTo(const TShapeCase& c, std::ostream* os) { *os << c.name; }

template <class T>
T& AddWhite(TGLBaseSceneObject& root) {
  T* object = root.AddNewChild<T>();
  MakeEmissive(*object, {1, 1, 1});
  return *object;
}

const TShapeCase kShapeCases[] = {
    {"CubeWiderThanHigh",
     [](TGLBaseSceneObject& root) {
       auto& cube = AddWhite<TGLCube>(root);
       cube.SetCubeWidth(4);
     },
     {0, 0, 20},
     {{1.8f, 0, 0.5f}, {-1.8f, 0, 0.5f}},
     {{0, 0.7f, 0.5f}, {2.2f, 0, 0.5f}}},
    {"Sphere",
     [](TGLBaseSceneObject& root) { AddWhite<TGLSphere>(root).SetRadius(1); },
     {0, 0, 20},
     {{0, 0.9f, 0}, {-0.9f, 0, 0}},
     {{0, 1.1f, 0}, {0.8f, 0.8f, 0}}},
    {"CylinderStandsAlongY",
     [](TGLBaseSceneObject& root) {
       auto& cylinder = AddWhite<TGLCylinder>(root);
       cylinder.SetHeight(4);
       cylinder.SetTopRadius(1);
       cylinder.SetBottomRadius(1);
     },
     {0, 0, 20},
     {{0, 1.8f, 1}, {0.9f, -1.8f, 0}},
     {{0, 2.3f, 1}, {1.2f, 0, 0}}},
    {"TorusRingsTheZAxis",
     [](TGLBaseSceneObject& root) {
       auto& torus = AddWhite<TGLTorus>(root);
       torus.SetMajorRadius(2);
       torus.SetMinorRadius(0.5f);
     },
     {0, 0, 20},
     {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}},
     {{0, 0, 0}, {2.8f, 0, 0}, {0, 2.8f, 0}}},
    {"ArrowLiesAlongZ",
     [](TGLBaseSceneObject& root) {
       auto& arrow = AddWhite<TGLArrowLine>(root);
       arrow.SetHeight(10);
       arrow.SetTopRadius(1);
       arrow.SetBottomRadius(1);
       arrow.SetTopArrowHeadHeight(5);
       arrow.SetTopArrowHeadRadius(2);
     },
     {60, 0, 0},
     {{0, 0.8f, 0}, {0, 0, 9}, {0, 1.8f, 5.2f}},
     {{0, 1.5f, 0}, {0, 0, 10.5f}, {0, 0, -5.5f}}},
    {"FreeFormTriangle",
     [](TGLBaseSceneObject& root) {
       auto& freeForm = AddWhite<TGLFreeForm>(root);
       TMeshObject mesh;
       mesh.Vertices() = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
       mesh.Normals() = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
       mesh.Faces() = {{0, 1, 2}};
       freeForm.MeshObjects().push_back(mesh);
     },
     {0, 0, 20},
     {{0.5f, 0.5f, 0}, {1.5f, 0.2f, 0}},
     {{1.5f, 1.5f, 0}, {-0.3f, 0.5f, 0}}},
    {"HiddenObjectAndItsChildren",
     [](TGLBaseSceneObject& root) {
       AddWhite<TGLCube>(root).SetVisible(false);
       auto* group = root.AddNewChild<TGLDummyCube>();
       group->SetVisible(false);
       group->SetPosition({3, 0, 0});
       AddWhite<TGLSphere>(*group);
       AddWhite<TGLSphere>(root).SetPosition({-3, 0, 0});
     },
     {0, 0, 20},
     {{-3, 0, 0}},
     {{0, 0, 0.5f}, {3, 0, 0}}},
};

class ShapeExtent : public SceneRendering, public ::testing::WithParamInterface<TShapeCase> {};

TEST_P(ShapeExtent, CoversItsPointsAndNoMore) {
  const TShapeCase& c = GetParam();
  c.add(Root());
  Camera().SetPosition(c.cameraPosition);
  const QImage image = Render();
  for (const glm::vec3& p : c.covered) {
    EXPECT_TRUE(ColourNear(At(image, p), {1, 1, 1})) << "at (" << p.x << ", " << p.y << ", " << p.z << ")";
  }
  for (const glm::vec3& p : c.uncovered) {
    EXPECT_TRUE(ColourNear(At(image, p), {0, 0, 0})) << "at (" << p.x << ", " << p.y << ", " << p.z << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeExtent, ::testing::ValuesIn(kShapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRendering, DummyCubeDrawsItsAxesInPlainColoursWhateverTheLights) {
  auto* axes = Root().AddNewChild<TGLDummyCube>();
  axes->SetShowAxes(true);
  axes->SetCubeSize(5);
  Root().AddNewChild<TGLLightSource>()->SetPosition({0, 0, 20});
  // Seen from a corner, so that no axis points at the camera.
  Camera().SetPosition({10, 10, 20});
  const QImage image = Render();
  const auto lineColourNear = [&](const glm::vec3& p, const glm::vec3& colour) {
    const QPoint centre = PixelOf(p);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (ColourNear(image.pixel(centre + QPoint(dx, dy)), colour)) return true;
    return false;
  };
  EXPECT_TRUE(lineColourNear({3, 0, 0}, {1, 0, 0})) << "X axis";
  EXPECT_TRUE(lineColourNear({0, 3, 0}, {0, 1, 0})) << "Y axis";
  EXPECT_TRUE(lineColourNear({0, 0, 3}, {0, 0, 1})) << "Z axis";
  EXPECT_FALSE(lineColourNear({-3, 0, 0}, {1, 0, 0})) << "the axes start at the origin";
}

// Axes that lie in a face show on it, as the world origin's lie in the ground's top face; behind
// something they stay hidden.
TEST_F(SceneRendering, AxesInAFaceShowOnItAndStayHiddenBehindThings) {
  auto* axes = Root().AddNewChild<TGLDummyCube>();
  axes->SetShowAxes(true);
  axes->SetCubeSize(5);
  // A white slab whose front face is the plane z = 0, where the X and Y axes lie.
  auto& slab = AddWhite<TGLCube>(Root());
  slab.SetCubeWidth(20);
  slab.SetCubeHeight(20);
  slab.SetPosition({0, 0, -0.5f});
  // A thin square one unit in front of the far end of the X axis.
  auto& cover = AddWhite<TGLCube>(Root());
  cover.SetCubeWidth(2);
  cover.SetCubeHeight(2);
  cover.SetCubeDepth(0.1f);
  cover.SetPosition({4, 0, 1});
  Camera().SetPosition({-6, 8, 20});
  const QImage image = Render();
  const auto lineColourNear = [&](const glm::vec3& p, const glm::vec3& colour) {
    const QPoint centre = PixelOf(p);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (ColourNear(image.pixel(centre + QPoint(dx, dy)), colour)) return true;
    return false;
  };
  for (const float along : {1.0f, 2.0f, 3.0f}) {
    EXPECT_TRUE(lineColourNear({along, 0, 0}, {1, 0, 0})) << "X axis at " << along;
    EXPECT_TRUE(lineColourNear({0, along, 0}, {0, 1, 0})) << "Y axis at " << along;
  }
  EXPECT_FALSE(lineColourNear({4, 0, 0}, {1, 0, 0})) << "behind the square";
}

// One renderer draws frame after frame from display lists; what changed between two frames shows
// in the second.
TEST_F(SceneRendering, ChangedShapesShowInTheNextFrame) {
  auto& cube = AddWhite<TGLCube>(Root());
  auto& freeForm = AddWhite<TGLFreeForm>(Root());
  TMeshObject mesh;
  mesh.Vertices() = {{-4, 1, 0}, {-2, 1, 0}, {-4, 3, 0}};
  mesh.Normals() = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  mesh.Faces() = {{0, 1, 2}};
  freeForm.MeshObjects().push_back(mesh);
  const QImage before = Render();
  EXPECT_TRUE(ColourNear(At(before, {-3.5f, 1.5f, 0}), {1, 1, 1}));
  EXPECT_TRUE(ColourNear(At(before, {1.8f, 0, 0.5f}), {0, 0, 0}));

  cube.SetCubeWidth(4);
  // Moved in place: the same vectors, the same sizes, other contents.
  freeForm.MeshObjects()[0].Translate({0, -4, 0});
  const QImage after = Render();
  EXPECT_TRUE(ColourNear(At(after, {1.8f, 0, 0.5f}), {1, 1, 1})) << "the wider cube";
  EXPECT_TRUE(ColourNear(At(after, {-3.5f, -2.5f, 0}), {1, 1, 1})) << "the moved triangle";
  EXPECT_TRUE(ColourNear(At(after, {-3.5f, 1.5f, 0}), {0, 0, 0})) << "where the triangle was";
}

TEST_F(SceneRendering, ShapesShareListsAndHiddenOnesLetThemGo) {
  for (int i = 0; i < 10; ++i) AddWhite<TGLCube>(Root()).SetPosition({i - 5.0f, 0, 0});
  auto& sphere = AddWhite<TGLSphere>(Root());
  Render();
  EXPECT_EQ(FGL.Renderer().MeshListCount(), 2u) << "one list for the ten cubes, one for the sphere";
  sphere.SetVisible(false);
  for (std::uint64_t frame = 0; frame < TGLSceneRenderer::kKeptFrames; ++frame) Render(4, 4);
  EXPECT_EQ(FGL.Renderer().MeshListCount(), 1u);
  sphere.SetVisible(true);
  EXPECT_TRUE(ColourNear(At(Render(), {0, 0.5f, 1}), {1, 1, 1})) << "drawn again from a new list";
}

// A red half-transparent and a blue object in a line of sight, over a black background. Each is a
// thin box, and a transparent box shows its back face through its front face: two layers of alpha
// 0.5 let a quarter of what lies behind through.
struct TBlendCase {
  const char* name;
  std::function<void(TGLBaseSceneObject& root)> add;
  glm::vec3 expected;
};

void PrintTo(const TBlendCase& c, std::ostream* os) { *os << c.name; }

TGLCube& AddSquare(TGLBaseSceneObject& root, float z, const glm::vec3& colour, float alpha) {
  auto* cube = root.AddNewChild<TGLCube>();
  cube->SetPosition({0, 0, z});
  cube->SetCubeDepth(0.1f);
  MakeEmissive(*cube, colour, alpha, alpha < 1 ? bmTransparency : bmOpaque);
  return *cube;
}

const TBlendCase kBlendCases[] = {
    // Listed first, yet drawn after the opaque one behind it.
    {"TransparentInFrontOfOpaque",
     [](TGLBaseSceneObject& root) {
       AddSquare(root, 2, {1, 0, 0}, 0.5f);
       AddSquare(root, 0, {0, 0, 1}, 1);
     },
     {0.75f, 0, 0.25f}},
    {"TransparentBehindOpaqueIsHidden",
     [](TGLBaseSceneObject& root) {
       AddSquare(root, 2, {0, 0, 1}, 1);
       AddSquare(root, 0, {1, 0, 0}, 0.5f);
     },
     {0, 0, 1}},
    // The farther one is drawn first whatever the order in the scene.
    {"TwoTransparentNearerListedFirst",
     [](TGLBaseSceneObject& root) {
       AddSquare(root, 2, {1, 0, 0}, 0.5f);
       AddSquare(root, 0, {0, 0, 1}, 0.5f);
     },
     {0.75f, 0, 0.75f * 0.25f}},
};

class Blending : public SceneRendering, public ::testing::WithParamInterface<TBlendCase> {};

TEST_P(Blending, MixesWithWhatLiesBehind) {
  GetParam().add(Root());
  const QImage image = Render();
  EXPECT_TRUE(ColourNear(image.pixel(kSize / 2, kSize / 2), GetParam().expected, 3));
}

INSTANTIATE_TEST_SUITE_P(Objects, Blending, ::testing::ValuesIn(kBlendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Columns of the middle row that are not background.
int CoveredWidth(const QImage& image) {
  int covered = 0;
  for (int x = 0; x < image.width(); ++x) covered += qRed(image.pixel(x, image.height() / 2)) > 128;
  return covered;
}

int CoveredHeight(const QImage& image) {
  int covered = 0;
  for (int y = 0; y < image.height(); ++y) covered += qRed(image.pixel(image.width() / 2, y)) > 128;
  return covered;
}

TEST_F(SceneRendering, WiderViewShowsMoreAtTheSameScale) {
  AddWhite<TGLCube>(Root()).SetCubeWidth(3);
  const QImage narrow = Render(kSize, kSize);
  const QImage wide = Render(2 * kSize, kSize);
  ASSERT_GT(CoveredWidth(narrow), 10);
  EXPECT_NEAR(CoveredWidth(wide), CoveredWidth(narrow), 1);
  EXPECT_NEAR(CoveredHeight(wide), CoveredHeight(narrow), 1);
}

TEST_F(SceneRendering, LeavesTheCameraMatricesLoaded) {
  AddWhite<TGLSphere>(Root());
  Camera().SetPosition({7, 5, 12});
  Render(300, kSize);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  glm::mat4 projection, modelView;
  glGetFloatv(GL_PROJECTION_MATRIX, glm::value_ptr(projection));
  glGetFloatv(GL_MODELVIEW_MATRIX, glm::value_ptr(modelView));
  const glm::mat4 expectedProjection = Camera().ProjectionMatrix(300, kSize);
  const glm::mat4 expectedView = Camera().ViewMatrix();
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      EXPECT_NEAR(projection[column][row], expectedProjection[column][row], 1e-5f) << column << ", " << row;
      EXPECT_NEAR(modelView[column][row], expectedView[column][row], 1e-4f) << column << ", " << row;
    }
  }
}

TEST_F(SceneRendering, SettingsOutsideOpenGLsRangesRaiseNoGLError) {
  for (int i = 0; i < 10; ++i) {
    auto* light = Root().AddNewChild<TGLLightSource>();
    light->SetSpotCutOff(i % 2 ? 120.0f : -5.0f);
  }
  auto& sphere = AddWhite<TGLSphere>(Root());
  sphere.SetSlices(0);
  sphere.Material().FrontProperties().SetShininess(500);
  auto& freeForm = AddWhite<TGLFreeForm>(Root());
  TMeshObject broken;
  broken.Vertices() = {{0, 0, 0}};
  broken.Faces() = {{0, 1, 2}};
  freeForm.MeshObjects().push_back(broken);
  // Render itself checks the error flags and throws.
  EXPECT_FALSE(Render().isNull());
}

// A view squeezed to nothing (a collapsed splitter, a minimised window) is not an error.
TEST_F(SceneRendering, ViewWithoutAreaDrawsNothingAndRaisesNothing) {
  AddWhite<TGLCube>(Root());
  Render();
  TGLRenderView view;
  view.width = 0;
  view.height = kSize;
  EXPECT_NO_THROW(RenderScene(Root(), Camera(), view));
  EXPECT_NO_THROW(CheckGLErrors("drawing into a view without area"));
}

TEST(GLErrors, NameTheErrorAndTheStage) {
  TOffscreenGL gl;
  ASSERT_TRUE(gl.IsValid());
  CheckGLErrors("starting");
  glEnable(0xFFFF);
  try {
    CheckGLErrors("switching on a made-up capability");
    FAIL() << "no exception";
  } catch (const vorlix::Exception& e) {
    EXPECT_STREQ(e.what(), "OpenGL error GL_INVALID_ENUM while switching on a made-up capability");
  }
  EXPECT_NO_THROW(CheckGLErrors("after the error was read"));
}

}  // namespace
