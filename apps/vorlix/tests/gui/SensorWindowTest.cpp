// "display sensors" and the charted sensor on a world file of a robot whose file gives it a range
// finder and a lidar facing a wall, and a bumper on its front: the beams drawn between the robot
// and the wall, a lidar's misses beside it, the bumper lit when driven into the wall; the live
// charts plot the chosen value as the sensor reads it.
#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <glm/glm.hpp>

#include "LiveCharts.h"
#include "MainWindowFixture.h"
#include "PicturePixels.h"
#include "WindowTools.h"
#include "robot/KVXFreeFormRobot.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace {

// A grey ground and a blue wall whose face is at x = -68, 30 high: nothing of the scene is the
// beams' green, the no-returns' red or the lit bumper's orange.
constexpr char kWorld[] = R"({"Scene": {"Objects": [
  {"Name": "Ground", "Class": "TGLCube", "CubeWidth": 300, "CubeHeight": 10, "CubeDepth": 300,
   "Position": [0, -5, 0], "Material": {"Diffuse": [0.4, 0.4, 0.4, 1]}, "Body": {"Static": true}},
  {"Name": "Wall", "Class": "TGLCube", "CubeWidth": 4, "CubeHeight": 30, "CubeDepth": 200,
   "Position": [-70, 15, 0], "Material": {"Diffuse": [0.1, 0.2, 0.9, 1]}, "Body": {"Static": true}}]},
 "Robots": [{"Name": "seer", "File": "robot.json"}]})";

// The stock robot with the stock hull beside it. The range finder looks ahead from just before the
// hull's front (x -16) to the wall 51 away; the lidar's fan of 7 beams over 180 degrees, from above
// the hull, meets the wall with its three middle beams (63 and 73 away) and misses with the others
// (126 and more, beyond its 100); the bumper's box covers the hull's front face.
constexpr char kRobot[] = R"({"Robot": {"Mass": 15, "WheelsRadius": 5, "WheelsWidth": 2, "WheelsMass": 0.2,
  "WheelsPosition": 3, "WheelsDistance": 25, "CasterPosition": -10,
  "Hull": {"File": "robot3.3ds"},
  "Sensors": [
    {"Name": "front", "Type": "Range", "Position": [-17, 7, 0], "Direction": [-1, 0, 0], "MaxRange": 200},
    {"Name": "scan", "Type": "Lidar", "Position": [-5, 13, 0], "Direction": [-1, 0, 0], "Period": 0.05,
     "Beams": 7, "FieldOfView": 180, "MaxRange": 100},
    {"Name": "bumper", "Type": "Bumper", "Position": [-16, 7, 0], "Size": [4, 10, 24]}]}})";

constexpr float kWallFace = -68;

bool LooksLikeHit(QColor c) { return c.green() >= 100 && c.green() > 2 * c.red() && c.green() > 2 * c.blue(); }
bool LooksLikeNoReturn(QColor c) { return c.red() >= 60 && c.red() > 1.6 * c.green() && c.red() > 1.6 * c.blue(); }
bool LooksLikeLitBumper(QColor c) {
  return c.red() >= 150 && c.green() >= 0.35 * c.red() && c.green() <= 0.8 * c.red() && c.blue() < 0.3 * c.red();
}

class SensorWindow : public MainWindowFixture {
 protected:
  void SetUp() override {
    worldPath = dir.PathOf("world.json");
    std::ofstream(worldPath) << kWorld;
    std::ofstream(dir.PathOf("robot.json")) << kRobot;
    std::filesystem::copy_file(std::string(VORLIX_ROBOTS_DIR) + "/../robot3.3ds", dir.PathOf("robot3.3ds"));
    MainWindowFixture::SetUp();
    OpenWindow();
    ASSERT_TRUE(form->World().RobotReady());
    ASSERT_NE(Sensors(), nullptr);
    form->chkDisplayColliders->setChecked(false);
    // Settled on its wheels and casters, every sensor read at least once.
    WaitFrames(10);
    ASSERT_TRUE(WaitUntil([&] { return Reading("scan").index >= 1; }));
  }

  const TRobotSensors* Sensors() const { return form->World().Robots()[0].sensors.get(); }
  const TSensorReading& Reading(const char* name) const {
    return Sensors()->Reading(size_t(Sensors()->SensorIndex(name)));
  }
  glm::mat4 ChassisMatrix() const { return BodyMatrix(Chassis()); }
  glm::vec3 InRobotFrame(const glm::vec3& p) const { return glm::vec3(ChassisMatrix() * glm::vec4(p, 1)); }
  // A still world: two pictures then differ by what the test changes alone.
  std::pair<QImage, QImage> PicturesWithoutAndWithSensors() {
    form->GLCadencer1->SetEnabled(false);
    EXPECT_FALSE(form->chkDisplaySensors->isChecked()) << "off by default";
    const QImage without = Picture();
    form->chkDisplaySensors->setChecked(true);
    return {without, Picture()};
  }

  TTempDir dir;
};

TEST_F(SensorWindow, DrawsTheBeamsBetweenTheRobotAndTheWallAndTheMissesBesideIt) {
  ASSERT_NEAR(Reading("front").values[0], InRobotFrame({-17, 7, 0}).x - kWallFace, 1.0);
  const auto [without, with] = PicturesWithoutAndWithSensors();
  // Halfway from the range finder to the wall, along the lidar's middle beam, and 40 along the
  // beam at -60 degrees, which misses. The scene has the beams' colours elsewhere (the wheels'
  // green, the world origin's red X axis), not there.
  const glm::vec3 lidar(-5, 13, 0);
  const struct {
    const char* name;
    glm::vec3 at;
    bool (*looks)(QColor);
  } beams[] = {
      {"the range finder's beam", {-42, 7, 0}, LooksLikeHit},
      {"the lidar's middle beam", {-35, 13, 0}, LooksLikeHit},
      {"a lidar beam that meets nothing", lidar + 40.0f * glm::vec3(-0.5f, 0, -0.866f), LooksLikeNoReturn},
  };
  for (const auto& beam : beams) {
    const QPoint pixel = PixelOf(InRobotFrame(beam.at));
    EXPECT_EQ(CountPixels(without, pixel, 4, beam.looks), 0) << beam.name << ", off";
    EXPECT_GE(CountPixels(with, pixel, 4, beam.looks), 3) << beam.name;
  }
  // The bumper's box is drawn dim while nothing touches it.
  EXPECT_EQ(Reading("bumper").values[0], 0);
  EXPECT_EQ(CountPixels(with, PixelOf(InRobotFrame({-16, 7, 0})), 30, LooksLikeLitBumper), 0);

  // Toggled off again, the picture is as it was.
  form->chkDisplaySensors->setChecked(false);
  EXPECT_EQ(Picture(), without);
}

TEST_F(SensorWindow, ABumperDrivenIntoTheWallIsDrawnLit) {
  QTest::keyPress(form.get(), Qt::Key_S);
  const bool pressed = WaitUntil([&] { return Reading("bumper").values[0] == 1; });
  const auto [without, with] = PicturesWithoutAndWithSensors();
  QTest::keyRelease(form.get(), Qt::Key_S);
  ASSERT_TRUE(pressed) << "the robot's front at x " << InRobotFrame({-16, 7, 0}).x;
  const QPoint bumper = PixelOf(InRobotFrame({-16, 7, 0}));
  EXPECT_EQ(CountPixels(without, bumper, 30, LooksLikeLitBumper), 0);
  EXPECT_GE(CountPixels(with, bumper, 30, LooksLikeLitBumper), 20);
}

TEST_F(SensorWindow, TheLiveChartsPlotTheChosenSensorValue) {
  TWindowTools& tools = form->Tools();
  QComboBox* choice = tools.cbChartSensor;
  EXPECT_FALSE(choice->isVisible()) << "shown with the charts";
  tools.chkLiveCharts->setChecked(true);
  ASSERT_TRUE(WaitUntil([&] { return choice->isVisible(); }));
  QStringList items;
  for (int i = 0; i < choice->count(); ++i) items << choice->itemText(i);
  EXPECT_EQ(items, QStringList({"none", "front distance", "scan middle beam", "bumper"}));
  EXPECT_EQ(choice->currentIndex(), 0);
  EXPECT_LE(choice->geometry().right(), form->Panel1->contentsRect().right());

  const TChartHistory& history = tools.liveCharts->History();
  EXPECT_TRUE(std::isnan(history.Samples().back().sensor)) << "none charted";
  choice->setCurrentIndex(1);
  EXPECT_EQ(tools.liveCharts->SensorTitle(), "front distance");
  ASSERT_TRUE(WaitUntil([&] { return !std::isnan(history.Samples().back().sensor); }));
  EXPECT_NEAR(history.Samples().back().sensor, InRobotFrame({-17, 7, 0}).x - kWallFace, 1.0);

  // Another value's past is not this one's.
  choice->setCurrentIndex(2);
  for (const TMotionSample& sample : history.Samples()) EXPECT_TRUE(std::isnan(sample.sensor));
  ASSERT_TRUE(WaitUntil([&] { return !std::isnan(history.Samples().back().sensor); }));
  EXPECT_NEAR(history.Samples().back().sensor, Reading("scan").values[3], 1e-3);
}

}  // namespace
