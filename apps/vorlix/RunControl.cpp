#include "RunControl.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "world/PhysicsClock.h"

namespace {
// The readout averages over this much real time: long enough to steady it, short enough that a
// slow stretch shows within a second.
constexpr double kMeasuredSpan = 1.0;
}  // namespace

bool TRunControl::IsOffered(double speed) { return std::find(kSpeeds.begin(), kSpeeds.end(), speed) != kSpeeds.end(); }

void TRunControl::SetSpeed(double speed) {
  VX_ASSERT_MSG(IsOffered(speed), "The speed is one of those offered");
  FSpeed = speed;
}

void TRunControl::SetPaused(bool paused) {
  FPaused = paused;
  FStepPending = false;
  FGathered = 0;
}

void TRunControl::Step() {
  if (FPaused) FStepPending = true;
}

std::optional<double> TRunControl::FrameTime(double deltaTime) {
  if (FPaused) {
    if (!FStepPending) return std::nullopt;
    FStepPending = false;
    return kStepFrame;
  }
  if (!(deltaTime > 0)) return deltaTime;  // as the clock gave it: the world decides what 0 or NaN does
  FGathered += deltaTime * FSpeed / double(kTimeScale);
  if (FGathered < kShortestFrame) return std::nullopt;
  const double frame = FGathered;
  FGathered = 0;
  return frame;
}

void TRunControl::Measure(double deltaTime, double simulated) {
  if (!(deltaTime >= 0) || !std::isfinite(deltaTime)) return;
  FTicks.push_back({deltaTime, simulated});
  FReal += deltaTime;
  FSimulated += simulated;
  // Keep the newest ticks that cover the span; the sums are recomputed from them so that rounding
  // does not pile up over a long run.
  bool dropped = false;
  while (FTicks.size() > 1 && FReal - FTicks.front().real >= kMeasuredSpan) {
    FReal -= FTicks.front().real;
    FTicks.pop_front();
    dropped = true;
  }
  if (dropped) {
    FReal = FSimulated = 0;
    for (const TTick& tick : FTicks) {
      FReal += tick.real;
      FSimulated += tick.simulated;
    }
  }
}

double TRunControl::MeasuredSpeed() const { return FReal > 0 ? FSimulated / FReal : 0; }

QString SpeedFactorText(double speed, const QLocale& locale) {
  QLocale numbers = locale;
  numbers.setNumberOptions(numbers.numberOptions() | QLocale::OmitGroupSeparator);
  return numbers.toString(speed, 'g', 6);
}

QString SpeedText(double measured, double chosen, const QLocale& locale) {
  QLocale numbers = locale;
  numbers.setNumberOptions(numbers.numberOptions() | QLocale::OmitGroupSeparator);
  const int decimals = chosen < 0.5 ? 2 : 1;  // 0.25 needs two; 0.5 and up one
  return QStringLiteral("x%1 of x%2").arg(numbers.toString(measured, 'f', decimals), SpeedFactorText(chosen, locale));
}
