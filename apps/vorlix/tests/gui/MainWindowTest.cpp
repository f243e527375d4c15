#include <GL/gl.h>
#include <QCheckBox>
#include <QLabel>
#include <QOpenGLWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "KeyDownFilter.h"
#include "MainWindowFixture.h"
#include "robot/KVXFreeFormRobot.h"
#include "testing/MessageBoxCloser.h"
#include "testing/WaitUntil.h"
#include "world/RobotDescription.h"

namespace {

using MainWindow = MainWindowFixture;

// Whether the caption fits: labels size themselves to it, the others keep their stored sizes.
bool ShowsWholeCaption(const QWidget& widget) {
  const int text = widget.fontMetrics().horizontalAdvance(widget.property("text").toString());
  int room = widget.width();
  if (widget.inherits("QCheckBox"))
    room -= widget.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
            widget.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  return text <= room;
}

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

TEST_F(MainWindow, BuildsTheRobotOfARobotFileAndNamesItInTheTitle) {
  form->SetRobotDescription(LoadRobotDescription(std::string(VORLIX_ROBOTS_DIR) + "/round.json"));
  OpenWindow();
  EXPECT_EQ(form->windowTitle(), "VorlixMainfForm - round.json");
  ASSERT_TRUE(form->World().RobotReady());
  EXPECT_EQ(form->World().Robot()->WheelsRadius(), 3.0f);
  EXPECT_EQ(form->World().Robot()->MaxWheelSpeed(), 6.0f);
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
      {"chkDisplaySensors", "QCheckBox", "display sensors", QRect(16, 464, 97, 17), false},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    auto* widget = form->Panel1->findChild<QWidget*>(c.name);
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
  EXPECT_FALSE(form->chkDisplaySensors->isChecked());
}

TEST_F(MainWindow, TrackBarsAreInertIndicatorsAtZero) {
  OpenWindow();
  const struct {
    const char* name;
    QRect geometry;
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
  WaitFrames(5);
  QTest::keyRelease(form.get(), Qt::Key_S);
  for (const auto& b : bars) EXPECT_EQ(form->Panel1->findChild<QSlider*>(b.name)->value(), 0) << b.name;
}

// Seen as the user sees them: the groove looks the same above the handle as below it, as it does
// for an indicator at 0 in the middle of a range around 0.
TEST_F(MainWindow, TrackBarsAtZeroShowNoFilledSide) {
  OpenWindow();
  for (const char* name : {"tbLeftWheelRealTorque", "tbRightWheelrealTorque", "tbSpeedLeft", "tbSpeedRight"}) {
    SCOPED_TRACE(name);
    auto* bar = form->Panel1->findChild<QSlider*>(name);
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.upsideDown = !bar->invertedAppearance();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect groove = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, bar);
    const QRect handle = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    const QImage picture = bar->grab().toImage();
    // Rows at the same distance from the handle on either side, short of the rounded ends.
    const int reach = std::min(handle.top() - groove.top(), groove.bottom() - handle.bottom()) - 3;
    ASSERT_GT(reach, 10);
    int differing = 0;
    for (int k = 1; k <= reach; ++k)
      for (int x = groove.left(); x <= groove.right(); ++x) {
        const QColor above = picture.pixelColor(x, handle.top() - k),
                     below = picture.pixelColor(x, handle.bottom() + k);
        differing += std::abs(above.red() - below.red()) + std::abs(above.green() - below.green()) +
                         std::abs(above.blue() - below.blue()) >
                     24;
      }
    EXPECT_EQ(differing, 0);
  }
}

// No resize reaches the sizes where software OpenGL runs away with memory: the window stops at
// the largest screen (Xvfb's one screen here).
TEST_F(MainWindow, SizeStopsAtTheLargestScreen) {
  OpenWindow();
  const QSize screen = QGuiApplication::primaryScreen()->size();
  form->resize(32767, 32767);
  EXPECT_EQ(form->size(), screen);
  EXPECT_EQ(form->maximumSize(), screen);
  // The view's native window follows the widget once the resize has gone through the event loop.
  const auto* view = form->GLSceneViewerEx1;
  EXPECT_TRUE(WaitUntil([&] { return view->ViewWindow()->size() == view->size() && view->size() != QSize(0, 0); }));
  EXPECT_LE(form->GLSceneViewerEx1->ViewWindow()->width(), screen.width());
  EXPECT_LE(form->GLSceneViewerEx1->ViewWindow()->height(), screen.height());
  // The view still draws.
  WaitFrames(2);
  EXPECT_FALSE(Picture().isNull());
}

TEST_F(MainWindow, StatusLineShowsEachFramesTimeAndTheSpeedReached) {
  OpenWindow();
  const QRegularExpression frameTime(QStringLiteral("^deltaTime = \\d+[.,]\\d{3}   x\\d+[.,]\\d of x5$"));
  EXPECT_TRUE(frameTime.match(form->StatusBar1->currentMessage()).hasMatch())
      << form->StatusBar1->currentMessage().toStdString();
  // Written anew every tick.
  form->StatusBar1->clearMessage();
  WaitFrames(1);
  EXPECT_TRUE(frameTime.match(form->StatusBar1->currentMessage()).hasMatch());
}

TEST_F(MainWindow, ResizingKeepsPanelWidthAndStatusBarHeight) {
  OpenWindow();
  for (const QSize size : {QSize(1000, 800), QSize(420, 300), QSize(715, 592)}) {
    SCOPED_TRACE(size.width());
    form->resize(size);
    const QRect client = form->rect();
    // The layout applies the new size from the event loop.
    EXPECT_TRUE(WaitUntil([&] { return form->StatusBar1->geometry().bottom() == client.bottom(); }));
    EXPECT_EQ(form->Panel1->width(), 185);
    EXPECT_EQ(form->Panel1->geometry().right(), client.right());
    EXPECT_EQ(form->StatusBar1->height(), 19);
    EXPECT_EQ(form->StatusBar1->geometry().bottom(), client.bottom());
    EXPECT_EQ(form->GLSceneViewerEx1->size(), QSize(client.width() - 185, client.height() - 19));
  }
}

TEST_F(MainWindow, ViewTakesItsStoredSettingsAndLooksAtTheRobot) {
  OpenWindow();
  auto* view = form->GLSceneViewerEx1;
  EXPECT_EQ(view->Camera(), form->GLCamera1);
  EXPECT_EQ(view->Buffer().BackgroundColor(), QColor(Qt::black));
  EXPECT_EQ(view->Buffer().AntiAliasing(), aa4x);
  // Read while the view draws into its own window, the framebuffer that the display shows.
  GLint samples = 0;
  QObject::connect(view, &TGLSceneViewer::PostRender, [&] { glGetIntegerv(GL_SAMPLES, &samples); });
  EXPECT_TRUE(WaitUntil([&] { return samples != 0; }));
  EXPECT_EQ(samples, 4);
  EXPECT_EQ(view->CameraControl().DistanceToTargetControlMethod(), cdcmShiftMouseBtnLeft);
  EXPECT_EQ(view->CameraControl().OrbitControlMethod(), cocmMouseBtnRight);
  EXPECT_EQ(view->CameraControl().MouseWheelFactor(), 1);
  ASSERT_TRUE(form->World().RobotReady());
  EXPECT_EQ(form->GLCamera1->TargetObject(), form->World().Robot()->VisualObject());
  // The view has the focus: once the window is active (there is no window manager to make it so
  // here), the view's native window gets the keyboard, and the key table hears it.
  EXPECT_EQ(form->focusWidget(), view->focusProxy());
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_TRUE(WaitUntil([&] { return QGuiApplication::focusWindow() == view->ViewWindow(); }));
  QTest::keyPress(view->ViewWindow(), Qt::Key_S);
  EXPECT_TRUE(form->KeyDownFilter().Keys()['S']);
  QTest::keyRelease(view->ViewWindow(), Qt::Key_S);
  EXPECT_FALSE(form->KeyDownFilter().Keys()['S']);
}

}  // namespace
