/*
 * Samples stay in time order, so expiry pops only the front; equal times are kept.
 */
#include "ChartHistory.h"

void TChartHistory::Add(const TMotionSample& sample) {
  if (!FSamples.empty() && sample.time < FSamples.back().time) FSamples.clear();
  FSamples.push_back(sample);
  while (FSamples.front().time < sample.time - FSpan) FSamples.pop_front();
}

void TChartHistory::ForgetSensor() {
  for (TMotionSample& sample : FSamples) sample.sensor = kNoChartValue;
}
