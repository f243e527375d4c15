/*
 * Draws the first robot's speed, heading and tilt as three charts over a shared time axis. One
 * pass over the rows feeds three reduced series, and each is then scaled to its own value range
 * and painted with grid, labels, line, frame and title. The run needs at least one row and one
 * robot, since the first of each is read unchecked.
 */
#include "Charts.h"

#include <QPolygonF>
#include <cmath>

#include "ChartSeries.h"
#include "PlotStyle.h"
#include "Ticks.h"

namespace vxplot {

namespace {

// The series is not const because Points() closes its last open column.
void DrawChart(QPainter& painter, const QRectF& frame, TChartSeries& series, double startTime, double endTime,
               const QColor& colour) {
  double low = series.Low(), high = series.High();
  // An empty series still has low at infinity and high at minus infinity, so it gets an empty
  // chart around 0.
  if (!(low <= high)) low = high = 0;
  WidenFlatRange(low, high);
  const double pad = HalfSpan(low, high) * 0.1;
  low = Lower(low, pad);
  high = Higher(high, pad);
  // A run of one row has equal start and end times, which would leave the time axis without width.
  if (!(endTime > startTime)) WidenFlatRange(startTime, endTime);
  auto toPixel = [&](double t, double v) {
    return QPointF(frame.left() + Fraction(t, startTime, endTime) * frame.width(),
                   frame.bottom() - Fraction(v, low, high) * frame.height());
  };

  painter.setFont(PlotFont(11));
  ForEachTick(low, high, TickStep(low, high, 5), [&](double v) {
    const double y = toPixel(startTime, v).y();
    painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
    painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    painter.setPen(kFrame);
    painter.drawText(QRectF(frame.left() - kAxisRoom, y - 8, kAxisRoom - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     TickLabel(v));
  });
  ForEachTick(startTime, endTime, TickStep(startTime, endTime, 8), [&](double t) {
    const double x = toPixel(t, low).x();
    painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
    painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
    painter.setPen(kFrame);
    painter.drawText(QRectF(x - 30, frame.bottom() + 3, 60, 14), Qt::AlignHCenter | Qt::AlignTop, TickLabel(t));
  });

  // The clip and antialiasing hold for the line alone; restore drops them before the frame and
  // title, which lies above the frame, are drawn.
  painter.save();
  painter.setClipRect(frame);
  painter.setRenderHint(QPainter::Antialiasing);
  QPolygonF line;
  for (const QPointF& p : series.Points()) line << toPixel(p.x(), p.y());
  painter.setPen(QPen(colour, 1.5));
  painter.drawPolyline(line);
  painter.restore();

  painter.setPen(QPen(kFrame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame);
  painter.setPen(Qt::black);
  painter.setFont(PlotFont(13));
  painter.drawText(QRectF(frame.left(), frame.top() - 20, frame.width(), 18), Qt::AlignLeft | Qt::AlignBottom,
                   series.Title());
}

// Speed over the ground plane between consecutive rows, in units per simulated second, left out
// across a jump; the heading unwrapped, so that a turn reads as a line and not a saw, from 0 turns
// again after a jump; the tilt as it is. Each reduced to the columns of its chart.
std::vector<TChartSeries> ChassisSeries(const TRunPlotLayout& layout, const TPlotScene& scene, const TRobotPaths& robot,
                                        const std::vector<double>& time, const std::vector<bool>& jumps) {
  const double start = time.front(), end = time.back();
  // The first chart's width sets the reduction for all three series.
  const int columns = int(std::ceil(layout.Chart(0).width()));
  std::vector<TChartSeries> series{{"chassis speed (units per simulated second)", start, end, columns},
                                   {"chassis heading (yaw, degrees, unwrapped)", start, end, columns},
                                   {"chassis tilt (degrees)", start, end, columns}};
  // These references point into the vector, so it must not grow while they are in use.
  TChartSeries &speed = series[0], &heading = series[1], &tilt = series[2];
  const std::vector<double>&yaw = *robot.yaw, &tilts = *robot.tilt;
  double turns = 0;
  for (std::size_t i = 0; i < time.size(); ++i) {
    if (i > 0) {
      const double dt = (time[i] - time[i - 1]) * scene.timeScale;
      // Rows with equal times are skipped, as the speed would divide by zero. The first row has no
      // predecessor, so a run of one row leaves this series empty.
      if (dt > 0 && !jumps[i]) speed.Add(time[i], PlaneSpeed(robot.chassis.At(i - 1), robot.chassis.At(i), dt));
      // A yaw going from 179 to -179 gives a turn of -358, so turns becomes 360 and the heading
      // continues at 181. The raw yaws are compared, so turns carries over to later rows.
      const double turn = yaw[i] - yaw[i - 1];
      if (jumps[i])
        turns = 0;
      else if (turn > 180)
        turns -= 360;
      else if (turn < -180)
        turns += 360;
    }
    heading.Add(time[i], yaw[i] + turns);
    tilt.Add(time[i], tilts[i]);
  }
  return series;
}

}  // namespace

void DrawCharts(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene, const TRunPaths& paths,
                const std::vector<bool>& jumps) {
  const std::vector<double>& time = *paths.time;
  const TRobotPaths& robot = paths.robots.front();
  std::vector<TChartSeries> series = ChassisSeries(layout, scene, robot, time, jumps);
  for (int i = 0; i < 3; ++i)
    DrawChart(painter, layout.Chart(i), series[std::size_t(i)], time.front(), time.back(), robot.colours.chassis);
  painter.setPen(Qt::black);
  painter.setFont(PlotFont(12));
  const QRectF last = layout.Chart(2);
  // Starts 20 pixels below the frame, clear of the tick labels, which end at 17.
  painter.drawText(QRectF(last.left(), last.bottom() + 20, last.width(), 16), Qt::AlignHCenter, "time (s)");
}

}  // namespace vxplot
