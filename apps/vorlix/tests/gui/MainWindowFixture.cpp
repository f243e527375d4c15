/*
 * Each test's window lives between a message handler that collects warnings and a teardown that
 * fails if any were collected. SetUp only builds the form, so a test can still change it before
 * OpenWindow shows it. Waiting means running the event loop against a count of ticks, while the
 * pose and picture helpers read the form's live world and view.
 */
#include "MainWindowFixture.h"

#include <QOpenGLWindow>
#include <QTest>
#include <glm/gtc/type_ptr.hpp>

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "testing/WaitUntil.h"
#include "viewer/GLCadencer.h"

namespace {

// Warnings written while the window was open.
QStringList GWarnings;

void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) GWarnings << message;
}

}  // namespace

void MainWindowFixture::SetUp() {
  GWarnings.clear();
  // Installed before the form exists, so that warnings from its construction count too.
  qInstallMessageHandler(RecordWarning);
  form = std::make_unique<TVorlixMainfForm>(nullptr, worldPath);
  probe = new TFrameProbe(*form);
}

void MainWindowFixture::TearDown() {
  // Destroyed while the handler is still installed, so warnings from the destruction are caught as
  // well.
  form.reset();
  qInstallMessageHandler(nullptr);
  EXPECT_TRUE(GWarnings.isEmpty()) << GWarnings.join('\n').toStdString();
}

void MainWindowFixture::OpenWindow() {
  form->show();
  if (form->World().RobotReady()) chassisAtStart = BodyMatrix(Chassis());
  robotChassisAtStart.clear();
  // A robot that is not ready gets an identity matrix, which keeps the list's indices equal to the
  // robots'.
  for (const TWorldRobot& robot : form->World().Robots())
    robotChassisAtStart.push_back(robot.Ready() ? BodyMatrix(robot.robot->ChassisBody()) : glm::mat4(1.0f));
  if (!form->World().MovingBodies().empty()) ballAtStart = BodyMatrix(form->World().MovingBodies()[0].body);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // The view draws in a native window of its own, which has its context once it is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->GLSceneViewerEx1->ViewWindow()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->GLSceneViewerEx1->IsValid(); }));
  WaitFrames(2);
}

void MainWindowFixture::OpenStillWindow() {
  OpenWindow();
  WaitFrames(10);
  form->GLCadencer1->SetEnabled(false);
  form->chkDisplayColliders->setChecked(false);
}

void MainWindowFixture::WaitFrames(int n) {
  const auto target = Frames() + n;
  ASSERT_TRUE(WaitUntil([&] { return Frames() >= target; }, 60000)) << "the frame clock stopped";
}

void MainWindowFixture::WaitFrameIntervals(int n) {
  // A clock separate from the form's, so it ticks on when the form's is stopped.
  TGLCadencer witness;
  int ticks = 0;
  witness.SetOnProgress([&](double, double) { ++ticks; });
  ASSERT_TRUE(WaitUntil([&] { return ticks >= n; }, 60000));
}

glm::mat4 MainWindowFixture::BodyMatrix(const NewtonBody* body) const {
  glm::mat4 matrix;
  NewtonBodyGetMatrix(body, glm::value_ptr(matrix));
  return matrix;
}

NewtonBody* MainWindowFixture::Chassis() const { return form->World().Robot()->ChassisBody(); }

QImage MainWindowFixture::Picture() const { return form->GLSceneViewerEx1->GrabFramebuffer(); }

QPoint MainWindowFixture::PixelOf(const glm::vec3& p) const {
  const auto* view = form->GLSceneViewerEx1;
  const float width = static_cast<float>(view->width());
  const float height = static_cast<float>(view->height());
  const TGLCamera& camera = *form->GLCamera1;
  // Dividing by w gives -1 to 1 across the view; y is flipped because picture rows run downward.
  // In a view 530 wide at ratio 1, x = 0 lands at 265. Nothing is clamped: a point out of view
  // gives a pixel outside the picture.
  const glm::vec4 clip = camera.ProjectionMatrix(width, height) * camera.ViewMatrix() * glm::vec4(p, 1.0f);
  const float dpr = static_cast<float>(view->devicePixelRatio());
  return QPoint(static_cast<int>((clip.x / clip.w + 1) / 2 * width * dpr),
                static_cast<int>((1 - clip.y / clip.w) / 2 * height * dpr));
}
