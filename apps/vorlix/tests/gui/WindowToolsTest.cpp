// The window's tools through real key events: Space pauses with a driving key held, the period
// key steps one frame, F12 keeps a picture of the view, the speed control sets how much simulated
// time a second of real time is, the ground grid shows, the live charts follow the drive.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QOpenGLWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>
#include <glm/glm.hpp>

#include "LiveCharts.h"
#include "MainWindowFixture.h"
#include "WindowTools.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"
#include "world/DriveScript.h"

namespace {

class WindowTools : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    tools = &form->Tools();
  }
  // Opens the window and lets the robot settle on its wheels and casters. Without a window manager
  // the window does not become the active one, and its keys act all the same.
  void Open() {
    OpenWindow();
    ASSERT_TRUE(form->World().RobotReady());
    WaitFrames(20);
  }
  glm::vec3 ChassisPosition() const { return glm::vec3(BodyMatrix(Chassis())[3]); }
  void Press(Qt::Key key) { QTest::keyClick(form.get(), key); }
  QString Status() const { return form->StatusBar1->currentMessage(); }

  TWindowTools* tools = nullptr;
};

TEST_F(WindowTools, SpaceStopsTheWorldWithADrivingKeyHeldAndStartsItAgain) {
  Open();
  EXPECT_TRUE(Status().contains(" of x5")) << Status().toStdString();
  QTest::keyPress(form.get(), Qt::Key_S);
  const glm::vec3 start = ChassisPosition();
  // The robot has to be moving before the pause, or the stillness checked below would prove
  // nothing.
  ASSERT_TRUE(WaitUntil([&] { return glm::distance(ChassisPosition(), start) > 1.0f; }));

  Press(Qt::Key_Space);
  // Two frames pass before the values to compare with are taken, so that a frame already under way
  // at the key press does not count as movement.
  WaitFrames(2);
  const glm::mat4 paused = BodyMatrix(Chassis());
  const double time = form->World().SimulatedTime();
  WaitFrames(15);
  // The matrices are compared exactly, without a tolerance: a paused world takes no step at all,
  // not even a small one.
  EXPECT_EQ(BodyMatrix(Chassis()), paused) << "S is still held";
  EXPECT_EQ(form->World().SimulatedTime(), time);
  EXPECT_TRUE(Status().contains("Paused")) << Status().toStdString();

  Press(Qt::Key_Space);
  // S has been down since before the pause and is not pressed again, so this also shows that the
  // held key survived it.
  EXPECT_TRUE(WaitUntil([&] { return glm::distance(ChassisPosition(), glm::vec3(paused[3])) > 1.0f; }));
  QTest::keyRelease(form.get(), Qt::Key_S);
  EXPECT_FALSE(Status().contains("Paused")) << Status().toStdString();
}

// Without a window manager (Xvfb and a VNC viewer) no window is active until it is clicked, while
// the keys go to whichever widget the pointer or the window's focus gives them. The press is taken
// by the window: the check box with the focus does not toggle on Space as well.
TEST_F(WindowTools, SpacePeriodAndF12ActInAWindowThatIsNotActiveWhereverTheKeyGoes) {
  Open();
  QApplication::setActiveWindow(nullptr);
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  form->chkDisplayColliders->setFocus();
  ASSERT_TRUE(form->chkDisplayColliders->isChecked());
  QTest::keyClick(form->chkDisplayColliders, Qt::Key_Space);
  EXPECT_TRUE(tools->Run().Paused());
  EXPECT_TRUE(form->chkDisplayColliders->isChecked());

  WaitFrames(2);
  const double time = form->World().SimulatedTime();
  QTest::keyClick(form->Button1, Qt::Key_Period);
  ASSERT_TRUE(WaitUntil([&] { return form->World().SimulatedTime() != time; }));
  EXPECT_NEAR(form->World().SimulatedTime() - time, 5.0 / 60, 1e-5);

  TTempDir dir;
  const QString before = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(dir.PathOf("")));
  // No widget has the focus: the window itself gets the key.
  form->focusWidget()->clearFocus();
  ASSERT_EQ(form->focusWidget(), nullptr);
  QTest::keyClick(form.get(), Qt::Key_F12);
  EXPECT_EQ(QDir().entryList({"vorlix-*.png"}, QDir::Files).size(), 1);
  QDir::setCurrent(before);
  QTest::keyClick(form.get(), Qt::Key_Space);
  EXPECT_FALSE(tools->Run().Paused());
}

// Paused, the view draws only when something changes what it shows; running, every frame. The
// pictures counted are those the view's window shows (swapped to the screen).
TEST_F(WindowTools, APausedViewDrawsOnlyWhenSomethingChanges) {
  Open();
  QOpenGLWindow* view = form->GLSceneViewerEx1->ViewWindow();
  int shown = 0;
  QObject::connect(view, &QOpenGLWindow::frameSwapped, view, [&] { ++shown; });
  Press(Qt::Key_Space);
  const auto expectStill = [&](const char* after) {
    WaitFrameIntervals(3);  // what was asked for before is drawn
    const int before = shown;
    WaitFrameIntervals(6);
    EXPECT_EQ(shown, before) << "drawn again with nothing changed, after " << after;
  };
  expectStill("pausing");

  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"the camera orbited",
       [&] {
         QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
         QTest::mouseMove(view, QPoint(230, 200));
         QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(230, 200));
       }},
      {"the wheel turned",
       [&] {
         QWheelEvent wheel(QPointF(200, 200), view->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QGuiApplication::sendEvent(view, &wheel);
       }},
      {"display colliders cleared", [&] { form->chkDisplayColliders->setChecked(false); }},
      {"display sensors checked", [&] { form->chkDisplaySensors->setChecked(true); }},
      {"ground grid checked", [&] { tools->chkGroundGrid->setChecked(true); }},
      {"the period key", [&] { Press(Qt::Key_Period); }},
      {"Reset world", [&] { QTest::mouseClick(form->Button1, Qt::LeftButton); }},
      {"the window resized", [&] { form->resize(form->size() + QSize(40, 30)); }},
  };
  for (const auto& c : changes) {
    const int before = shown;
    c.make();
    EXPECT_TRUE(WaitUntil([&] { return shown > before; })) << c.change;
    expectStill(c.change);
  }

  Press(Qt::Key_Space);
  const int running = shown;
  EXPECT_TRUE(WaitUntil([&] { return shown >= running + 10; })) << "running, it draws every frame";
}

// Recorded at x10 with a pause and single steps in it, the drive replays without a window to the
// very row the window ended on: paused ticks are no frames of the drive.
TEST_F(WindowTools, PeriodStepsExactlyOneFrameAndARecordingKeepsThePauseOut) {
  TTempDir dir;
  const std::string file = dir.PathOf("drive.txt");
  // Started before Open, so that the frames in which the robot settles are recorded too and the
  // replay goes through them as the window did.
  form->DriveSession().StartRecording(file);
  Open();
  tools->cbSpeed->setCurrentIndex(tools->cbSpeed->findText("x10"));
  QTest::keyPress(form.get(), Qt::Key_S);
  WaitFrames(10);
  Press(Qt::Key_Space);
  WaitFrames(2);
  // Frame count and time are both taken in the pause, so that whatever is added to them afterwards
  // comes from the single step.
  const size_t frames = form->DriveSession().Recorder()->Frames();
  const double time = form->World().SimulatedTime();
  Press(Qt::Key_Period);
  ASSERT_TRUE(WaitUntil([&] { return form->World().SimulatedTime() != time; }));
  // Ten more frames give the world the chance to run on; had it done so, the time and the frame
  // count below would show more than one step.
  WaitFrames(10);
  EXPECT_NEAR(form->World().SimulatedTime() - time, 5.0 / 60, 1e-5) << "one frame of 1/60 s at x5";
  EXPECT_EQ(form->DriveSession().Recorder()->Frames(), frames + 1);
  // A second step directly followed by the end of the pause, so the recording also holds a step
  // that runs into normal driving.
  Press(Qt::Key_Period);
  Press(Qt::Key_Space);
  QTest::keyRelease(form.get(), Qt::Key_S);
  QTest::keyPress(form.get(), Qt::Key_Q);
  WaitFrames(10);
  QTest::keyRelease(form.get(), Qt::Key_Q);
  WaitFrames(2);
  form->DriveSession().FinishRecording();
  const std::string windowRow = ReadDrive(file).lastRow;
  ASSERT_FALSE(windowRow.empty());

  QProcess replay;
  replay.start(QCoreApplication::applicationDirPath() + "/vorlix-sim", {"run", QString::fromStdString(file)});
  ASSERT_TRUE(replay.waitForFinished(60000));
  EXPECT_EQ(replay.exitCode(), 0) << replay.readAllStandardError().toStdString();
  // trimmed takes off the final line end; without it split would give an empty string as the last
  // row.
  const QStringList rows = QString::fromUtf8(replay.readAllStandardOutput()).trimmed().split('\n');
  EXPECT_EQ(rows.last().toStdString(), windowRow);
}

TEST_F(WindowTools, F12WritesAPictureOfTheViewsSizeOrSaysWhyNot) {
  Open();
  TTempDir dir;
  const QString before = QDir::currentPath();
  // The picture goes to the current folder, so the test moves to an empty one, where the listing
  // can hold only what F12 wrote.
  QDir::setCurrent(QString::fromStdString(dir.PathOf("")));
  Press(Qt::Key_F12);
  const QStringList written = QDir().entryList({"vorlix-*.png"}, QDir::Files);
  ASSERT_EQ(written.size(), 1);
  EXPECT_TRUE(QRegularExpression("^vorlix-\\d{8}-\\d{6}\\.png$").match(written[0]).hasMatch())
      << written[0].toStdString();
  QImageReader reader(written[0]);
  EXPECT_EQ(reader.format(), "png");
  // The picture is measured in device pixels: a view of 100 by 50 at a pixel ratio of 2 has to
  // give 200 by 100.
  EXPECT_EQ(reader.size(), form->GLSceneViewerEx1->size() * form->GLSceneViewerEx1->devicePixelRatio());
  EXPECT_TRUE(Status().contains("Picture written to " + QDir().absoluteFilePath(written[0]))) << Status().toStdString();

  // A current folder that has gone: even root cannot write there.
  std::filesystem::create_directory(dir.PathOf("gone"));
  // The folder is entered first and removed afterwards, since one that no longer exists cannot be
  // made current.
  QDir::setCurrent(QString::fromStdString(dir.PathOf("gone")));
  std::filesystem::remove(dir.PathOf("gone"));
  Press(Qt::Key_F12);
  // The old folder is current again before the checks and before dir goes out of scope.
  QDir::setCurrent(before);
  EXPECT_TRUE(Status().contains("Cannot write the picture")) << Status().toStdString();
  WaitFrames(3);
  EXPECT_TRUE(Status().contains("Cannot write the picture"))
      << "the message outlives a frame: " << Status().toStdString();
}

// With the ground grid's see-through lines in it: the file is opaque and holds the picture the
// view shows, pixel for pixel.
TEST_F(WindowTools, F12WritesAnOpaquePictureEqualToTheView) {
  Open();
  Press(Qt::Key_Space);  // a still world: the file and the view's picture are of the same frame
  tools->chkGroundGrid->setChecked(true);
  WaitFrames(2);
  TTempDir dir;
  const QString before = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(dir.PathOf("")));
  Press(Qt::Key_F12);
  const QStringList written = QDir().entryList({"vorlix-*.png"}, QDir::Files);
  ASSERT_EQ(written.size(), 1);
  const QImage file = QImageReader(written[0]).read();
  QDir::setCurrent(before);
  const QImage view = Picture();
  EXPECT_FALSE(view.hasAlphaChannel()) << view.format();
  EXPECT_FALSE(file.hasAlphaChannel()) << file.format();
  ASSERT_EQ(file.size(), view.size());
  int differing = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x)
      if (qAlpha(file.pixel(x, y)) != 255 || (file.pixel(x, y) & 0xffffff) != (view.pixel(x, y) & 0xffffff))
        ++differing;
  EXPECT_EQ(differing, 0);
}

// Real time is the clock's time source here, driven by hand: each tick is 1/60 s exactly.
TEST_F(WindowTools, TheSpeedControlSetsHowFarADriveGoesInASecondOfRealTime) {
  Open();
  double now = 0;
  // The lambda holds now by reference, so the loops below move the clock just by adding to the
  // variable before each Progress.
  form->GLCadencer1->SetTimeSource([&] { return now; });
  float distance[2] = {};
  const char* speeds[2] = {"x0.5", "x2"};
  for (int i = 0; i < 2; ++i) {
    tools->cbSpeed->setCurrentIndex(tools->cbSpeed->findText(speeds[i]));
    // Each round starts again from the reset robot, so that the two distances are comparable.
    form->Button1Click();
    for (int tick = 0; tick < 30; ++tick) {  // the robot settles again
      now += 1.0 / 60;
      form->GLCadencer1->Progress();
    }
    const glm::vec3 start = ChassisPosition();
    const double time = form->World().SimulatedTime();
    QTest::keyPress(form.get(), Qt::Key_S);
    // 60 ticks of 1/60 s are one second of real time, so the simulated time must grow by 0.5 s at
    // x0.5 and by 2 s at x2.
    for (int tick = 0; tick < 60; ++tick) {
      now += 1.0 / 60;
      form->GLCadencer1->Progress();
    }
    QTest::keyRelease(form.get(), Qt::Key_S);
    EXPECT_NEAR(form->World().SimulatedTime() - time, i ? 2.0 : 0.5, 1e-4) << speeds[i];
    EXPECT_TRUE(Status().contains(QString(i ? "x2.0 of x2" : "x0.5 of x0.5"))) << Status().toStdString();
    // S drives toward negative x, so the start minus the end gives a positive distance.
    distance[i] = start.x - ChassisPosition().x;
  }
  EXPECT_GT(distance[0], 0.2f);
  // x2 has four times the simulated time of x0.5. The robot starts from rest, and under steady
  // acceleration the distance grows with the square of the time, so it must go more than four
  // times as far.
  EXPECT_GT(distance[1], 4 * distance[0]) << "x0.5 went " << distance[0] << ", x2 " << distance[1];
}

// The largest difference in one channel: (10, 20, 30) against (15, 50, 30) gives 30.
int Difference(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

TEST_F(WindowTools, TheGroundGridShowsOnTheGroundAndNotOverTheRobot) {
  Open();
  Press(Qt::Key_Space);  // a still world, so that two pictures differ by the grid alone
  WaitFrames(2);
  form->chkDisplayColliders->setChecked(false);
  ASSERT_FALSE(tools->chkGroundGrid->isChecked());
  const QImage without = Picture();
  tools->chkGroundGrid->setChecked(true);
  const QImage with = Picture();
  // Counts the pixels that changed by more than 20 in a square around the point's place in the
  // picture: radius 3 looks at 7 by 7, or 49 pixels. Places outside the picture are skipped.
  const auto changed = [&](const glm::vec3& p, int radius) {
    const QPoint centre = PixelOf(p);
    int count = 0;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
      for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
        if (with.valid(x, y) && Difference(with.pixelColor(x, y), without.pixelColor(x, y)) > 20) ++count;
    return count;
  };
  EXPECT_GE(changed({20, 0, 45}, 3), 3) << "a line every 10 units";
  EXPECT_GE(changed({-50, 0, 25}, 3), 3) << "a strong line every 50";
  // x = 15 lies midway between the lines at 10 and 20, and z = 45 midway between those at 40 and
  // 50, so the small square stays clear of both.
  EXPECT_EQ(changed({15, 0, 45}, 2), 0) << "between the lines the ground is as it was";
  // Lines also cross at the origin, where the robot stands, so a grid drawn over everything would
  // change pixels here.
  EXPECT_EQ(changed({0, 0, 0}, 2), 0) << "the robot hides the lines under it";
}

TEST_F(WindowTools, TheLiveChartsFollowADrive) {
  Open();
  ASSERT_FALSE(tools->liveCharts->isVisible());
  tools->chkLiveCharts->setChecked(true);
  ASSERT_TRUE(WaitUntil([&] { return tools->liveCharts->isVisible(); }));
  EXPECT_FALSE(tools->cbChartSensor->isVisible()) << "a robot without sensors has none to chart";
  const TChartHistory& history = tools->liveCharts->History();
  const long long paints = tools->liveCharts->Paints();
  QTest::keyPress(form.get(), Qt::Key_S);
  EXPECT_TRUE(WaitUntil([&] { return history.Samples().back().chassisSpeed > 15; }));
  QTest::keyRelease(form.get(), Qt::Key_S);
  const TMotionSample driving = history.Samples().back();
  EXPECT_GT(driving.leftWheel * driving.rightWheel, 0) << "S turns both wheels the same way";
  EXPECT_LT(std::abs(driving.yawRate), 0.2f);
  EXPECT_TRUE(WaitUntil([&] { return std::abs(history.Samples().back().chassisSpeed) < 1; })) << "braked";
  EXPECT_LE(history.Samples().back().time - history.Samples().front().time, history.Span());
  EXPECT_GT(tools->liveCharts->Paints(), paints);

  QTest::keyPress(form.get(), Qt::Key_Q);
  EXPECT_TRUE(WaitUntil([&] { return std::abs(history.Samples().back().yawRate) > 1; })) << "Q turns the robot";
  QTest::keyRelease(form.get(), Qt::Key_Q);

  tools->chkLiveCharts->setChecked(false);
  EXPECT_TRUE(WaitUntil([&] { return !tools->liveCharts->isVisible(); }));
}

// From the stored size up, with the charts shown or not: the charts lie under the view and beside
// the panel, and every control of the panel lies whole inside it.
TEST_F(WindowTools, ThePanelAndTheLiveChartsNeverCoverEachOther) {
  Open();
  const QSize stored = form->size();
  const auto inForm = [&](const QWidget* widget) {
    return QRect(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
  };
  for (const QSize size : {stored, QSize(900, 700), QSize(1280, 1000), QSize(1000, stored.height())}) {
    for (const bool charts : {true, false}) {
      SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height() << (charts ? ", charts" : ""));
      form->resize(size);
      tools->chkLiveCharts->setChecked(charts);
      // Laid out: the view's column is the view and the charts, one above the other.
      ASSERT_TRUE(WaitUntil([&] {
        const int column = form->GLSceneViewerEx1->height() + (charts ? tools->liveCharts->height() : 0);
        return form->size() == size && tools->liveCharts->isVisible() == charts && column == form->ViewArea->height() &&
               form->ViewArea->height() == form->Panel1->height();
      }));
      const QRect panel = inForm(form->Panel1);
      const QRect view = inForm(form->GLSceneViewerEx1);
      const QRect chartsArea = charts ? inForm(tools->liveCharts) : QRect();
      EXPECT_FALSE(panel.intersects(view));
      EXPECT_FALSE(chartsArea.intersects(panel));
      EXPECT_FALSE(chartsArea.intersects(view));
      EXPECT_FALSE(inForm(form->StatusBar1).intersects(panel));
      EXPECT_GE(view.height(), size.height() / 2 - 100) << "the view keeps most of the height";
      for (const QWidget* control : form->Panel1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isHidden()) continue;
        const QRect where = inForm(control);
        EXPECT_TRUE(panel.contains(where)) << control->objectName().toStdString();
        EXPECT_FALSE(where.intersects(chartsArea)) << control->objectName().toStdString();
      }
    }
  }
  // The window does not get so low that the panel would cut its controls.
  EXPECT_GE(form->minimumHeight(), form->Panel1->childrenRect().bottom() + form->StatusBar1->height());
}

}  // namespace
