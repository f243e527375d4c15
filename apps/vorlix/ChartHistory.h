#pragma once
// The recent past of the robot's motion for the live charts: one sample per frame that advanced
// the world, kept for a window of simulated time. Plain data, tested without a window.
#include <deque>
#include <limits>

// A sample's sensor value where there is none to plot (no sensor charted, no reading yet, a beam's
// no-return): the charts leave a gap.
inline constexpr float kNoChartValue = std::numeric_limits<float>::quiet_NaN();

struct TMotionSample {
  double time = 0;         // simulated seconds
  float chassisSpeed = 0;  // along the chassis' heading (-X of the chassis, the way S drives it), units/s
  float yawRate = 0;       // about +Y, rad/s
  float leftWheel = 0;     // hinge speeds relative to the chassis, rad/s
  float rightWheel = 0;
  float sensor = kNoChartValue;  // the charted sensor value (units of the sensor's own)
};

class TChartHistory {
 public:
  explicit TChartHistory(double span = 10.0) : FSpan(span) {}

  double Span() const { return FSpan; }
  // Adds sample and drops those older than the span before it. A sample earlier than the last
  // one (the world's clock never goes back, so a new world) starts the history afresh.
  void Add(const TMotionSample& sample);
  void Clear() { FSamples.clear(); }
  // Another sensor is charted from now on: the values of the one before are not its past.
  void ForgetSensor();
  const std::deque<TMotionSample>& Samples() const { return FSamples; }

 private:
  double FSpan;
  std::deque<TMotionSample> FSamples;
};
