#include "plot/PlotApplication.h"

#include <QGuiApplication>
#include <cstdlib>

TPlotApplication::TPlotApplication() {
  if (QCoreApplication::instance()) return;
  // The offscreen platform offers the font database without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "vorlix-plot";
  static char* argv[] = {name, nullptr};
  FApplication = std::make_unique<QGuiApplication>(argc, argv);
}

TPlotApplication::~TPlotApplication() = default;
