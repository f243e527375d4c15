// "display camera": shown in a world with a camera, it puts the driven robot's first camera's
// latest picture over the view's corner, pixel for pixel what the camera read.
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>

#include "CameraPanel.h"
#include "MainWindowFixture.h"
#include "testing/WaitUntil.h"
#include "world/RobotDescription.h"

namespace {

class CameraWindow : public MainWindowFixture {};

TEST_F(CameraWindow, ShowsTheDrivenRobotsCameraPictureWhileTheBoxIsChecked) {
  form->SetRobotDescription(LoadRobotDescription(std::string(VORLIX_ROBOTS_DIR) + "/camera.json"));
  OpenWindow();
  TCameraPanel& panel = form->CameraPanel();
  EXPECT_TRUE(panel.chkDisplayCamera->isVisible());
  EXPECT_FALSE(panel.chkDisplayCamera->isChecked()) << "off by default";
  EXPECT_FALSE(panel.lblCamera->isVisible());
  const TRobotSensors& sensors = *form->World().Robots()[0].sensors;
  ASSERT_TRUE(WaitUntil([&] { return sensors.Reading(0).index >= 2; }));
  ASSERT_EQ(sensors.Reading(0).image.size(), 160u * 120 * 3) << "drawn offscreen beside the window's own view";

  panel.chkDisplayCamera->setChecked(true);
  ASSERT_TRUE(panel.lblCamera->isVisible());
  // A still world: the label then shows the last reading.
  form->GLCadencer1->SetEnabled(false);
  const QImage shown = panel.lblCamera->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
  ASSERT_EQ(shown.size(), QSize(160, 120));
  const std::vector<std::uint8_t>& image = sensors.Reading(0).image;
  for (const QPoint p : {QPoint(0, 0), QPoint(80, 60), QPoint(159, 119)}) {
    const std::uint8_t* pixel = &image[3 * (size_t(p.y()) * 160 + size_t(p.x()))];
    EXPECT_EQ(shown.pixelColor(p), QColor(pixel[0], pixel[1], pixel[2])) << p.x() << ", " << p.y();
  }
  const QRect view = form->GLSceneViewerEx1->rect();
  EXPECT_TRUE(view.contains(panel.lblCamera->geometry())) << "over the view's corner";
  EXPECT_GT(panel.lblCamera->x(), view.width() / 2);

  panel.chkDisplayCamera->setChecked(false);
  EXPECT_FALSE(panel.lblCamera->isVisible());
}

TEST_F(CameraWindow, AWorldWithoutACameraShowsNoBox) {
  OpenWindow();
  EXPECT_FALSE(form->CameraPanel().chkDisplayCamera->isVisible());
}

}  // namespace
