#pragma once
// Ranges of values and the round numbers along them that the picture's axes and time ticks mark.
// Ranges are handled in halves: the span of two finite doubles may not be one (1e308 and
// -1e308), half of it always is.
#include <QString>
#include <functional>

namespace vxplot {

inline double HalfSpan(double low, double high) { return high / 2 - low / 2; }

// Where value lies in [low, high], from 0 to 1; low < high.
inline double Fraction(double value, double low, double high) { return (value / 2 - low / 2) / HalfSpan(low, high); }

// low - by and high + by, kept finite.
double Lower(double low, double by);
double Higher(double high, double by);

// [low, high] widened so that a run that stays at one value still has a range around it, of 1 or,
// far from 0, of a few ulps worth showing: the values' own size decides.
void WidenFlatRange(double& low, double& high);

// 1, 2 or 5 times a power of ten, at least raw.
double NiceStep(double raw);

// A step for about `count` ticks across [low, high], never so fine that neighbouring ticks would
// be the same double.
double TickStep(double low, double high, double count);

// Calls draw for every multiple of step within [low, high]; nothing when a range and its step make
// more than a picture's worth of ticks.
void ForEachTick(double low, double high, double step, const std::function<void(double)>& draw);

// A tick's label: six significant digits in the locale's way, and no "-0" or "1e-17" for zero.
QString TickLabel(double value);

}  // namespace vxplot
