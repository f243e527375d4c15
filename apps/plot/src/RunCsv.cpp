#include "plot/RunCsv.h"

#include <cmath>
#include <sstream>
#include <string>

#include "base/Errors.h"

namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
  throw vorlix::Exception("line " + std::to_string(line) + ": " + what);
}

std::vector<std::string> Cells(const std::string& text) {
  std::vector<std::string> cells;
  std::istringstream line(text);
  std::string cell;
  while (std::getline(line, cell, ',')) cells.push_back(cell);
  if (!text.empty() && text.back() == ',') cells.emplace_back();
  return cells;
}

double Number(const std::string& cell, int line) {
  size_t used = 0;
  double value = 0;
  try {
    value = std::stod(cell, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != cell.size() || !std::isfinite(value)) Fail(line, "\"" + cell + "\" is not a number");
  return value;
}

}  // namespace

std::vector<TRunSample> ReadRunCsv(std::istream& in) {
  std::string text;
  if (!std::getline(in, text)) throw vorlix::Exception("line 1: expected the header of a run's CSV");
  if (!text.empty() && text.back() == '\r') text.pop_back();
  const std::vector<std::string> header = Cells(text);
  const char* const names[] = {"time",     "chassis_x", "chassis_z", "chassis_yaw", "chassis_tilt", "wheel0_x",
                               "wheel0_z", "wheel1_x",  "wheel1_z",  "ball_x",      "ball_z"};
  size_t column[std::size(names)];
  for (size_t i = 0; i < std::size(names); ++i) {
    column[i] = header.size();
    for (size_t c = 0; c < header.size(); ++c)
      if (header[c] == names[i]) column[i] = c;
    if (column[i] == header.size()) Fail(1, std::string("no column \"") + names[i] + "\"");
  }

  std::vector<TRunSample> samples;
  for (int number = 2; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) continue;
    const std::vector<std::string> cells = Cells(text);
    if (cells.size() != header.size())
      Fail(number, std::to_string(cells.size()) + " cells where the header has " + std::to_string(header.size()));
    double v[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i) v[i] = Number(cells[column[i]], number);
    if (!samples.empty() && v[0] < samples.back().time) Fail(number, "times must not go back");
    samples.push_back({v[0], {v[1], v[2]}, v[3], v[4], {v[5], v[6]}, {v[7], v[8]}, {v[9], v[10]}});
  }
  if (samples.empty()) throw vorlix::Exception("the run has no rows");
  return samples;
}
