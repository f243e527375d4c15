#pragma once
// A drive for the headless runner: lines "SECONDS KEYS" (from that moment the keys held are exactly
// KEYS, letters of A, Q, E, D, Z, S, or "-" for none) and "SECONDS reset" (press "Reset world").
// Times are the window's real time, in order. Blank lines and lines starting with '#' are skipped.
#include <istream>
#include <string>
#include <vector>

struct TDriveEvent {
  double time = 0;
  bool reset = false;
  std::string keys;  // the letters held, when not a reset
};

// Throws vorlix::Exception "line N: ..." for a line that is not one of the above.
std::vector<TDriveEvent> ParseDriveScript(std::istream& in);
