#pragma once
// When a video takes its frames: one each time a clock crosses a multiple of its frame period, so
// that the video plays at the pace of that clock whatever the length of the frames that advance it
// (a frame that crosses two multiples is taken twice, one that crosses none not at all).
#include <cmath>
#include <cstdint>

class TVideoClock {
 public:
  // framesPerSecond: frames per second of the clock the times are read on.
  explicit TVideoClock(double framesPerSecond) : FRate(framesPerSecond) {}

  // How many frames are due at time (seconds of that clock, from 0), counting every multiple of
  // the period crossed since the last call; a time that goes back takes none until it is passed.
  std::int64_t FramesDue(double time) {
    // A row's time is a sum of frames (n x 1/60 s): 2 / 60 may land a hair under 1 / 30.
    const auto crossed = std::int64_t(std::floor(time * FRate + kSlack));
    const std::int64_t due = crossed > FTaken ? crossed - FTaken : 0;
    if (crossed > FTaken) FTaken = crossed;
    return due;
  }
  std::int64_t Taken() const { return FTaken; }

 private:
  // In frame periods: far above a double's rounding over a long run, far below any frame's length.
  static constexpr double kSlack = 1e-6;
  double FRate;
  std::int64_t FTaken = 0;
};
