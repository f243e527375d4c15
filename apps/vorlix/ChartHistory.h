#pragma once
// The recent past of the robot's motion for the live charts: one sample per frame that advanced
// the world, kept for a window of simulated time. Plain data, tested without a window.
#include <deque>

struct TMotionSample {
  double time = 0;         // simulated seconds
  float chassisSpeed = 0;  // along the chassis' heading (-X of the chassis, the way S drives it), units/s
  float yawRate = 0;       // about +Y, rad/s
  float leftWheel = 0;     // hinge speeds relative to the chassis, rad/s
  float rightWheel = 0;
};

class TChartHistory {
 public:
  explicit TChartHistory(double span = 10.0) : FSpan(span) {}

  double Span() const { return FSpan; }
  // Adds sample and drops those older than the span before it. A sample earlier than the last
  // one (the world's clock never goes back, so a new world) starts the history afresh.
  void Add(const TMotionSample& sample);
  void Clear() { FSamples.clear(); }
  const std::deque<TMotionSample>& Samples() const { return FSamples; }

 private:
  double FSpan;
  std::deque<TMotionSample> FSamples;
};
