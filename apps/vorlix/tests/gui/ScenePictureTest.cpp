// The picture of the start scene, read back from the view without the overlay.
#include <QCheckBox>
#include <glm/glm.hpp>

#include "MainWindowFixture.h"
#include "PicturePixels.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLObjects.h"

namespace {

class ScenePicture : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    OpenStillWindow();
  }
};

// The ground's diffuse colour is (0.8, 0.98, 0.42): lit, green leads, red follows, blue trails.
bool LooksLikeGround(QColor c) {
  return c.green() > 100 && c.red() > 0.7 * c.green() && c.red() < 0.95 * c.green() && c.blue() < 0.75 * c.green();
}

// The ball's is (0.37, 0.62, 0.62): green and blue alike, red well below.
bool LooksLikeBall(QColor c) {
  return c.green() > 60 && std::abs(c.green() - c.blue()) <= 12 && c.red() < 0.8 * c.green();
}

int Difference(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

TEST_F(ScenePicture, ShowsTheGroundAndTheBall) {
  const QImage picture = Picture();
  ASSERT_EQ(picture.size(), QSize(530, 573));
  for (const glm::vec3 ground : {glm::vec3(-40, 0, 40), glm::vec3(20, 0, 35), glm::vec3(0, 0, -80)}) {
    const QPoint pixel = PixelOf(ground);
    EXPECT_TRUE(LooksLikeGround(picture.pixelColor(pixel))) << ground.x << ", " << ground.z;
  }
  EXPECT_EQ(CountPixels(picture, PixelOf({40, 10, 0}), 8, LooksLikeBall), 17 * 17);
  // Above the horizon: the black background.
  EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::black));
}

TEST_F(ScenePicture, HullIsSemiTransparent) {
  const QImage scene = Picture();
  form->World().Robot()->VisualObject()->SetVisible(false);
  const QImage withoutHull = Picture();
  form->World().Robot()->VisualObject()->SetVisible(true);
  form->WorldModel().scene->Object<TGLCube>("GLGround").SetVisible(false);
  const QImage withoutGround = Picture();

  // Where the hull is drawn, the ground behind it shows through: each of the two layers a line
  // of sight crosses lets a quarter through, so a sixteenth of the ground's colour is left (less
  // through the cabin, none where a wheel or caster is behind).
  int hullPixels = 0, seeThrough = 0;
  for (int y = 0; y < scene.height(); ++y)
    for (int x = 0; x < scene.width(); ++x) {
      if (Difference(scene.pixelColor(x, y), withoutHull.pixelColor(x, y)) < 20) continue;
      ++hullPixels;
      if (Difference(scene.pixelColor(x, y), withoutGround.pixelColor(x, y)) >= 8) ++seeThrough;
    }
  EXPECT_GT(hullPixels, 1000);
  EXPECT_GT(seeThrough, hullPixels / 4);
  // An opaque object hides what is behind it.
  const QPoint ball = PixelOf({40, 10, 0});
  EXPECT_EQ(scene.pixelColor(ball), withoutGround.pixelColor(ball));
}

// The world origin's axes show where they are, beyond the robot that stands on the origin: the X
// and Z axes along the ground's top face, the Y axis above the hull.
TEST_F(ScenePicture, WorldOriginAxesShowBesideTheRobot) {
  const QImage with = Picture();
  form->WorldModel().scene->Object<TGLDummyCube>("GLWorldOrigin").SetShowAxes(false);
  const QImage without = Picture();
  form->WorldModel().scene->Object<TGLDummyCube>("GLWorldOrigin").SetShowAxes(true);
  const struct {
    const char* name;
    glm::vec3 at;
    QColor colour;
  } axes[] = {{"X", {22, 0, 0}, Qt::red}, {"Y", {0, 24, 0}, Qt::green}, {"Z", {0, 0, 24}, Qt::blue}};
  for (const auto& axis : axes) {
    // Pixels that the line turned toward its colour: nearer to it than without the axes.
    const QPoint centre = PixelOf(axis.at);
    int shown = 0;
    for (int y = centre.y() - 2; y <= centre.y() + 2; ++y)
      for (int x = centre.x() - 2; x <= centre.x() + 2; ++x)
        shown +=
            Difference(with.pixelColor(x, y), axis.colour) + 40 < Difference(without.pixelColor(x, y), axis.colour);
    EXPECT_GT(shown, 0) << axis.name << " axis";
  }
}

}  // namespace
