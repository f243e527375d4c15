#pragma once
// Reads text a line at a time within bounds, so that no input keeps a reader busy or growing for
// long: a stream that goes on for ever (a device, an endless pipe) is refused at the bounds, and
// a binary file at its first control character. Errors name the line, not the source: whoever
// opened the stream adds its name (vorlix::RethrowInSource).
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

struct TLineLimits {
  std::size_t longestLine = 4096;  // bytes, without the line end
  std::size_t mostLines = 1 << 20;
  std::uintmax_t mostBytes = 64 << 20;
};

class TBoundedLineReader {
 public:
  // what names what the text holds in messages ("drive script"); the reader keeps a reference to
  // the stream and copies the rest.
  TBoundedLineReader(std::istream& in, const TLineLimits& limits, std::string_view what);

  // The next line, without its end (a carriage return before it stays), valid until the next call;
  // false at the end of the input. Throws vorlix::EFileError for a read error, vorlix::EParseError
  // for a control character other than tab and carriage return, vorlix::ELimitError beyond a bound.
  bool Next(std::string_view& text);

  // The number of the last line read, from 1.
  std::size_t Number() const { return FNumber; }
  // Whether the last line came with its line end.
  bool Ended() const { return FEnded; }

 private:
  void CheckText(std::string_view text) const;

  std::istream& FIn;
  TLineLimits FLimits;
  std::string FWhat;
  std::string FBuffer;
  std::size_t FNumber = 0;
  std::uintmax_t FBytes = 0;
  bool FEnded = false;
};
