// The window on a world file of its own: a ground, a wall, a crate and two robots, all drawn and
// outlined; the "Driven robot" control picks the robot the keys drive and the camera follows;
// "Reset world" puts every robot and the crate back.
#include <fstream>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <glm/glm.hpp>

#include "MainWindowFixture.h"
#include "PicturePixels.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace {

// Both robots are the stock one (its hull beside the programs); "scout" starts 60 units to the
// first's right, where S drives it toward the wall at x = -80. The crate is red, the wall blue.
constexpr char kWorld[] = R"({"Scene": {"Objects": [
  {"Name": "Ground", "Class": "TGLCube", "CubeWidth": 300, "CubeHeight": 10, "CubeDepth": 300,
   "Position": [0, -5, 0], "Material": {"Diffuse": [0.3, 0.35, 0.25, 1]}, "Body": {"Static": true}},
  {"Name": "Wall", "Class": "TGLCube", "CubeWidth": 4, "CubeHeight": 20, "CubeDepth": 120,
   "Position": [-80, 10, -20], "Material": {"Diffuse": [0.1, 0.2, 0.9, 1]}, "Body": {"Static": true}},
  {"Name": "Crate", "Class": "TGLCube", "CubeWidth": 10, "CubeHeight": 10, "CubeDepth": 10,
   "Position": [30, 5, -30], "TurnAngle": 30, "Material": {"Diffuse": [0.9, 0.1, 0.1, 1]},
   "Body": {"Mass": 2, "Log": "crate"}}]},
 "Robots": [{"Name": "first"}, {"Name": "scout", "Position": [0, 0, -60]}]})";

class WorldWindow : public MainWindowFixture {
 protected:
  void SetUp() override {
    worldPath = dir.PathOf("two-robots.json");
    std::ofstream(worldPath) << kWorld;
    MainWindowFixture::SetUp();
    OpenWindow();
    ASSERT_EQ(form->World().Robots().size(), 2u);
    ASSERT_TRUE(form->World().Robots()[1].Ready());
    WaitFrames(10);  // the robots settle on their wheels and casters
  }

  glm::vec3 ChassisPosition(size_t robot) const {
    return glm::vec3(BodyMatrix(form->World().Robots()[robot].robot->ChassisBody())[3]);
  }
  NewtonBody* Crate() const { return form->World().MovingBodies().at(0).body; }

  TTempDir dir;
};

TEST_F(WorldWindow, DrawsTheWorldAndOutlinesEveryBody) {
  form->GLCadencer1->SetEnabled(false);
  form->chkDisplayColliders->setChecked(false);
  const QImage without = Picture();
  form->chkDisplayColliders->setChecked(true);
  const QImage with = Picture();
  const glm::vec3 crate = BodyMatrix(Crate())[3];
  EXPECT_GE(CountPixels(without, PixelOf(crate), 3,
                        [](QColor c) { return c.red() > 2 * c.green() && c.red() > 2 * c.blue(); }),
            40)
      << "the red crate";
  const struct {
    const char* name;
    glm::vec3 at;
    int radius, leastPixels;
  } bodies[] = {
      {"first robot", ChassisPosition(0), 25, 300},
      {"scout", ChassisPosition(1), 25, 300},
      {"crate", crate, 12, 20},
      {"wall", {-78, 20, -20}, 6, 8},
      {"ground's far edge", {0, 0, -150}, 4, 4},
  };
  for (const auto& body : bodies) {
    EXPECT_GE(CountOutlinePixels(with, without, PixelOf(body.at), body.radius), body.leastPixels) << body.name;
  }
}

TEST_F(WorldWindow, TheDrivenRobotControlListsTheRobotsBelowTheStoredControls) {
  auto* choice = form->cbDrivenRobot;
  ASSERT_TRUE(choice->isVisible());
  ASSERT_EQ(choice->count(), 2);
  EXPECT_EQ(choice->itemText(0), "first");
  EXPECT_EQ(choice->itemText(1), "scout");
  EXPECT_EQ(choice->currentIndex(), 0);
  EXPECT_EQ(form->Label9->text(), "Driven robot :");
  EXPECT_TRUE(form->Label9->isVisible());
  // Between the motor speeds' bars and "Reset world", in the panel's width.
  EXPECT_GT(form->Label9->y(), form->tbSpeedLeft->geometry().bottom());
  EXPECT_LT(choice->geometry().bottom(), form->Button1->y());
  EXPECT_LE(choice->geometry().right(), form->Panel1->contentsRect().right());
  EXPECT_TRUE(form->StatusBar1->currentMessage().endsWith("   driving first"))
      << form->StatusBar1->currentMessage().toStdString();
}

// S is a driving key and the first letter of "scout": typed into the control, it would choose that
// robot as its keyboard search does.
TEST_F(WorldWindow, ADrivingKeyTypedIntoTheControlDrivesAndChoosesNothing) {
  const glm::vec3 start = ChassisPosition(0);
  QTest::keyPress(form->cbDrivenRobot, Qt::Key_S);
  EXPECT_TRUE(WaitUntil([&] { return ChassisPosition(0).x - start.x < -3.0f; }));
  QTest::keyRelease(form->cbDrivenRobot, Qt::Key_S);
  EXPECT_EQ(form->cbDrivenRobot->currentIndex(), 0);
  EXPECT_EQ(form->DriveSession().DrivenRobot(), 0u);
}

TEST_F(WorldWindow, PickingTheSecondRobotDrivesItAndTheCameraFollowsIt) {
  form->cbDrivenRobot->setCurrentIndex(1);
  EXPECT_EQ(form->DriveSession().DrivenRobot(), 1u);
  EXPECT_EQ(form->GLCamera1->TargetObject(), form->World().Robots()[1].robot->VisualObject());
  const glm::vec3 first = ChassisPosition(0), scout = ChassisPosition(1);
  QTest::keyPress(form.get(), Qt::Key_S);
  const bool moved = WaitUntil([&] { return ChassisPosition(1).x - scout.x < -6.0f; });
  QTest::keyRelease(form.get(), Qt::Key_S);
  ASSERT_TRUE(moved);
  EXPECT_LT(glm::distance(ChassisPosition(0), first), 0.2f) << "the first robot stands braked";
  EXPECT_TRUE(WaitUntil([&] { return form->StatusBar1->currentMessage().endsWith("   driving scout"); }))
      << form->StatusBar1->currentMessage().toStdString();
}

TEST_F(WorldWindow, ResetWorldPutsBothRobotsAndTheCrateBack) {
  const auto drive = [&](size_t robot) {
    form->SetDrivenRobot(robot);
    QTest::keyPress(form.get(), Qt::Key_S);
    const bool moved =
        WaitUntil([&] { return glm::distance(ChassisPosition(robot), glm::vec3(robotChassisAtStart[robot][3])) > 3; });
    QTest::keyRelease(form.get(), Qt::Key_S);
    return moved;
  };
  ASSERT_TRUE(drive(0));
  ASSERT_TRUE(drive(1));
  const float push[3] = {-20.0f, 0.0f, 10.0f};
  NewtonBodySetVelocity(Crate(), push);
  ASSERT_TRUE(
      WaitUntil([&] { return glm::distance(glm::vec3(BodyMatrix(Crate())[3]), glm::vec3(ballAtStart[3])) > 3; }));

  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(BodyMatrix(Crate()), ballAtStart);
  for (size_t robot = 0; robot < 2; ++robot) {
    const glm::mat4 chassis = BodyMatrix(form->World().Robots()[robot].robot->ChassisBody());
    for (int axis = 0; axis < 4; ++axis)
      EXPECT_LT(glm::distance(glm::vec3(chassis[axis]), glm::vec3(robotChassisAtStart[robot][axis])), 1e-4f)
          << "robot " << robot << ", column " << axis;
  }
}

// The built-in world has one robot: nothing to choose, and the status line names none.
using OneRobotWindow = MainWindowFixture;

TEST_F(OneRobotWindow, ShowsNoDrivenRobotControl) {
  OpenWindow();
  EXPECT_FALSE(form->cbDrivenRobot->isVisible());
  EXPECT_FALSE(form->Label9->isVisible());
  EXPECT_FALSE(form->StatusBar1->currentMessage().contains("driving"));
}

}  // namespace
