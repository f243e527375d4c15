/*
 * Tests the whole path from Qt events to the camera: events sent to the view's native window are
 * passed to the widget, whose handlers move the camera. Expected positions come from a twin scene
 * moved by direct calls, or from the distance to the target, which starts at 20. The last tests
 * load generated forms and set properties by name, to check that stored settings meet the same
 * checks as those made in code.
 */
#include "viewer/GLViewerEx.h"

#include <QApplication>
#include <QOpenGLWindow>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "ViewerScene.h"
#include "testing/MessageBoxCloser.h"
#include "ui_ConflictingViewer.h"
#include "ui_StoredViewer.h"

namespace {

constexpr int kSize = 200;

// A shown view of the test scene with mouse camera control, and a twin camera that the tests move
// with the camera operations directly, to compare.
class SceneViewerEx : public ::testing::Test {
 protected:
  SceneViewerEx() {
    FViewer.resize(kSize, kSize);
    FViewer.SetCamera(FScene.camera);
  }

  // Mouse events go to the view's native window, as the display sends them.
  bool Show() {
    FViewer.show();
    // The window inside the view is exposed separately, and it is the one that receives the
    // events, so both are waited for.
    return QTest::qWaitForWindowExposed(&FViewer) && QTest::qWaitForWindowExposed(FViewer.ViewWindow());
  }
  QWindow* Window() const { return FViewer.ViewWindow(); }

  void ExpectCameraAtTwin() {
    const glm::vec3 actual = FScene.camera->Position(), expected = FTwin.camera->Position();
    EXPECT_LT(glm::length(actual - expected), 1e-4f)
        << "camera at (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
  }

  float Distance() const { return glm::length(FScene.camera->Position() - FScene.target->Position()); }

  // Sends a wheel turn over the middle of the view; returns whether the view took it.
  bool Wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF position(kSize / 2, kSize / 2);
    QWheelEvent event(position, FViewer.mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // Sent directly, so the handlers have run when this returns; the window copies the widget's
    // answer back into this event.
    QApplication::sendEvent(Window(), &event);
    return event.isAccepted();
  }

  TViewerScene FScene;
  TViewerScene FTwin;
  TGLSceneViewerEx FViewer;
};

TEST_F(SceneViewerEx, RightDragOrbitsTheCameraOneDegreePerPixel) {
  ASSERT_TRUE(Show());
  QTest::mousePress(Window(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(Window(), QPoint(110, 100));
  QTest::mouseMove(Window(), QPoint(110, 95));
  QTest::mouseRelease(Window(), Qt::RightButton, Qt::NoModifier, QPoint(110, 95));
  // Right by 10 pixels turns by -10, then up by 5 pixels pitches by 5. There is one call for each
  // move because the second orbit starts where the first ended.
  FTwin.camera->MoveAroundTarget(0, -10);
  FTwin.camera->MoveAroundTarget(5, 0);
  ExpectCameraAtTwin();
  EXPECT_EQ(FViewer.LastMouseX(), 110);
  EXPECT_EQ(FViewer.LastMouseY(), 95);
}

TEST_F(SceneViewerEx, ShiftLeftDragChangesTheDistanceWhenThatIsTheMethod) {
  FViewer.CameraControl().SetDistanceToTargetControlMethod(cdcmShiftMouseBtnLeft);
  ASSERT_TRUE(Show());
  QTest::mousePress(Window(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
  // QTest::mouseMove would drop the Shift key.
  QTest::mouseEvent(QTest::MouseMove, Window(), Qt::NoButton, Qt::ShiftModifier, QPoint(100, 70));
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 70));
  // Up by 30 pixels is one full step: 20 * 1.1 = 22.
  EXPECT_NEAR(Distance(), 22.0f, 1e-4f);
  // Without Shift the left button does nothing.
  QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(Window(), QPoint(100, 40));
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 40));
  EXPECT_NEAR(Distance(), 22.0f, 1e-4f);
}

TEST_F(SceneViewerEx, WheelChangesTheDistanceAndIsTaken) {
  ASSERT_TRUE(Show());
  EXPECT_TRUE(Wheel(120));
  // A notch at the starting factor of 1 multiplies by 1.1 to the power 0.1; the notch back
  // multiplies the new distance by the power -0.1, so it returns to about 20.
  EXPECT_NEAR(Distance(), 20.0f * 1.00957656f, 1e-4f);
  EXPECT_TRUE(Wheel(-120));
  EXPECT_NEAR(Distance(), 20.0f * 1.00957656f * 0.990514278f, 1e-4f);
}

TEST_F(SceneViewerEx, WithoutCameraTheWheelIsLeftToOthersAndDragsDoNothing) {
  FViewer.SetCamera(nullptr);
  ASSERT_TRUE(Show());
  EXPECT_FALSE(Wheel(120));
  QTest::mousePress(Window(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(Window(), QPoint(150, 150));
  QTest::mouseRelease(Window(), Qt::RightButton, Qt::NoModifier, QPoint(150, 150));
  // The press is still recorded, but the move to 150 is not, because there is no camera.
  EXPECT_EQ(FViewer.LastMouseX(), 100);
  EXPECT_NEAR(Distance(), 20.0f, 1e-6f);
}

TEST_F(SceneViewerEx, CameraControlIsTheViewsOwnAndSettingItCopies) {
  TGLCameraControl other(nullptr);
  other.SetDistanceToTargetControlMethod(cdcmCtrlMouseBtnMiddle);
  other.SetMouseWheelFactor(5);
  // Kept to show below that setting the control copies values into the view's own object and does
  // not replace it.
  TGLCameraControl* own = &FViewer.CameraControl();
  EXPECT_EQ(own->Owner(), &FViewer);
  FViewer.SetCameraControl(other);
  other.SetDistanceToTargetControlMethod(cdcmMouseWheel);
  other.SetMouseWheelFactor(9);
  EXPECT_EQ(&FViewer.CameraControl(), own);
  EXPECT_EQ(FViewer.CameraControl().DistanceToTargetControlMethod(), cdcmCtrlMouseBtnMiddle);
  EXPECT_EQ(FViewer.CameraControl().MouseWheelFactor(), 5);
}

TEST(StoredViewer, LayoutSetsThePictureAndCameraControlSettings) {
  QWidget form;
  Ui::StoredViewer ui;
  ui.setupUi(&form);
  TGLSceneViewerEx& viewer = *ui.GLSceneViewerEx1;
  EXPECT_EQ(viewer.CameraControl().DistanceToTargetControlMethod(), cdcmShiftMouseBtnLeft);
  EXPECT_EQ(viewer.CameraControl().OrbitControlMethod(), cocmMouseBtnRight);
  EXPECT_EQ(viewer.CameraControl().MouseWheelFactor(), 3);
  EXPECT_EQ(viewer.Buffer().AntiAliasing(), aa4x);
  // The sample count also has to reach the window's format, which SetFormat changes only while
  // there is no native window; this form is never shown.
  EXPECT_EQ(viewer.Format().samples(), 4);
  EXPECT_EQ(viewer.Buffer().BackgroundColor(), QColor(0, 0, 128));
}

TEST(StoredViewer, SettingsByNameGoThroughTheCheckingSetters) {
  TGLSceneViewerEx viewer;
  // Made first, because the error box is modal and the setter does not return until it is closed.
  TMessageBoxCloser closer;
  EXPECT_TRUE(viewer.setProperty("distanceToTargetControlMethod", "cdcmAltMouseBtnRight"));
  // True means only that the property exists and the text names a method; the setter still refuses
  // the value.
  EXPECT_TRUE(viewer.setProperty("orbitControlMethod", "cocmAltMouseBtnRight"));
  EXPECT_EQ(viewer.CameraControl().DistanceToTargetControlMethod(), cdcmAltMouseBtnRight);
  EXPECT_EQ(viewer.CameraControl().OrbitControlMethod(), cocmMouseBtnRight);
  EXPECT_EQ(closer.Texts(), QStringList{SCameraControlConflict});
}

// A stored conflict shows the real error box while the layout loads; the loading goes on.
TEST(StoredViewer, ConflictInTheLayoutShowsTheErrorBoxAndKeepsTheOldValue) {
  TMessageBoxCloser closer;
  QWidget form;
  Ui::ConflictingViewer ui;
  // The form's settings run through the property setters one after another; the refused one leaves
  // the orbit method at its default.
  ui.setupUi(&form);
  EXPECT_EQ(closer.Texts(), QStringList{SCameraControlConflict});
  EXPECT_EQ(ui.GLSceneViewerEx1->CameraControl().OrbitControlMethod(), cocmMouseBtnRight);
  EXPECT_EQ(ui.GLSceneViewerEx1->CameraControl().MouseWheelFactor(), 2) << "later settings still load";
}

}  // namespace
