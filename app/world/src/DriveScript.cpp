#include "world/DriveScript.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "base/Errors.h"

namespace {

const std::string kDriveKeys = "AQEDZS";

[[noreturn]] void Fail(std::size_t line, const std::string& what) {
  throw vorlix::Exception("line " + std::to_string(line) + ": " + what);
}

enum class TSeconds { kValid, kNotDecimal, kTooLarge };

// A number of seconds written in decimal, without a sign: digits with an optional point and
// exponent ("2", "0.25", ".5", "1e-3"). Hexadecimal, "inf" and "nan" are not. A value below the
// smallest double reads as 0; one above the largest is too large.
TSeconds ParseSeconds(std::string_view text, double& value) {
  if (text.empty() || text[0] == '-' || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
    return TSeconds::kNotDecimal;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) return TSeconds::kNotDecimal;
  if (error == std::errc()) return TSeconds::kValid;
  // Out of range: too large, or so small that it rounds to 0. The decimal exponent of the first
  // significant digit tells which (a mantissa of zeros is always in range).
  const std::size_t e = std::min(text.find_first_of("eE"), text.size());
  long exponent = 0;
  if (e < text.size()) std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), end, exponent);
  const std::string_view mantissa = text.substr(0, e);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  const long magnitude = exponent + (first < point ? long(point - first) : -long(first - point - 1));
  if (magnitude > 0) return TSeconds::kTooLarge;
  value = 0;
  return TSeconds::kValid;
}

// Reads a script line by line within the limits.
class TLineReader {
 public:
  TLineReader(std::istream& in, const TDriveScriptLimits& limits)
      : FIn(in), FLimits(limits), FBuffer(limits.longestLine + 2, '\0') {}

  // The next line, without its end, in text; false at the end of the input.
  bool Next(std::string_view& text) {
    if (FIn.eof()) return false;
    FIn.getline(FBuffer.data(), std::streamsize(FBuffer.size()));
    if (FIn.bad()) Fail(FNumber + 1, "read error");
    const std::size_t read = std::size_t(FIn.gcount());
    if (read == 0 && FIn.eof()) return false;
    ++FNumber;
    FBytes += read;
    const bool ended = !FIn.fail() && !FIn.eof();  // the line end was read too
    text = std::string_view(FBuffer.data(), read - (ended ? 1 : 0));
    CheckText(text);
    if (text.size() > FLimits.longestLine || (FIn.fail() && !FIn.eof()))
      Fail(FNumber, "longer than " + std::to_string(FLimits.longestLine) + " bytes");
    if (FNumber > FLimits.mostLines)
      Fail(FNumber, "the script has more than " + std::to_string(FLimits.mostLines) + " lines");
    if (FBytes > FLimits.mostBytes)
      Fail(FNumber, "the script is longer than " + std::to_string(FLimits.mostBytes) + " bytes");
    return true;
  }

  std::size_t Number() const { return FNumber; }

 private:
  // Refuses the control characters that no script text holds (a binary file, a device).
  void CheckText(std::string_view text) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", c);
        Fail(FNumber, std::string("not text (byte ") + byte + " at column " + std::to_string(i + 1) + ")");
      }
    }
  }

  std::istream& FIn;
  const TDriveScriptLimits& FLimits;
  std::string FBuffer;
  std::size_t FNumber = 0;
  std::size_t FBytes = 0;
};

// Splits a line at blanks; a carriage return (a line end written on Windows) is one.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  constexpr std::string_view kBlanks = " \t\r";
  for (std::size_t at = text.find_first_not_of(kBlanks); at != std::string_view::npos;) {
    const std::size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
    words.push_back(text.substr(at, end - at));
    at = text.find_first_not_of(kBlanks, end);
  }
  return words;
}

TDriveEvent ParseEvent(std::size_t number, const std::vector<std::string_view>& words) {
  const std::string timeWord(words[0]);
  TDriveEvent event;
  const TSeconds time = ParseSeconds(timeWord, event.time);
  if (time == TSeconds::kTooLarge) Fail(number, "\"" + timeWord + "\" is too large a time");
  if (time != TSeconds::kValid) Fail(number, "\"" + timeWord + "\" is not a time in seconds");
  if (words.size() < 2) Fail(number, "expected keys (letters of AQEDZS, or -) or \"reset\" after the time");
  if (words.size() > 2) Fail(number, "unexpected \"" + std::string(words[2]) + "\"");
  const std::string_view action = words[1];
  if (action == "reset") {
    event.reset = true;
  } else if (action != "-") {
    for (char c : action)
      if (kDriveKeys.find(c) == std::string::npos)
        Fail(number, std::string("\"") + c + "\" is not a driving key (A, Q, E, D, Z, S)");
    event.keys = action;
  }
  return event;
}

}  // namespace

std::vector<TDriveEvent> ParseDriveScript(std::istream& in, const TDriveScriptLimits& limits) {
  if (!in) throw vorlix::Exception("cannot read the script");
  std::vector<TDriveEvent> events;
  TLineReader reader(in, limits);
  for (std::string_view text; reader.Next(text);) {
    const std::vector<std::string_view> words = Words(text);
    if (words.empty() || words[0][0] == '#') continue;
    TDriveEvent event = ParseEvent(reader.Number(), words);
    if (!events.empty() && event.time < events.back().time) Fail(reader.Number(), "times must not go back");
    events.push_back(std::move(event));
  }
  return events;
}

std::vector<TDriveEvent> ReadDriveScript(const std::string& path, const TDriveScriptLimits& limits) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw vorlix::Exception(path + ": is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw vorlix::Exception(path + ": cannot open (" + std::strerror(errno) + ")");
  try {
    return ParseDriveScript(in, limits);
  } catch (const vorlix::Exception& e) {
    throw vorlix::Exception(path + ": " + e.what());
  }
}
