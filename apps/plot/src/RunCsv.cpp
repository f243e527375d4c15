/*
 * Reads a run's CSV into a TRunTable in one pass over the lines. The header decides which columns
 * the table takes; each row after it is split, counted against the header, converted to numbers
 * and appended. A bad row ends the reading with its line number, and ReadRunCsvFile adds the
 * file's size as a hint and handles errors with the path at hand.
 */
#include "plot/RunCsv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/BoundedLines.h"
#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"

namespace {

constexpr char SNoHeader[] = "expected the header of a run's CSV";
constexpr char SCellCount[] = "{} cells where the header has {}";
constexpr char SNotANumber[] = "\"{}\" is not a number";
constexpr char STimesGoBack[] = "times must not go back";
constexpr char SNoRows[] = "the run has no rows";
constexpr char SRunCsv[] = "run's CSV";

// The cells of a line, split at commas, into cells (reused from line to line).
void Cells(std::string_view text, std::vector<std::string_view>& cells) {
  // The cells are views into text and hold only as long as it does. An empty text gives one empty
  // cell, "a,,b" gives three, and quotes have no special meaning.
  cells.clear();
  for (std::size_t at = 0;;) {
    const std::size_t comma = text.find(',', at);
    cells.push_back(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
}

double Number(std::string_view cell, std::size_t line) {
  double value = 0;
  const char* end = cell.data() + cell.size();
  const auto [stop, error] = std::from_chars(cell.data(), end, value);
  // The whole cell must be used up, so "1.5x" and " 1" are refused; from_chars accepts "inf" and
  // "nan", hence the test for finite.
  if (cell.empty() || error != std::errc() || stop != end || !std::isfinite(value))
    vorlix::FailAtLine(line, FormatMessage(SNotANumber, cell));
  return value;
}

std::string_view WithoutCarriageReturn(std::string_view text) {
  return !text.empty() && text.back() == '\r' ? text.substr(0, text.size() - 1) : text;
}

}  // namespace

// sizeHint is the input's size in bytes, 0 if unknown. With a hint of 1000000 and a first row of
// 99 characters, 1000000 / 100 * 21 / 20 + 16 = 10516 rows are reserved, but no more than
// limits.mostLines.
TRunTable ReadRunCsv(std::istream& in, const TLineLimits& limits, std::uintmax_t sizeHint) {
  TBoundedLineReader reader(in, limits, SRunCsv);
  std::string_view text;
  if (!reader.Next(text)) vorlix::FailAtLine(1, SNoHeader);
  std::vector<std::string_view> cells;
  Cells(WithoutCarriageReturn(text), cells);
  // Copied into strings because cells is refilled for each row.
  const std::vector<std::string> header(cells.begin(), cells.end());
  TRunTable table(header);
  const std::vector<std::size_t>& columns = table.HeaderColumns();

  std::vector<double> values(columns.size());
  double lastTime = 0;
  bool first = true;
  while (reader.Next(text)) {
    const std::size_t number = reader.Number();
    text = WithoutCarriageReturn(text);
    if (text.empty()) continue;
    Cells(text, cells);
    if (cells.size() != header.size())
      vorlix::FailAtLine(number, FormatMessage(SCellCount, cells.size(), header.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) values[i] = Number(cells[columns[i]], number);
    // values[0] is the time. Equal times pass; only a smaller one fails.
    if (!first && values[0] < lastTime) vorlix::FailAtLine(number, STimesGoBack);
    // Rows are of about one length: the first tells how many the rest of the input holds, so that
    // the columns are not copied as they grow (twice the memory at the last copy).
    if (first && sizeHint > 0)
      table.Reserve(
          std::size_t(std::min<std::uintmax_t>(sizeHint / (text.size() + 1) * 21 / 20 + 16, limits.mostLines)));
    first = false;
    lastTime = values[0];
    table.Append(values);
  }
  if (first) throw vorlix::EParseError(SNoRows, 0);
  return table;
}

TRunTable ReadRunCsvFile(const std::string& path) {
  std::ifstream in = OpenBoundedFile(path, kRunCsvLimits.mostBytes, SRunCsv);
  std::error_code error;
  // Something other than a regular file, such as a pipe, gives 0, which turns the reservation off;
  // so does an error while asking.
  const std::uintmax_t size =
      std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
  try {
    return ReadRunCsv(in, kRunCsvLimits, error ? 0 : size);
  } catch (const vorlix::Exception&) {
    vorlix::RethrowInSource(path);
  }
}
