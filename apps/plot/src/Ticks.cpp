/*
 * Picks round tick steps for a range of values, walks the multiples of a step inside it and writes
 * their labels.
 */
#include "Ticks.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vxplot {

double Lower(double low, double by) { return std::max(low - by, -std::numeric_limits<double>::max()); }
double Higher(double high, double by) { return std::min(high + by, std::numeric_limits<double>::max()); }

void WidenFlatRange(double& low, double& high) {
  if (HalfSpan(low, high) > std::max(std::fabs(low), std::fabs(high)) * 1e-9 && HalfSpan(low, high) >= 5e-7) return;
  // A run that stays at 5 gets 4 to 6; at 1e300 it gets 1e294 to either side, as adding 1 there
  // would be lost in rounding.
  const double by = std::max(1.0, std::max(std::fabs(low), std::fabs(high)) * 1e-6);
  low = Lower(low, by);
  high = Higher(high, by);
}

double NiceStep(double raw) {
  if (!(raw > 0) || !std::isfinite(raw)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // For 0.75 the power is 0.1; 0.1, 0.2 and 0.5 fall short, so the step is 1.
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * power >= raw * (1 - 1e-9)) return std::min(factor * power, std::numeric_limits<double>::max());
  return 10 * power;
}

double TickStep(double low, double high, double count) {
  return NiceStep(std::max(HalfSpan(low, high) * 2 / count, std::max(std::fabs(low), std::fabs(high)) * 1e-12));
}

void ForEachTick(double low, double high, double step, const std::function<void(double)>& draw) {
  constexpr double kMostTicks = 200;
  // The slack keeps a tick at the range's very end: 0.3 / 0.1 comes out just under 3, and floor
  // alone would give 2.
  const double first = std::ceil(low / step - 1e-9), last = std::floor(high / step + 1e-9);
  if (!std::isfinite(first) || !std::isfinite(last) || last - first > kMostTicks) return;
  for (double k = first; k <= last; ++k) draw(k * step);
}

QString TickLabel(double value) {
  if (std::fabs(value) < 1e-9) value = 0;
  return QLocale().toString(value, 'g', 6);
}

}  // namespace vxplot
