#pragma once
// The bench's world, robot, clock and driving without a window: frames of a fixed length, keys and
// "Reset world" from a drive script, one CSV row per frame.
#include <ostream>
#include <string>
#include <vector>

#include "world/DriveScript.h"

struct THeadlessRun {
  double frame = 1.0 / 60;  // seconds of real time between frames
  double duration = -1;     // seconds of real time; below 0: the last event's time plus one second
  std::string meshPath = "robot3.3ds";
};

// Runs the drive and writes the CSV (header first). Throws what building the world throws.
void RunHeadless(const THeadlessRun& run, const std::vector<TDriveEvent>& events, std::ostream& csv);
