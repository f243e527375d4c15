// Offscreen OpenGL needs the GUI application object (and so a display) before any test runs.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "testing/KeepGLDriverLoaded.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  KeepGLDriverLoaded();
  return RUN_ALL_TESTS();
}
