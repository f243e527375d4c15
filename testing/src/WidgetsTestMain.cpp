// The widgets need the application object (and so a display) and the OpenGL format before it.
#include <QApplication>

#include <gtest/gtest.h>

#include "testing/KeepGLDriverLoaded.h"
#include "viewer/GLSceneBuffer.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TGLSceneBuffer::SetDefaultSurfaceFormat(aa4x);
  QApplication app(argc, argv);
  KeepGLDriverLoaded();
  return RUN_ALL_TESTS();
}
