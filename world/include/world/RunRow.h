#pragma once
// A run's CSV: one row per frame with the time, the chassis's position, yaw and tilt, both wheel
// centres and the ball. vorlix-sim writes every row; the window writes the row of its last frame
// beside a recording, so that a replay can be checked against it.
#include <string>

class TTestWorld;

// The header, without the end of line.
const std::string& RunCsvHeader();

// The row of world as it is now, without the end of line: time (given by the caller, seconds of
// real time) and the positions with five decimals, yaw and tilt in degrees. The robot must be built.
std::string RunCsvRow(double time, const TTestWorld& world);
