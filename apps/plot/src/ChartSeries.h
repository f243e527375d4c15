#pragma once
// A series over time reduced to what a chart of a given width in pixels shows: per pixel column
// the first, lowest, highest and last value, in the order they came, so that a line through many
// points in one column is drawn as the few segments that show. Its size follows the width, not
// the run.
#include <QPointF>
#include <QString>
#include <cmath>
#include <vector>

namespace vxplot {

class TChartSeries {
 public:
  TChartSeries(QString title, double startTime, double endTime, int columns);

  const QString& Title() const { return FTitle; }
  double Low() const { return FLow; }
  double High() const { return FHigh; }

  // A value that is not finite is left out.
  void Add(double time, double value);

  // The reduced points, (time, value), in time order.
  const std::vector<QPointF>& Points() {
    Close();
    return FPoints;
  }

 private:
  // Writes out the column being filled.
  void Close();

  QString FTitle;
  double FStart, FEnd;
  int FColumns;
  double FLow = INFINITY, FHigh = -INFINITY;
  std::vector<QPointF> FPoints;
  bool FOpen = false;
  long FColumn = 0;
  QPointF FFirst, FMin, FMax, FLast;
};

}  // namespace vxplot
