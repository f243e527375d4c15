// The collider overlay in the view's picture, and the OpenGL state it leaves behind.
#include <array>

#include <GL/gl.h>
#include <QCheckBox>

#include "MainWindowFixture.h"
#include "PicturePixels.h"

namespace {

class ColliderOverlay : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    OpenWindow();
    WaitFrames(10);
    form->GLCadencer1->SetEnabled(false);
  }

  QImage PictureWithBox(bool checked) {
    form->chkDisplayColliders->setChecked(checked);
    return Picture();
  }
};

struct TOutlinedPart {
  const char* name;
  glm::vec3 at;
  int radius;       // pixels around it
  int leastPixels;  // outline pixels expected at the least
};

TEST_F(ColliderOverlay, CheckedOutlinesEveryBodyInWhite) {
  const QImage with = PictureWithBox(true);
  const QImage without = PictureWithBox(false);
  const TOutlinedPart parts[] = {
      {"robot", {-4, 8, 0}, 25, 300}, {"left wheel", {3, 5, -13.5f}, 6, 20},     {"ball", {40, 10, 0}, 20, 200},
      {"pillar", {40, 1, 5}, 4, 5},   {"ground's far edge", {0, 0, -250}, 3, 2},
  };
  for (const auto& part : parts)
    EXPECT_GE(CountOutlinePixels(with, without, PixelOf(part.at), part.radius), part.leastPixels) << part.name;
}

TEST_F(ColliderOverlay, OutlinesStayOnTheirSurfacesAndBehindOthers) {
  const QImage with = PictureWithBox(true);
  const QImage without = PictureWithBox(false);
  // Lines at the very depth of their faces would lose about a quarter of the ball's outline to
  // the ball itself (about 320 pixels here instead of about 430).
  EXPECT_GE(CountOutlinePixels(with, without, PixelOf({40, 10, 0}), 20), 400);
  // The ground's bottom far edge lies behind its top face.
  EXPECT_EQ(CountOutlinePixels(with, without, PixelOf({0, -10, -250}), 2), 0);
}

TEST_F(ColliderOverlay, ClearedDrawsNothing) {
  const QImage cleared = PictureWithBox(false);
  // Every post-render handler gone, the probe's call of the overlay among them.
  QObject::disconnect(form->GLSceneViewerEx1, &TGLSceneViewer::PostRender, nullptr, nullptr);
  EXPECT_EQ(Picture(), cleared);
}

// The state that the view's drawing and any later post-render handler rely on.
struct TGLStateProbe {
  GLboolean lighting, depthTest, blend, texture2D;
  std::array<GLfloat, 4> color;
  std::array<GLfloat, 16> modelView, projection;
  std::array<GLfloat, 2> depthRange;
  GLfloat lineWidth;
  GLint matrixMode;
  GLenum error;

  static TGLStateProbe Read() {
    TGLStateProbe s;
    s.lighting = glIsEnabled(GL_LIGHTING);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.blend = glIsEnabled(GL_BLEND);
    s.texture2D = glIsEnabled(GL_TEXTURE_2D);
    glGetFloatv(GL_CURRENT_COLOR, s.color.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    glGetFloatv(GL_DEPTH_RANGE, s.depthRange.data());
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    s.error = glGetError();
    return s;
  }
  bool operator==(const TGLStateProbe&) const = default;
};

TEST_F(ColliderOverlay, LeavesTheGLStateAsItFoundIt) {
  // Probes on either side of the overlay's handler, in the order the signal calls them, and no
  // other handler (the frame probe's call of the overlay).
  QObject::disconnect(form->GLSceneViewerEx1, &TGLSceneViewer::PostRender, nullptr, nullptr);
  TGLStateProbe before{}, after{};
  QObject::connect(form->GLSceneViewerEx1, &TGLSceneViewer::PostRender, [&] {
    // A colour of its own, so that a left-over white would show.
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    before = TGLStateProbe::Read();
  });
  QObject::connect(form->GLSceneViewerEx1, &TGLSceneViewer::PostRender, form.get(),
                   &TVorlixMainfForm::GLSceneViewerEx1PostRender);
  QObject::connect(form->GLSceneViewerEx1, &TGLSceneViewer::PostRender, [&] { after = TGLStateProbe::Read(); });

  QImage pictures[2];
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "checked" : "cleared");
    pictures[checked] = PictureWithBox(checked);
    EXPECT_EQ(before.error, GLenum(GL_NO_ERROR));
    EXPECT_TRUE(before.lighting) << "the scene is lit";
    EXPECT_EQ(after.error, GLenum(GL_NO_ERROR));
    EXPECT_TRUE(after == before);
  }
  EXPECT_NE(pictures[true], pictures[false]) << "the overlay drew while checked";
}

}  // namespace
