// Mouse events on the view's native window, where the display delivers them, move the camera
// around the robot it looks at: the right button orbits, Shift with the left button and the wheel
// change the distance (the stored layout sets Shift with the left button).
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <glm/glm.hpp>

#include "MainWindowFixture.h"

namespace {

class MouseCamera : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    OpenWindow();
    // The target (the robot's hull) stays where it is while the camera is moved.
    form->GLCadencer1->SetEnabled(false);
    window = form->GLSceneViewerEx1->ViewWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }

  glm::vec3 CameraPosition() const { return form->GLCamera1->AbsolutePosition(); }
  float Distance() const {
    return glm::distance(CameraPosition(), form->GLCamera1->TargetObject()->AbsolutePosition());
  }
  // Drags in the view from one point to another with button and modifiers held.
  void Drag(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint from, QPoint to) {
    QTest::mousePress(window, button, modifiers, from);
    // QTest::mouseMove would drop the modifiers.
    QTest::mouseEvent(QTest::MouseMove, window, Qt::NoButton, modifiers, to);
    QTest::mouseRelease(window, button, modifiers, to);
  }
  void Wheel(int delta) {
    const QPoint at(200, 200);
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(window, &event);
  }

  QWindow* window = nullptr;
};

TEST_F(MouseCamera, RightDragOrbitsAroundTheRobotAtTheSameDistance) {
  const glm::vec3 start = CameraPosition();
  const float distance = Distance();
  Drag(Qt::RightButton, Qt::NoModifier, QPoint(200, 200), QPoint(260, 200));
  EXPECT_GT(glm::distance(CameraPosition(), start), 10.0f);
  EXPECT_NEAR(Distance(), distance, 1e-3f * distance);
  EXPECT_EQ(form->GLSceneViewerEx1->LastMouseX(), 260);
}

// Dragging up turns the camera down around the robot, as far as just above the ground: the view
// never looks from under it. Dragging down again turns it back up.
TEST_F(MouseCamera, RightDragStopsTheEyeAboveTheGround) {
  const float distance = Distance();
  Drag(Qt::RightButton, Qt::NoModifier, QPoint(200, 500), QPoint(200, 50));
  EXPECT_NEAR(CameraPosition().y, 2.0f, 1e-3f);
  EXPECT_NEAR(Distance(), distance, 1e-3f * distance);
  Drag(Qt::RightButton, Qt::NoModifier, QPoint(200, 50), QPoint(200, 80));
  EXPECT_GT(CameraPosition().y, 10.0f);
}

TEST_F(MouseCamera, ShiftLeftDragChangesTheDistancePlainLeftDoesNothing) {
  const float distance = Distance();
  Drag(Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 300), QPoint(200, 270));
  EXPECT_NEAR(Distance(), distance * 1.1f, 1e-3f * distance);
  const glm::vec3 afterShiftDrag = CameraPosition();
  Drag(Qt::LeftButton, Qt::NoModifier, QPoint(200, 300), QPoint(250, 200));
  EXPECT_EQ(CameraPosition(), afterShiftDrag);
}

TEST_F(MouseCamera, WheelZooms) {
  const float distance = Distance();
  Wheel(120);
  EXPECT_NEAR(Distance(), distance * std::pow(1.1f, 0.1f), 1e-3f * distance);
  Wheel(-240);
  EXPECT_NEAR(Distance(), distance * std::pow(1.1f, -0.1f), 1e-3f * distance);
}

}  // namespace
