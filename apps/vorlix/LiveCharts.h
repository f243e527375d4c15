#pragma once
// The live charts: the chassis speed, the yaw rate and both wheels' hinge speeds over the history's
// span of simulated time, each in a plot of its own, the newest sample at the right edge, and a
// fourth plot of a sensor value while one is charted (its gaps where the value is none). Painted
// with QPainter: three polylines of at most a few thousand points each, cheaper than a chart
// library's scene of items rebuilt every frame.
#include <QWidget>

#include "ChartHistory.h"

struct NewtonBody;
class TTestWorld;

// The motion of the world's robot now, at the world's simulated time. The robot must be ready.
TMotionSample SampleMotion(const TTestWorld& world);

class TLiveCharts : public QWidget {
  Q_OBJECT

 public:
  explicit TLiveCharts(QWidget* parent = nullptr);

  TChartHistory& History() { return FHistory; }
  const TChartHistory& History() const { return FHistory; }
  // The title of the sensor plot; empty: none charted, no such plot.
  void SetSensorTitle(const QString& title);
  const QString& SensorTitle() const { return FSensorTitle; }

  QSize sizeHint() const override;

  // Paints so far and the time they took, for the frame benchmark.
  long long Paints() const { return FPaints; }
  long long PaintNs() const { return FPaintNs; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Paint();

  TChartHistory FHistory;
  QString FSensorTitle;
  long long FPaints = 0;
  long long FPaintNs = 0;
};
