#include "world/DriveScript.h"

#include <cmath>
#include <sstream>

#include "base/Errors.h"

namespace {

const std::string kDriveKeys = "AQEDZS";

[[noreturn]] void Fail(int line, const std::string& what) {
  throw vorlix::Exception("line " + std::to_string(line) + ": " + what);
}

}  // namespace

std::vector<TDriveEvent> ParseDriveScript(std::istream& in) {
  std::vector<TDriveEvent> events;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::istringstream line(text);
    std::string timeWord, action, extra;
    if (!(line >> timeWord) || timeWord[0] == '#') continue;
    TDriveEvent event;
    size_t used = 0;
    try {
      event.time = std::stod(timeWord, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != timeWord.size() || !std::isfinite(event.time) || event.time < 0)
      Fail(number, "\"" + timeWord + "\" is not a time in seconds");
    if (!events.empty() && event.time < events.back().time) Fail(number, "times must not go back");
    if (!(line >> action)) Fail(number, "expected keys (letters of AQEDZS, or -) or \"reset\" after the time");
    if (line >> extra) Fail(number, "unexpected \"" + extra + "\"");
    if (action == "reset") {
      event.reset = true;
    } else if (action != "-") {
      for (char c : action)
        if (kDriveKeys.find(c) == std::string::npos)
          Fail(number, std::string("\"") + c + "\" is not a driving key (A, Q, E, D, Z, S)");
      event.keys = action;
    }
    events.push_back(event);
  }
  return events;
}
