#pragma once
// Painting text needs the font database of a QGuiApplication.
#include <memory>

class QGuiApplication;

// Makes the QGuiApplication that painting text needs, on Qt's offscreen platform so that no
// display is needed, unless the process has one already; frees it when it goes.
class TPlotApplication {
 public:
  TPlotApplication();
  ~TPlotApplication();
  TPlotApplication(const TPlotApplication&) = delete;
  TPlotApplication& operator=(const TPlotApplication&) = delete;

 private:
  std::unique_ptr<QGuiApplication> FApplication;
};
