/*
 * Checks the viewer by what it paints: each test shows a real window, grabs the framebuffer as an
 * image and compares pixel colours or counts them. The fixture pairs a 200 x 200 view with a scene
 * whose red cube lies at the centre of the picture, so the middle pixel tells whether the cube was
 * drawn. Settings and PostRender handlers are put in place before the view is shown, and pixels
 * are grabbed only once the window is exposed and its context valid.
 */
#include "viewer/GLSceneViewer.h"

#include <GL/gl.h>
#include <QOpenGLContext>
#include <QOpenGLWindow>
#include <QTest>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "ViewerScene.h"

namespace {

constexpr int kSize = 200;

// Shows the view and waits until its native window is on screen and has its OpenGL context.
bool ShowView(TGLSceneViewer& viewer) {
  viewer.show();
  return QTest::qWaitForWindowExposed(viewer.ViewWindow()) && QTest::qWaitFor([&] { return viewer.IsValid(); });
}

// A shown view of the test scene with a dark blue background.
class SceneViewer : public ::testing::Test {
 protected:
  SceneViewer() {
    FViewer.resize(kSize, kSize);
    // Red is 0 here and 255 on the cube, so the red channel alone tells the two apart.
    FViewer.Buffer().SetBackgroundColor(QColor(0, 0, 128));
    FViewer.SetCamera(FScene.camera);
  }

  bool Show() { return ShowView(FViewer); }

  // glm::project counts y from the bottom, while image rows count from the top, hence the flip: a
  // window y of 150 becomes row 50.
  QPoint PixelOf(const glm::vec3& world) const {
    const glm::vec3 window = glm::project(world, FScene.camera->ViewMatrix(),
                                          FScene.camera->ProjectionMatrix(kSize, kSize), glm::vec4(0, 0, kSize, kSize));
    return QPoint(int(window.x), int(kSize - window.y));
  }

  // Declared before the viewer, so it is destroyed after it: the viewer holds a pointer to this
  // scene's camera.
  TViewerScene FScene;
  TGLSceneViewer FViewer;
};

TEST_F(SceneViewer, DrawsTheCamerasSceneOverTheBackground) {
  ASSERT_TRUE(Show());
  const QImage image = FViewer.GrabFramebuffer();
  EXPECT_EQ(image.pixelColor(kSize / 2, kSize / 2), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 128));
}

TEST_F(SceneViewer, ExplicitSceneIsDrawnInsteadOfTheCamerasOwn) {
  TViewerScene other;
  other.cube->SetVisible(false);
  // The camera still belongs to FScene, whose cube is visible; a background pixel in the middle
  // therefore shows that the other scene was drawn.
  FViewer.SetScene(&other.scene);
  ASSERT_TRUE(Show());
  EXPECT_EQ(FViewer.GrabFramebuffer().pixelColor(kSize / 2, kSize / 2), QColor(0, 0, 128));
}

// The post-render handler runs with the camera's matrices and its drawing is part of the picture.
TEST_F(SceneViewer, PostRenderDrawsInWorldCoordinatesOverTheScene) {
  int raised = 0;
  // Zeros match neither expected matrix, so a handler that never ran fails the comparison too.
  glm::mat4 projection(0.0f), modelView(0.0f);
  QObject::connect(&FViewer, &TGLSceneViewer::PostRender, [&] {
    ++raised;
    glGetFloatv(GL_PROJECTION_MATRIX, glm::value_ptr(projection));
    glGetFloatv(GL_MODELVIEW_MATRIX, glm::value_ptr(modelView));
    // Saves the lighting switch and the current colour, both changed below, so that the handler
    // leaves the state as it found it.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex3f(-4, 3, 0);
    glVertex3f(-3, 3, 0);
    glVertex3f(-3, 4, 0);
    glVertex3f(-4, 4, 0);
    glEnd();
    glPopAttrib();
  });
  ASSERT_TRUE(Show());
  const QImage image = FViewer.GrabFramebuffer();
  EXPECT_GE(raised, 1);
  EXPECT_EQ(image.pixelColor(PixelOf({-3.5f, 3.5f, 0})), QColor(0, 255, 0));
  EXPECT_EQ(image.pixelColor(kSize / 2, kSize / 2), QColor(255, 0, 0));
  const glm::mat4 expectedProjection = FScene.camera->ProjectionMatrix(kSize, kSize);
  const glm::mat4 expectedView = FScene.camera->ViewMatrix();
  for (int i = 0; i < 16; ++i) {
    // OpenGL and glm both store matrices by column, so equal indices mean equal elements.
    EXPECT_NEAR(glm::value_ptr(projection)[i], glm::value_ptr(expectedProjection)[i], 1e-5f) << i;
    EXPECT_NEAR(glm::value_ptr(modelView)[i], glm::value_ptr(expectedView)[i], 1e-4f) << i;
  }
}

TEST_F(SceneViewer, WithoutCameraShowsTheBackgroundAndStillRaisesPostRender) {
  FViewer.SetCamera(nullptr);
  int raised = 0;
  QObject::connect(&FViewer, &TGLSceneViewer::PostRender, [&] { ++raised; });
  ASSERT_TRUE(Show());
  const QImage image = FViewer.GrabFramebuffer();
  EXPECT_EQ(image.pixelColor(kSize / 2, kSize / 2), QColor(0, 0, 128));
  EXPECT_GE(raised, 1);
}

// Pixels on the slanted edges of a turned cube that are neither cube nor background.
int MixedEdgePixels(const QImage& image) {
  int mixed = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int red = image.pixelColor(x, y).red();
      // With four samples, an edge pixel covered by one, two or three has a red of about 64, 128
      // or 191, all inside these bounds.
      mixed += red > 20 && red < 235;
    }
  }
  return mixed;
}

TEST_F(SceneViewer, FourTimesAntiAliasingSmoothsEdgesThatNoneLeavesHard) {
  // Turned by 30 degrees, the outline crosses pixels at a slant instead of running along their
  // rows and columns.
  FScene.cube->SetMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), glm::vec3(0, 0, 1)));
  FViewer.Buffer().SetBackgroundColor(Qt::black);
  TGLSceneViewer smooth;
  smooth.Buffer().SetAntiAliasing(aa4x);
  smooth.resize(kSize, kSize);
  smooth.SetCamera(FScene.camera);
  ASSERT_TRUE(ShowView(smooth));
  ASSERT_TRUE(Show());
  EXPECT_EQ(MixedEdgePixels(FViewer.GrabFramebuffer()), 0);
  EXPECT_GT(MixedEdgePixels(smooth.GrabFramebuffer()), 20);
}

TEST_F(SceneViewer, WiderViewKeepsTheScale) {
  ASSERT_TRUE(Show());
  const auto redWidth = [](const QImage& image) {
    int width = 0;
    for (int x = 0; x < image.width(); ++x) width += image.pixelColor(x, image.height() / 2).red() > 128;
    return width;
  };
  const int narrow = redWidth(FViewer.GrabFramebuffer());
  FViewer.resize(2 * kSize, kSize);
  const int wide = redWidth(FViewer.GrabFramebuffer());
  // Without this, two pictures lacking the cube would agree at a width of 0.
  EXPECT_GT(narrow, 10);
  EXPECT_NEAR(wide, narrow, 1);
}

}  // namespace
