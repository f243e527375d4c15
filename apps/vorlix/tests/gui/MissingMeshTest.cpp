// The stock robot's hull robot3.3ds, looked for in the current folder and then beside the program:
// found beside it, the window opens with the robot; found in neither, the window reports where it
// looked, stays open and keeps the rest of the world running.
#include <QCoreApplication>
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
    form->SetProgramFolder(emptyProgramDir.path().toStdString());
    OpenWindow();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    QDir::setCurrent(programDir);
  }

  // Declared first: it closes the box that showing the window opens.
  TMessageBoxCloser closer;
  QTemporaryDir emptyDir;
  QTemporaryDir emptyProgramDir;
  QString programDir;
};

TEST_F(MissingMesh, ShowsTheErrorAndKeepsTheWindowOpen) {
  EXPECT_EQ(closer.Texts(), QStringList{"File not found(robot3.3ds): looked in " +
                                        QDir(emptyDir.path()).canonicalPath() + " and " + emptyProgramDir.path()});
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

// Started from a folder without the hull, the program finds the one the build put beside it.
class HullBesideTheProgram : public MainWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(emptyDir.isValid());
    programDir = QDir::currentPath();
    QDir::setCurrent(emptyDir.path());
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    QDir::setCurrent(programDir);
  }

  QTemporaryDir emptyDir;
  QString programDir;
};

TEST_F(HullBesideTheProgram, IsTheStockRobotsHull) {
  OpenWindow();
  ASSERT_TRUE(form->World().RobotReady());
  EXPECT_EQ(form->World().Robots()[0].description.hullFile,
            QDir(QCoreApplication::applicationDirPath()).filePath("robot3.3ds").toStdString());
}

}  // namespace
