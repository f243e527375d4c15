#pragma once
// A run's CSV: one row per frame with the time, the chassis's position, yaw and tilt, both wheel
// centres and the ball. vorlix-sim writes every row; the window writes the row of its last frame
// beside a recording, so that a replay can be checked against it.
#include <array>
#include <string>

class TTestWorld;

// The header, without the end of line.
const std::string& RunCsvHeader();

// The number of fields of a row, the time first.
inline constexpr int kRunCsvFields = 15;

// The fields of the row of world as it is now, in the header's order, unrounded.
std::array<double, kRunCsvFields> RunCsvValues(double time, const TTestWorld& world);

// The row of world as it is now, without the end of line: time (given by the caller, seconds of
// real time) and the positions with five decimals, yaw and tilt in degrees. The robot must be built.
std::string RunCsvRow(double time, const TTestWorld& world);
