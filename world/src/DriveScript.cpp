#include "world/DriveScript.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "base/Errors.h"
#include "base/Seconds.h"

namespace {

const std::string kDriveKeys = "AQEDZS";

[[noreturn]] void Fail(std::size_t line, const std::string& what) {
  throw vorlix::Exception("line " + std::to_string(line) + ": " + what);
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
    FEnded = ended;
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
  // Whether the last line came with its line end.
  bool Ended() const { return FEnded; }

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
  bool FEnded = false;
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

std::string ParseKeys(std::size_t number, std::string_view action) {
  if (action == "-") return "";
  for (char c : action)
    if (kDriveKeys.find(c) == std::string::npos)
      Fail(number, std::string("\"") + c + "\" is not a driving key (A, Q, E, D, Z, S)");
  return std::string(action);
}

TDriveEvent ParseEvent(std::size_t number, const std::vector<std::string_view>& words) {
  const std::string timeWord(words[0]);
  TDriveEvent event;
  const std::optional<double> time = ParseSeconds(timeWord);
  if (!time) Fail(number, "\"" + timeWord + "\" is not a time in seconds");
  event.time = *time;
  if (words.size() < 2) Fail(number, "expected keys (letters of AQEDZS, or -) or \"reset\" after the time");
  if (words.size() > 2) Fail(number, "unexpected \"" + std::string(words[2]) + "\"");
  if (words[1] == "reset")
    event.reset = true;
  else
    event.keys = ParseKeys(number, words[1]);
  return event;
}

// "frame SECONDS KEYS"; the caller gives the event its time.
TDriveEvent ParseFrame(std::size_t number, const std::vector<std::string_view>& words) {
  if (words.size() != 3) Fail(number, "expected \"frame SECONDS KEYS\"");
  const std::string timeWord(words[1]);
  TDriveEvent event;
  event.frame = true;
  const std::optional<double> time = ParseSeconds(timeWord);
  if (!time) Fail(number, "\"" + timeWord + "\" is not a time in seconds");
  event.deltaTime = *time;
  event.keys = ParseKeys(number, words[2]);
  return event;
}

// "wheels SECONDS LEFT RIGHT"; the caller gives the event its time.
TDriveEvent ParseCommandedFrame(std::size_t number, const std::vector<std::string_view>& words) {
  if (words.size() != 4) Fail(number, "expected \"wheels SECONDS LEFT RIGHT\"");
  TDriveEvent event = ParseFrame(number, {words[0], words[1], "-"});
  event.commanded = true;
  float* commands[] = {&event.left, &event.right};
  for (int i = 0; i < 2; ++i) {
    const std::string word(words[2 + size_t(i)]);
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    if (word.empty() || *end != '\0' || !(value >= -1 && value <= 1))
      Fail(number, "\"" + word + "\" is not a wheel command (a number from -1 to 1)");
    *commands[i] = value;
  }
  return event;
}

bool IsFrameLine(std::string_view word) { return word == "frame" || word == "wheels"; }

constexpr std::string_view kLastRow = "# last row: ";

}  // namespace

std::vector<TDriveEvent> ParseDriveScript(std::istream& in, const TDriveScriptLimits& limits) {
  return ParseDrive(in, limits).events;
}

// A recording is written a line at a time by a program that may be killed: its last line may lack
// its end, and then it is not what was meant to be written. Its frame times are added up here in
// the order the window added them, so that a reset's time compares equal with the sum.
TDriveScript ParseDrive(std::istream& in, const TDriveScriptLimits& limits) {
  if (!in) throw vorlix::Exception("cannot read the script");
  TDriveScript script;
  std::vector<TDriveEvent>& events = script.events;
  bool frames = false, timedKeys = false;
  double recorded = 0;
  TLineReader reader(in, limits);
  for (std::string_view text; reader.Next(text);) {
    const std::size_t number = reader.Number();
    const std::vector<std::string_view> words = Words(text);
    if (words.empty()) continue;
    const bool lastRow = text.substr(0, kLastRow.size()) == kLastRow;
    if ((lastRow || IsFrameLine(words[0])) && !reader.Ended()) Fail(number, "cut short (no line end)");
    if (lastRow) {
      const std::vector<std::string_view> row = Words(text.substr(kLastRow.size()));
      if (row.size() != 1) Fail(number, "expected one CSV row after \"" + std::string(kLastRow) + "\"");
      script.lastRow = row[0];
    }
    if (words[0][0] == '#') continue;
    TDriveEvent event = words[0] == "frame"    ? ParseFrame(number, words)
                        : words[0] == "wheels" ? ParseCommandedFrame(number, words)
                                               : ParseEvent(number, words);
    if (event.frame) {
      if (timedKeys) Fail(number, "a frame line among timed key lines (a recording has frame and reset lines only)");
      if (!script.lastRow.empty()) Fail(number, "a frame after the last row");
      frames = true;
      recorded += event.deltaTime;
      event.time = recorded;
    } else if (!event.reset) {
      if (frames) Fail(number, "a timed key line in a recording (a recording has frame and reset lines only)");
      timedKeys = true;
    }
    if (!events.empty() && event.time < events.back().time) Fail(number, "times must not go back");
    events.push_back(std::move(event));
  }
  return script;
}

std::vector<TDriveEvent> ReadDriveScript(const std::string& path, const TDriveScriptLimits& limits) {
  return ReadDrive(path, limits).events;
}

TDriveScript ReadDrive(const std::string& path, const TDriveScriptLimits& limits) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw vorlix::Exception(path + ": is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw vorlix::Exception(path + ": cannot open (" + std::strerror(errno) + ")");
  try {
    return ParseDrive(in, limits);
  } catch (const vorlix::Exception& e) {
    throw vorlix::Exception(path + ": " + e.what());
  }
}
