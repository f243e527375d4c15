#pragma once
// The CSV of a run as vorlix-sim writes it, read back for drawing into a table of its columns
// (plot/RunTable.h): time, each robot's and each moving body's positions seen from above (x and z;
// y is up) and the robots' yaw and tilt.
#include <cstdint>
#include <istream>
#include <string>

#include "base/BoundedLines.h"
#include "plot/RunTable.h"

// Bounds on a run's CSV: a row of vorlix-sim is about 150 bytes; 2^24 rows are 77 hours of frames
// at 60 a second, and 1.5 GB of the stock world's columns once read.
inline constexpr TLineLimits kRunCsvLimits{4096, std::size_t(1) << 24, std::uintmax_t(4) << 30};

// Finds the columns by their names in the header, so extra or reordered columns do no harm; only
// the cells of the columns the table keeps are read. Throws vorlix::EParseError "line N: ..." for a
// missing column, a cell that is not a number, a row of the wrong length or times that go back,
// and "the run has no rows" for a header alone; what the bounded line reader throws
// (base/BoundedLines.h) for text beyond the limits or not text. sizeHint, the bytes the input holds
// when known, saves copies of the columns as they grow.
TRunTable ReadRunCsv(std::istream& in, const TLineLimits& limits = kRunCsvLimits, std::uintmax_t sizeHint = 0);
// Reads the CSV file at path; its errors name the path. Throws the file errors of base/FileBytes.h
// too ("File not found(PATH)", "PATH: is a directory", beyond the bound).
TRunTable ReadRunCsvFile(const std::string& path);
