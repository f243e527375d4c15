/*
 * Sorts a CSV header's columns into the time, the robots and the moving bodies, then stores the
 * rows column by column. The constructor works from names alone and decides which header columns
 * are kept; Keep gives each of those one index shared by FNames, FHeaderColumns and FColumns.
 * Append relies on that: a row must come already cut down to the kept columns, in their order.
 */
#include "plot/RunTable.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "base/Errors.h"
#include "base/MessageFormat.h"

namespace {

constexpr char SNoColumn[] = "no column \"{}\"";
constexpr std::string_view kChassisX = "_chassis_x";

std::string Prefixed(std::string_view prefix, std::string_view column) {
  return prefix.empty() ? std::string(column) : std::string(prefix) + "_" + std::string(column);
}

bool EndsWith(std::string_view text, std::string_view end) {
  // Strictly longer, so that something is left before the end: a column named just "_x" makes no
  // nameless body.
  return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

TRunTable::TRunTable(const std::vector<std::string>& header) {
  std::map<std::string_view, std::size_t> byName;  // a name's first column
  for (std::size_t c = 0; c < header.size(); ++c) byName.emplace(header[c], c);
  auto find = [&](const std::string& name) -> std::optional<std::size_t> {
    const auto at = byName.find(name);
    return at == byName.end() ? std::nullopt : std::optional(at->second);
  };

  const auto time = find("time");
  if (!time) vorlix::FailAtLine(1, FormatMessage(SNoColumn, "time"));
  // Kept before the others, so time is the table's column 0.
  Keep(header, *time);

  // The robots: the first one's columns must all be there; a further one is a robot when all of
  // its are, and its columns are not a moving body's.
  std::set<std::size_t> robotColumns;
  std::vector<std::string> prefixes{""};
  for (const std::string& name : header)
    if (EndsWith(name, kChassisX)) prefixes.push_back(name.substr(0, name.size() - kChassisX.size()));
  for (const std::string& prefix : prefixes) {
    std::size_t columns[std::size(kRobotColumns)];
    bool whole = true;
    for (std::size_t i = 0; i < std::size(kRobotColumns) && whole; ++i) {
      const std::string name = Prefixed(prefix, kRobotColumns[i]);
      const auto column = find(name);
      if (!column && prefix.empty()) vorlix::FailAtLine(1, FormatMessage(SNoColumn, name));
      // A prefix listed twice, as when scout_chassis_x occurs twice in the header, finds its
      // columns taken the second time and adds no second robot.
      whole = column && !robotColumns.contains(*column);
      if (whole) columns[i] = *column;
    }
    if (!whole) continue;
    robotColumns.insert(std::begin(columns), std::end(columns));
    FRobots.push_back({prefix, Keep(header, columns[0]), Keep(header, columns[1]), Keep(header, columns[2]),
                       Keep(header, columns[3]), Keep(header, columns[4]), Keep(header, columns[5]),
                       Keep(header, columns[6]), Keep(header, columns[7])});
  }

  for (std::size_t c = 0; c < header.size(); ++c) {
    // A repeated name counts at its first column only, so it cannot make the same body twice.
    if (!EndsWith(header[c], "_x") || find(header[c]) != c || robotColumns.contains(c)) continue;
    const std::string name = header[c].substr(0, header[c].size() - 2);
    const auto y = find(name + "_y"), z = find(name + "_z");
    if (!y || !z || robotColumns.contains(*y) || robotColumns.contains(*z)) continue;
    // The height had to be there to tell a body from a pair, but is not kept.
    FBodies.push_back({name, Keep(header, c), Keep(header, *z)});
  }
}

// Returns the table's index, not the header's: with time, chassis_x, chassis_y, chassis_z, the
// last is header column 3 but table column 2.
std::size_t TRunTable::Keep(const std::vector<std::string>& header, std::size_t headerColumn) {
  const auto at = std::find(FHeaderColumns.begin(), FHeaderColumns.end(), headerColumn);
  if (at != FHeaderColumns.end()) return std::size_t(at - FHeaderColumns.begin());
  FNames.push_back(header[headerColumn]);
  FHeaderColumns.push_back(headerColumn);
  FColumns.emplace_back();
  return FColumns.size() - 1;
}

// Null also for a column the header had but the constructor did not keep.
const std::vector<double>* TRunTable::Find(std::string_view name) const {
  const auto at = std::find(FNames.begin(), FNames.end(), name);
  return at == FNames.end() ? nullptr : &FColumns[std::size_t(at - FNames.begin())];
}

void TRunTable::Reserve(std::size_t rows) {
  for (std::vector<double>& column : FColumns) column.reserve(rows);
}

void TRunTable::Append(std::span<const double> values) {
  VX_ASSERT_MSG(values.size() == FColumns.size(), "A row of a run's table has a value per column");
  for (std::size_t i = 0; i < values.size(); ++i) FColumns[i].push_back(values[i]);
}
