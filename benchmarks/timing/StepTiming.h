#pragma once
// Timing of single physics steps, shared by the step benchmarks: each step's wall time in
// microseconds, and the median that the benchmarks report (steadier than a mean on a shared machine).
#include <algorithm>
#include <chrono>
#include <vector>

namespace vorlix::bench {

inline double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Calls step(i) for i in [0, steps) and appends each call's time in microseconds to micros.
template <class TStepFn>
void TimeSteps(int steps, std::vector<double>& micros, TStepFn step) {
  using TClock = std::chrono::steady_clock;
  for (int i = 0; i < steps; ++i) {
    const auto start = TClock::now();
    step(i);
    micros.push_back(std::chrono::duration<double, std::micro>(TClock::now() - start).count());
  }
}

}  // namespace vorlix::bench
