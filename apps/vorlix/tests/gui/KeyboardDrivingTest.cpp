// The keys drive the robot through real key events on the window, whichever control has the
// focus; "Reset world" puts the robot and the ball back.
#include <algorithm>
#include <cmath>

#include <QPushButton>
#include <QTest>
#include <glm/glm.hpp>

#include "KeyDownFilter.h"
#include "MainWindowFixture.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "testing/MessageBoxCloser.h"
#include "testing/WaitUntil.h"

namespace {

class KeyboardDriving : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    OpenWindow();
    ASSERT_TRUE(form->World().RobotReady());
    // Let the robot settle on its wheels and casters first.
    WaitFrames(20);
  }

  glm::vec3 ChassisPosition() const { return glm::vec3(BodyMatrix(Chassis())[3]); }
  glm::vec3 WheelPosition(int wheel) const {
    return glm::vec3(BodyMatrix(form->World().Robot()->Wheels()[wheel].Body)[3]);
  }
  // Degrees of the chassis X axis about +Y.
  float Yaw() const {
    const glm::vec3 x = BodyMatrix(Chassis())[0];
    return glm::degrees(std::atan2(-x.z, x.x));
  }
  // Holds key on the window for frames ticks of the frame clock.
  void Hold(Qt::Key key, int frames) {
    QTest::keyPress(form.get(), key);
    WaitFrames(frames);
    QTest::keyRelease(form.get(), key);
  }
  // Holds key on the window until done() holds, checked once a frame, or 10 s have passed. A
  // loaded machine gives long frames, and with them long steps of simulated time: a fixed number
  // of frames could drive the robot off the ground's edge.
  template <class Condition>
  bool HoldUntil(Qt::Key key, Condition done) {
    QTest::keyPress(form.get(), key);
    const bool reached = WaitUntil([&] {
      WaitFrames(1);
      return done();
    });
    QTest::keyRelease(form.get(), key);
    return reached;
  }
};

TEST_F(KeyboardDriving, HoldingSMovesTowardMinusXAndReleasingStops) {
  const glm::vec3 start = ChassisPosition();
  ASSERT_TRUE(HoldUntil(Qt::Key_S, [&] { return ChassisPosition().x - start.x < -6.0f; }));
  const glm::vec3 moved = ChassisPosition();
  EXPECT_LT(std::abs(moved.z - start.z), 0.1f * std::abs(moved.x - start.x)) << "S drives both wheels alike";
  EXPECT_FALSE(form->KeyDownFilter().Keys()['S']);

  WaitFrames(20);  // the brakes hold both wheels
  const glm::vec3 stopped = ChassisPosition();
  WaitFrames(20);
  EXPECT_LT(glm::distance(ChassisPosition(), stopped), 0.2f);
}

TEST_F(KeyboardDriving, QPivotsAboutTheBrakedRightWheel) {
  const glm::vec3 left = WheelPosition(0), right = WheelPosition(1);
  // The braked wheel is followed only while Q is held: the sudden stop after the release slides
  // the whole robot, and a slow machine's long frames make that stop a longer slide. Sampled once
  // a frame, the turn is added up as it goes.
  float turned = 0, last = Yaw(), rightWheelMoved = 0;
  ASSERT_TRUE(HoldUntil(Qt::Key_Q, [&] {
    turned += std::abs(std::remainder(Yaw() - last, 360.0f));
    last = Yaw();
    rightWheelMoved = std::max(rightWheelMoved, glm::distance(WheelPosition(1), right));
    return turned > 10.0f;
  }));
  EXPECT_GT(glm::distance(WheelPosition(0), left), 1.5f);
  EXPECT_LT(rightWheelMoved, 1.5f) << "turned " << turned;
}

TEST_F(KeyboardDriving, KeysActWhicheverControlHasTheFocus) {
  form->Button1->setFocus();
  const glm::vec3 start = ChassisPosition();
  QTest::keyPress(form->Button1, Qt::Key_S);
  WaitFrames(20);
  QTest::keyRelease(form->Button1, Qt::Key_S);
  EXPECT_LT(ChassisPosition().x - start.x, -1.5f);  // twenty frames: at least 1.7 s of simulated time
}

TEST_F(KeyboardDriving, LosingTheFocusReleasesAHeldKey) {
  QTest::keyPress(form.get(), Qt::Key_S);
  WaitFrames(2);
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(form.get(), &deactivate);
  WaitFrames(20);
  const glm::vec3 stopped = ChassisPosition();
  WaitFrames(20);
  EXPECT_LT(glm::distance(ChassisPosition(), stopped), 0.2f) << "the release never came, yet the robot stops";
}

TEST_F(KeyboardDriving, ResetWorldPutsRobotAndRollingBallBack) {
  Hold(Qt::Key_Q, 15);
  const float push[3] = {-20.0f, 0.0f, 10.0f};
  NewtonBodySetVelocity(form->World().MovingBodies().at(0).body, push);
  WaitFrames(10);
  ASSERT_GT(glm::distance(glm::vec3(BodyMatrix(form->World().MovingBodies().at(0).body)[3]), glm::vec3(ballAtStart[3])),
            1.0f);
  ASSERT_GT(glm::distance(ChassisPosition(), glm::vec3(chassisAtStart[3])), 1.0f);

  // Give the ball a known velocity right before the click: on a slow build ten frames can be many
  // simulated seconds, long enough for the first push to have rolled out.
  const float rolling[3] = {3.0f, -1.0f, -2.0f};
  NewtonBodySetVelocity(form->World().MovingBodies().at(0).body, rolling);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(BodyMatrix(form->World().MovingBodies().at(0).body), ballAtStart);
  const glm::mat4 chassis = BodyMatrix(Chassis());
  for (int axis = 0; axis < 4; ++axis)
    EXPECT_LT(glm::distance(glm::vec3(chassis[axis]), glm::vec3(chassisAtStart[axis])), 1e-4f) << "column " << axis;
  // Reset moves bodies and changes no velocity.
  float velocity[3];
  NewtonBodyGetVelocity(form->World().MovingBodies().at(0).body, velocity);
  EXPECT_LT(
      glm::distance(glm::vec3(velocity[0], velocity[1], velocity[2]), glm::vec3(rolling[0], rolling[1], rolling[2])),
      1e-5f);
}

}  // namespace
