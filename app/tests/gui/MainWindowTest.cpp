/*
 * Opens the real main window through the fixture and compares its layout, controls, status line
 * and view with the expected stored values. Each test calls OpenWindow before it touches form.
 * Tests that depend on the running clock wait for frames, and the resizing test lets the event
 * loop run before it measures.
 */
#include <GL/gl.h>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTest>

#include "MainWindowFixture.h"
#include "robot/KVXFreeFormRobot.h"

namespace {

using MainWindow = MainWindowFixture;

// Whether the caption fits: labels size themselves to it, the others keep their stored sizes.
bool ShowsWholeCaption(const QWidget& widget) {
  // Read as a property because labels, buttons and check boxes all have "text" but share no class
  // that declares it.
  const int text = widget.fontMetrics().horizontalAdvance(widget.property("text").toString());
  int room = widget.width();
  // A check box draws its indicator and a gap before the caption. With 13 and 6 pixels for these,
  // a box 97 wide leaves 78 for the text.
  if (widget.inherits("QCheckBox"))
    room -= widget.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
            widget.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  return text <= room;
}

// One expected row of the panel. A geometry of width 0 marks a label, whose size is then not
// compared.
struct TStoredControl {
  const char* name;
  const char* className;
  QString text;
  QRect geometry;  // labels size themselves: only their position counts
  bool bold;
};

TEST_F(MainWindow, OpensWithItsCaptionPlaceAndParts) {
  OpenWindow();
  EXPECT_EQ(form->windowTitle(), "VorlixMainfForm");
  EXPECT_EQ(form->objectName(), "VorlixMainfForm");
  EXPECT_EQ(form->geometry(), QRect(353, 107, 715, 592));
  EXPECT_EQ(form->GLSceneViewerEx1->geometry(), QRect(0, 0, 530, 573));
  EXPECT_EQ(form->Panel1->geometry(), QRect(530, 0, 185, 573));
  EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, 573, 715, 19));
}

TEST_F(MainWindow, PanelHoldsTheStoredControls) {
  OpenWindow();
  const TStoredControl controls[] = {
      {"Label1", "QLabel", "Motor torques :", QRect(12, 12, 0, 0), true},
      {"Label5", "QLabel", "left", QRect(52, 44, 0, 0), false},
      {"Label6", "QLabel", "right", QRect(108, 44, 0, 0), false},
      {"Label2", "QLabel", "A", QRect(38, 64, 0, 0), true},
      {"Label3", "QLabel", "Q", QRect(36, 132, 0, 0), true},
      {"Label4", "QLabel", "E", QRect(140, 64, 0, 0), true},
      {"Label7", "QLabel", "D", QRect(138, 132, 0, 0), true},
      {"Label8", "QLabel", "Motor speeds :", QRect(12, 160, 0, 0), true},
      {"Button1", "QPushButton", "Reset world", QRect(16, 388, 149, 25), false},
      {"chkDisplayColliders", "QCheckBox", "display colliders", QRect(16, 440, 97, 17), false},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    auto* widget = form->Panel1->findChild<QWidget*>(c.name);
    // ASSERT ends the test here, before the null pointer is used; the trace above names the
    // control that is missing.
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->inherits(c.className));
    EXPECT_EQ(widget->property("text").toString(), c.text);
    EXPECT_EQ(widget->pos(), c.geometry.topLeft());
    if (c.geometry.width() > 0) {
      EXPECT_EQ(widget->size(), c.geometry.size());
    }
    EXPECT_TRUE(ShowsWholeCaption(*widget));
    EXPECT_EQ(widget->font().bold(), c.bold);
    EXPECT_TRUE(widget->isEnabled());
  }
  EXPECT_TRUE(form->chkDisplayColliders->isChecked());
}

TEST_F(MainWindow, TrackBarsAreInertIndicatorsAtZero) {
  OpenWindow();
  const struct {
    const char* name;
    QRect geometry;
    // Half the span: 50 means a bar from -50 to 50.
    int range;
  } bars[] = {
      {"tbLeftWheelRealTorque", QRect(52, 60, 25, 93), 50},
      {"tbRightWheelrealTorque", QRect(116, 60, 17, 93), 50},
      {"tbSpeedLeft", QRect(52, 184, 17, 93), 100},
      {"tbSpeedRight", QRect(116, 184, 17, 93), 100},
  };
  for (const auto& b : bars) {
    SCOPED_TRACE(b.name);
    auto* bar = form->Panel1->findChild<QSlider*>(b.name);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), b.geometry);
    EXPECT_EQ(bar->minimum(), -b.range);
    EXPECT_EQ(bar->maximum(), b.range);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(bar->pageStep(), 1);
    EXPECT_EQ(bar->tickPosition(), QSlider::NoTicks);
    EXPECT_FALSE(bar->isEnabled());
  }
  // Driving does not move them.
  QTest::keyPress(form.get(), Qt::Key_S);
  // The key has to stay down while frames pass, since each frame reads the keys held at that
  // moment.
  WaitFrames(5);
  QTest::keyRelease(form.get(), Qt::Key_S);
  for (const auto& b : bars) EXPECT_EQ(form->Panel1->findChild<QSlider*>(b.name)->value(), 0) << b.name;
}

TEST_F(MainWindow, StatusLineShowsEachFramesTime) {
  OpenWindow();
  // The decimal sign follows the locale, so a point or a comma will do. The closing anchor also
  // rules out the replay text that the window appends while a replay plays.
  const QRegularExpression frameTime(QStringLiteral("^deltaTime = \\d+[.,]\\d{3}$"));
  EXPECT_TRUE(frameTime.match(form->StatusBar1->currentMessage()).hasMatch())
      << form->StatusBar1->currentMessage().toStdString();
  // Written anew every tick.
  form->StatusBar1->clearMessage();
  // The message was cleared first because the old text would match as well; only a new write can
  // pass now.
  WaitFrames(1);
  EXPECT_TRUE(frameTime.match(form->StatusBar1->currentMessage()).hasMatch());
}

TEST_F(MainWindow, ResizingKeepsPanelWidthAndStatusBarHeight) {
  OpenWindow();
  // The last size is the starting one, so growing back from a small window is covered too.
  for (const QSize size : {QSize(1000, 800), QSize(420, 300), QSize(715, 592)}) {
    SCOPED_TRACE(size.width());
    form->resize(size);
    // Gives the event loop time to deliver the resize and lay out the children.
    QTest::qWait(50);
    const QRect client = form->rect();
    EXPECT_EQ(form->Panel1->width(), 185);
    // QRect's right() is left + width - 1, and bottom() likewise. Both sides of the comparison use
    // it, so the edges must coincide exactly.
    EXPECT_EQ(form->Panel1->geometry().right(), client.right());
    EXPECT_EQ(form->StatusBar1->height(), 19);
    EXPECT_EQ(form->StatusBar1->geometry().bottom(), client.bottom());
    // The view takes what the panel and status bar leave: 1000 x 800 gives 815 x 781.
    EXPECT_EQ(form->GLSceneViewerEx1->size(), QSize(client.width() - 185, client.height() - 19));
  }
}

TEST_F(MainWindow, ViewTakesItsStoredSettingsAndLooksAtTheRobot) {
  OpenWindow();
  auto* view = form->GLSceneViewerEx1;
  EXPECT_EQ(view->Camera(), form->GLCamera1);
  EXPECT_EQ(view->Buffer().BackgroundColor(), QColor(Qt::black));
  EXPECT_EQ(view->Buffer().AntiAliasing(), aa4x);
  GLint samples = 0;
  // The sample count can only be read while the view's OpenGL context is current, as it is during
  // PostRender. The grab below renders a frame and so raises the signal; if it did not, samples
  // would stay 0 and the test would fail.
  QObject::connect(view, &TGLSceneViewer::PostRender, [&] { glGetIntegerv(GL_SAMPLES, &samples); });
  form->GLSceneViewerEx1->grabFramebuffer();
  EXPECT_EQ(samples, 4);
  EXPECT_EQ(view->CameraControl().DistanceToTargetControlMethod(), cdcmShiftMouseBtnLeft);
  EXPECT_EQ(view->CameraControl().OrbitControlMethod(), cocmMouseBtnRight);
  EXPECT_EQ(view->CameraControl().MouseWheelFactor(), 1);
  // Must hold before the next line follows the robot pointer.
  ASSERT_TRUE(form->World().RobotReady());
  EXPECT_EQ(form->GLCamera1->TargetObject(), form->World().Robot()->VisualObject());
  EXPECT_EQ(form->focusWidget(), view);
}

}  // namespace
