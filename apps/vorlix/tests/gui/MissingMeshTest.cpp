// Without robot3.3ds in the current directory the window reports the error, stays open and keeps
// the rest of the world running.
#include <QDir>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <glm/glm.hpp>

#include "MainWindowFixture.h"
#include "physics/Newton.h"
#include "scene/GLObjects.h"
#include "testing/MessageBoxCloser.h"

namespace {

class MissingMesh : public MainWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(emptyDir.isValid());
    programDir = QDir::currentPath();
    QDir::setCurrent(emptyDir.path());
    MainWindowFixture::SetUp();
    OpenWindow();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    QDir::setCurrent(programDir);
  }

  // Declared first: it closes the box that showing the window opens.
  TMessageBoxCloser closer;
  QTemporaryDir emptyDir;
  QString programDir;
};

TEST_F(MissingMesh, ShowsTheErrorAndKeepsTheWindowOpen) {
  EXPECT_EQ(closer.Texts(), QStringList{"File not found(robot3.3ds)"});
  EXPECT_EQ(closer.Icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->World().RobotReady());
  // FormShow stopped before retargeting the camera.
  EXPECT_EQ(form->GLCamera1->TargetObject(), &form->WorldModel().scene->Object<TGLDummyCube>("GLWorldOrigin"));
  EXPECT_EQ(form->GLCamera1->AbsolutePosition(), glm::vec3(40, 40, 80));
}

TEST_F(MissingMesh, FrameClockAndResetWorldGoOn) {
  form->StatusBar1->clearMessage();
  WaitFrames(3);
  EXPECT_TRUE(form->StatusBar1->currentMessage().startsWith("deltaTime = "));

  const float push[3] = {-20.0f, 0.0f, 10.0f};
  NewtonBodySetVelocity(form->World().MovingBodies().at(0).body, push);
  WaitFrames(10);
  ASSERT_GT(glm::distance(glm::vec3(BodyMatrix(form->World().MovingBodies().at(0).body)[3]), glm::vec3(ballAtStart[3])),
            1.0f);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(BodyMatrix(form->World().MovingBodies().at(0).body), ballAtStart);
  QTest::keyClick(form.get(), Qt::Key_S);
  WaitFrames(3);
  EXPECT_EQ(closer.Texts().size(), 1) << "nothing else went wrong";
}

}  // namespace
