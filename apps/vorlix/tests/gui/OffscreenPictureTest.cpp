// The offscreen renderer (EGL, no window) against the window's own view (GLX under Xvfb): the same
// state drawn both ways, compared pixel by pixel.
#include <QCheckBox>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "MainWindowFixture.h"
#include "offscreen/OffscreenRenderer.h"
#include "scene/GLCamera.h"
#include "world/SceneDescription.h"

namespace {

class OffscreenPicture : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    OpenStillWindow();  // the view's boxes off: what the offscreen renderer draws
  }
};

struct TComparison {
  double withinTolerance = 0;  // the share of pixels whose channels all differ by at most kTolerance
  double exact = 0;            // the share that are equal
  int largest = 0;             // the largest difference of a channel
};

// Multisampling may place its samples differently on the two paths (the window's default
// framebuffer under GLX, renderbuffers of four samples under EGL), and edges blend their samples
// accordingly; the surfaces between them are lit alike.
constexpr int kTolerance = 8;

TComparison Compare(const QImage& window, const TOffscreenPicture& offscreen) {
  TComparison result;
  int within = 0, exact = 0;
  for (int y = 0; y < window.height(); ++y)
    for (int x = 0; x < window.width(); ++x) {
      const QColor a = window.pixelColor(x, y);
      const std::uint8_t* b = &offscreen.rgb[3 * (std::size_t(y) * std::size_t(offscreen.width) + std::size_t(x))];
      const int difference =
          std::max({std::abs(a.red() - b[0]), std::abs(a.green() - b[1]), std::abs(a.blue() - b[2])});
      within += difference <= kTolerance;
      exact += difference == 0;
      result.largest = std::max(result.largest, difference);
    }
  const double pixels = double(window.width()) * window.height();
  result.withinTolerance = within / pixels;
  result.exact = exact / pixels;
  return result;
}

TEST_F(OffscreenPicture, DrawsWhatTheWindowsViewShows) {
  TOffscreenRenderer renderer;
  const TGLBaseSceneObject& root = form->WorldModel().scene->Scene().Objects();
  const auto check = [&](const char* state) {
    const QImage window = Picture().convertToFormat(QImage::Format_RGB888);
    const TOffscreenPicture offscreen = renderer.Render(root, *form->GLCamera1, window.width(), window.height());
    ASSERT_EQ(offscreen.width, window.width());
    ASSERT_EQ(offscreen.height, window.height());
    const TComparison c = Compare(window, offscreen);
    std::cout << state << ": " << 100 * c.exact << "% of pixels equal, " << 100 * c.withinTolerance << "% within "
              << kTolerance << ", largest difference " << c.largest << "\n";
    EXPECT_GE(c.withinTolerance, 0.99) << state;
  };
  check("at the start");
  // Elsewhere, the camera aimed from another side at the robot, which has driven a little.
  form->GLCamera1->MoveAroundTarget(-20, 70);
  form->GLCadencer1->SetEnabled(true);
  WaitFrames(30);
  form->GLCadencer1->SetEnabled(false);
  check("moved");
}

}  // namespace
