#pragma once
// The CSV of a run as vorlix-sim writes it, read back for drawing: one sample per frame with the
// positions seen from above (x and z; y is up) and the chassis's yaw and tilt.
#include <istream>
#include <vector>

struct TPlanePoint {
  double x = 0;
  double z = 0;
};

struct TRunSample {
  double time = 0;  // seconds of real time, as in the CSV
  TPlanePoint chassis;
  double yaw = 0;   // degrees
  double tilt = 0;  // degrees
  TPlanePoint wheel0;
  TPlanePoint wheel1;
  TPlanePoint ball;
};

// Finds the columns by their names in the header, so extra or reordered columns do no harm.
// Throws vorlix::Exception "line N: ..." for a missing column, a cell that is not a number, a row
// of the wrong length or times that go back, and "the run has no rows" for a header alone.
std::vector<TRunSample> ReadRunCsv(std::istream& in);
