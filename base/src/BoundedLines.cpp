/*
 * Reads lines with istream::getline into one buffer of fixed size, so memory does not grow with
 * the input. The stream's flags and gcount tell a full line, a last line without its end and a
 * line too long apart. Control characters are looked for before the bounds are checked, so a
 * binary file is reported as not text even where its line is also too long.
 */
#include "base/BoundedLines.h"

#include "base/Errors.h"
#include "base/MessageFormat.h"

#include <cstdio>

// For a limit of 4096 the buffer has 4098 bytes, room for 4097 characters and the closing null, so
// a line one byte too long is noticed.
TBoundedLineReader::TBoundedLineReader(std::istream& in, const TLineLimits& limits, std::string_view what)
    : FIn(in), FLimits(limits), FWhat(what), FBuffer(limits.longestLine + 2, '\0') {}

bool TBoundedLineReader::Next(std::string_view& text) {
  if (FIn.eof()) return false;
  FIn.getline(FBuffer.data(), std::streamsize(FBuffer.size()));
  if (FIn.bad()) throw vorlix::EFileError(FormatMessage(vorlix::SLineReadError, FNumber + 1), "");
  const std::size_t read = std::size_t(FIn.gcount());
  if (read == 0 && FIn.eof()) return false;
  ++FNumber;
  FBytes += read;
  const bool ended = !FIn.fail() && !FIn.eof();  // the line end was read too
  FEnded = ended;
  // gcount includes the line end: "ab\n" gives 3 for a text of 2.
  text = std::string_view(FBuffer.data(), read - (ended ? 1 : 0));
  CheckText(text);
  if (text.size() > FLimits.longestLine || (FIn.fail() && !FIn.eof()))
    throw vorlix::ELimitError(FormatMessage(vorlix::SLineTooLong, FNumber, FLimits.longestLine), FLimits.longestLine);
  if (FNumber > FLimits.mostLines)
    throw vorlix::ELimitError(FormatMessage(vorlix::SMoreLinesThan, FLimits.mostLines, FWhat), FLimits.mostLines);
  if (FBytes > FLimits.mostBytes)
    throw vorlix::ELimitError(FormatMessage(vorlix::SLargerThan, FLimits.mostBytes, FWhat), FLimits.mostBytes);
  return true;
}

void TBoundedLineReader::CheckText(std::string_view text) const {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", c);
      throw vorlix::EParseError(FormatMessage(vorlix::SNotText, FNumber, byte, i + 1), FNumber, i + 1);
    }
  }
}
