/*
 * Reduces samples to at most four points per filled pixel column and tracks the lowest and highest
 * value overall. Add fills one open column and closes it when a sample falls in another, so
 * samples must come in time order.
 */
#include "ChartSeries.h"

#include <algorithm>

#include "Ticks.h"

namespace vxplot {

TChartSeries::TChartSeries(QString title, double startTime, double endTime, int columns)
    : FTitle(std::move(title)), FStart(startTime), FEnd(endTime), FColumns(std::max(1, columns)) {}

void TChartSeries::Add(double time, double value) {
  if (!std::isfinite(value)) return;
  FLow = std::min(FLow, value);
  FHigh = std::max(FHigh, value);
  const double fraction = FEnd > FStart ? Fraction(time, FStart, FEnd) : 0;
  // Rounding gives columns 0 to FColumns; a run without duration puts everything in column 0.
  const long column = std::lround(std::clamp(fraction, 0.0, 1.0) * FColumns);
  if (!FOpen || column != FColumn) {
    Close();
    FOpen = true;
    FColumn = column;
    FFirst = FMin = FMax = FLast = {time, value};
    return;
  }
  if (value < FMin.y()) FMin = {time, value};
  if (value > FMax.y()) FMax = {time, value};
  FLast = {time, value};
}

void TChartSeries::Close() {
  if (!FOpen) return;
  FOpen = false;
  const bool minFirst = FMin.x() <= FMax.x();
  FPoints.push_back(FFirst);
  // Values 3, 1, 5, 4 yield four points; a lone value yields one.
  for (const QPointF& p : {minFirst ? FMin : FMax, minFirst ? FMax : FMin, FLast})
    if (p != FPoints.back()) FPoints.push_back(p);
}

}  // namespace vxplot
