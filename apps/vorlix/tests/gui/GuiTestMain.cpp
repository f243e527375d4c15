// The window tests need the application object (and so a display), the OpenGL format before it,
// and the program's working directory: the one where robot3.3ds lies, beside the executables.
#include <QDir>

#include <gtest/gtest.h>

#include "VorlixApplication.h"
#include "testing/KeepGLDriverLoaded.h"
#include "viewer/GLSceneBuffer.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TGLSceneBuffer::SetDefaultSurfaceFormat(aa4x);
  TVorlixApplication application(argc, argv);
  KeepGLDriverLoaded();
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  return RUN_ALL_TESTS();
}
