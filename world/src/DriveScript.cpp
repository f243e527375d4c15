/*
 * Reads drive scripts of two kinds: timed key lines written by hand, and recordings made of frame,
 * wheels, drive and control lines. ParseDrive splits each line into words, lets the parser for its
 * first word make an event, then checks the event against those before it and gives it its time
 * and line number. The file's facts beside the events (world, physics version, last row) are
 * gathered on the way. CheckDrivenRobots and PhysicsVersionNote compare the result with the world
 * and the physics at hand, which the parser knows nothing of.
 */
#include "world/DriveScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "base/BoundedLines.h"
#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"
#include "base/Seconds.h"
#include "physics/Newton.h"
#include "world/SensorDescription.h"

namespace {

// The recorder writes the same letters; a key added to only one of the two lists could not be
// recorded and read back.
const std::string kDriveKeys = "AQEDZS";

constexpr char SNotATime[] = "\"{}\" is not a time in seconds";
constexpr char SNotADrivingKey[] = "\"{}\" is not a driving key (A, Q, E, D, Z, S)";
constexpr char SExpectedKeys[] = "expected keys (letters of AQEDZS, or -) or \"reset\" after the time";
constexpr char SUnexpected[] = "unexpected \"{}\"";
constexpr char SExpectedFrame[] = "expected \"frame SECONDS KEYS\"";
constexpr char SCutShort[] = "cut short (no line end)";
constexpr char SExpectedOneRow[] = "expected one CSV row after \"{}\"";
constexpr char SFrameAmongTimedKeys[] =
    "a frame line among timed key lines (a recording has frame and reset lines only)";
constexpr char SFrameAfterLastRow[] = "a frame after the last row";
constexpr char STimedKeysInRecording[] = "a timed key line in a recording (a recording has frame and reset lines only)";
constexpr char STimesGoBack[] = "times must not go back";
constexpr char SNoSuchRobot[] = "the world has no robot \"{}\"";
constexpr char SFirstRobotDriven[] = "\"{}\" is the first robot, which frame and wheels lines drive";
constexpr char SWorldAfterFrames[] = "a world line after the frames (the world is named before them)";
constexpr char SNotAStepTime[] = "\"{}\" is not a time of the fixed clock (a whole number of 0.01 s steps)";
constexpr char SClockAfterFrames[] = "a clock line after the frames (the clock is named before them)";
constexpr char SExpectedClock[] = "expected \"clock fixed\"";
constexpr char SCannotReadScript[] = "cannot read the script";
constexpr char SDriveScript[] = "drive script";

// Splits a line at blanks; a carriage return (a line end written on Windows) is one.
std::vector<std::string_view> Words(std::string_view text) {
  // The words are views into text and last no longer than it does. "wheels 0.5 1 -1" with a
  // carriage return at its end gives four words, none of them holding the return.
  std::vector<std::string_view> words;
  constexpr std::string_view kBlanks = " \t\r";
  for (std::size_t at = text.find_first_not_of(kBlanks); at != std::string_view::npos;) {
    // The last word may have no blank after it; find_first_of then gives npos, which the minimum
    // turns into the text's end.
    const std::size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
    words.push_back(text.substr(at, end - at));
    at = text.find_first_not_of(kBlanks, end);
  }
  return words;
}

std::string ParseKeys(std::size_t number, std::string_view action) {
  // Only a lone "-" means no keys; within other letters it is refused like any wrong key. Small
  // letters are refused too.
  if (action == "-") return "";
  for (char c : action)
    if (kDriveKeys.find(c) == std::string::npos)
      vorlix::FailAtLine(number, FormatMessage(SNotADrivingKey, std::string_view(&c, 1)));
  return std::string(action);
}

// Needs at least one word, which ParseDrive ensures by skipping blank lines.
TDriveEvent ParseEvent(std::size_t number, const std::vector<std::string_view>& words) {
  const std::string timeWord(words[0]);
  TDriveEvent event;
  const std::optional<double> time = ParseSeconds(timeWord);
  if (!time) vorlix::FailAtLine(number, FormatMessage(SNotATime, timeWord));
  event.time = *time;
  if (words.size() < 2) vorlix::FailAtLine(number, SExpectedKeys);
  if (words.size() > 2) vorlix::FailAtLine(number, FormatMessage(SUnexpected, words[2]));
  if (words[1] == "reset")
    event.reset = true;
  else
    event.keys = ParseKeys(number, words[1]);
  return event;
}

// "frame SECONDS KEYS"; the caller gives the event its time.
TDriveEvent ParseFrame(std::size_t number, const std::vector<std::string_view>& words) {
  if (words.size() != 3) vorlix::FailAtLine(number, SExpectedFrame);
  const std::string timeWord(words[1]);
  TDriveEvent event;
  event.frame = true;
  const std::optional<double> time = ParseSeconds(timeWord);
  if (!time) vorlix::FailAtLine(number, FormatMessage(SNotATime, timeWord));
  event.deltaTime = *time;
  event.keys = ParseKeys(number, words[2]);
  return event;
}

void ParseCommands(std::size_t number, std::string_view leftWord, std::string_view rightWord, TDriveEvent& event) {
  event.commanded = true;
  float* commands[] = {&event.left, &event.right};
  const std::string_view words[] = {leftWord, rightWord};
  for (int i = 0; i < 2; ++i) {
    // strtof needs a terminated string, which a view is not, hence the copy.
    const std::string word(words[i]);
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    // The whole word must be a number, so "0.5x" fails. The range is tested for being met and then
    // negated, so that a NaN, for which both comparisons are false, is refused as well.
    if (word.empty() || *end != '\0' || !(value >= -1 && value <= 1))
      vorlix::FailAtLine(number, "\"" + word + "\" is not a wheel command (a number from -1 to 1)");
    *commands[i] = value;
  }
}

// "wheels SECONDS LEFT RIGHT"; the caller gives the event its time.
TDriveEvent ParseCommandedFrame(std::size_t number, const std::vector<std::string_view>& words) {
  if (words.size() != 4) vorlix::FailAtLine(number, "expected \"wheels SECONDS LEFT RIGHT\"");
  // Borrows the frame parser for the seconds, with "-" in place of the keys: a commanded frame
  // holds none.
  TDriveEvent event = ParseFrame(number, {words[0], words[1], "-"});
  ParseCommands(number, words[2], words[3], event);
  return event;
}

// "drive NAME LEFT RIGHT"; the caller gives the event its time.
TDriveEvent ParseRobotCommands(std::size_t number, const std::vector<std::string_view>& words) {
  if (words.size() != 4) vorlix::FailAtLine(number, "expected \"drive ROBOT LEFT RIGHT\"");
  TDriveEvent event;
  event.robot = words[1];
  ParseCommands(number, words[2], words[3], event);
  return event;
}

// "control SIMSECONDS ROBOT LEFT RIGHT", at a whole step of the fixed clock.
TDriveEvent ParseControl(std::size_t number, const std::vector<std::string_view>& words) {
  if (words.size() != 5) vorlix::FailAtLine(number, "expected \"control SIMSECONDS ROBOT LEFT RIGHT\"");
  const std::string timeWord(words[1]);
  const std::optional<double> time = ParseSeconds(timeWord);
  const double steps = time ? *time * kStepsPerSecond : -1;
  // The product may miss a whole number by a little: 0.29 x 100 comes out just below 29 and is
  // taken as step 29, while 1.235 gives 123.5 and is refused. The upper bound keeps the step
  // within what a double holds exactly and llround can return.
  if (!time || !(steps < 9e15) || std::fabs(steps - std::round(steps)) > 1e-6)
    vorlix::FailAtLine(number, FormatMessage(SNotAStepTime, timeWord));
  TDriveEvent event;
  event.control = true;
  event.step = std::llround(steps);
  event.robot = words[2];
  ParseCommands(number, words[3], words[4], event);
  return event;
}

bool IsFrameLine(std::string_view word) {
  return word == "frame" || word == "wheels" || word == "drive" || word == "control";
}

constexpr std::string_view kWorldLine = "world ";

constexpr std::string_view kLastRow = "# last row: ";
constexpr char SPhysicsUnknown[] =
    "the recording does not say which physics it was made with (it predates physics versions); this is physics "
    "version {}, so the replay may end elsewhere";
constexpr char SPhysicsDiffers[] =
    "the recording was made with physics version {}, this is version {}, so the replay may end elsewhere";
constexpr std::string_view kPhysics = "# physics: ";

}  // namespace

std::vector<TDriveEvent> ParseDriveScript(std::istream& in, const TDriveScriptLimits& limits) {
  return ParseDrive(in, limits).events;
}

// A recording is written a line at a time by a program that may be killed: its last line may lack
// its end, and then it is not what was meant to be written. Its frame times are added up here in
// the order the window added them, so that a reset's time compares equal with the sum.
TDriveScript ParseDrive(std::istream& in, const TDriveScriptLimits& limits) {
  if (!in) throw vorlix::EFileError(SCannotReadScript, "");
  TDriveScript script;
  std::vector<TDriveEvent>& events = script.events;
  // At most one of these becomes true, and it settles which kind of file this is. Reset and clock
  // lines set neither, as both kinds may hold them.
  bool frames = false, timedKeys = false;
  double recorded = 0;
  TBoundedLineReader reader(in, limits, SDriveScript);
  for (std::string_view text; reader.Next(text);) {
    const std::size_t number = reader.Number();
    const std::vector<std::string_view> words = Words(text);
    if (words.empty()) continue;
    const bool lastRow = text.substr(0, kLastRow.size()) == kLastRow;
    // A cut number can still read as a number: "wheels 0.5 1 0.25" cut to "wheels 0.5 1 0" would
    // pass with another command. A timed key line is let through, so a script written by hand may
    // end without a line end.
    if ((lastRow || IsFrameLine(words[0])) && !reader.Ended()) vorlix::FailAtLine(number, SCutShort);
    if (lastRow) {
      const std::vector<std::string_view> row = Words(text.substr(kLastRow.size()));
      if (row.size() != 1) vorlix::FailAtLine(number, FormatMessage(SExpectedOneRow, kLastRow));
      script.lastRow = row[0];
    }
    // Only the version's first word: a comment is free to say more after it.
    if (text.substr(0, kPhysics.size()) == kPhysics) {
      const std::vector<std::string_view> version = Words(text.substr(kPhysics.size()));
      if (!version.empty()) script.physics = version[0];
    }
    // Comes after the last row and physics lines are taken, since those begin with "#" too.
    if (words[0][0] == '#') continue;
    if (words[0] == "world") {
      // A clock line is an event as well, so the world line has to stand before it.
      if (!events.empty()) vorlix::FailAtLine(number, SWorldAfterFrames);
      // Taken from the line itself and not from its words, so that a path with blanks inside stays
      // whole.
      script.world = std::string(text.substr(text.find(kWorldLine) + kWorldLine.size()));
      while (!script.world.empty() && script.world.back() == '\r') script.world.pop_back();
      continue;
    }
    if (words[0] == "clock") {
      if (words.size() != 2 || words[1] != "fixed") vorlix::FailAtLine(number, SExpectedClock);
      if (frames || timedKeys) vorlix::FailAtLine(number, SClockAfterFrames);
      TDriveEvent event;
      event.fixedClock = true;
      event.line = number;
      events.push_back(std::move(event));
      continue;
    }
    TDriveEvent event = words[0] == "frame"     ? ParseFrame(number, words)
                        : words[0] == "wheels"  ? ParseCommandedFrame(number, words)
                        : words[0] == "drive"   ? ParseRobotCommands(number, words)
                        : words[0] == "control" ? ParseControl(number, words)
                                                : ParseEvent(number, words);
    if (!event.robot.empty()) {
      if (timedKeys) vorlix::FailAtLine(number, SFrameAmongTimedKeys);
      frames = true;
      // Drive and control lines carry no time on the script's scale; they get the sum of the
      // frames before them, which also keeps them in order.
      event.time = recorded;
    } else if (event.frame) {
      if (timedKeys) vorlix::FailAtLine(number, SFrameAmongTimedKeys);
      if (!script.lastRow.empty()) vorlix::FailAtLine(number, SFrameAfterLastRow);
      frames = true;
      // A frame's time is its end: frames of 0.5 and 0.25 s get the times 0.5 and 0.75.
      recorded += event.deltaTime;
      event.time = recorded;
    } else if (!event.reset) {
      if (frames) vorlix::FailAtLine(number, STimedKeysInRecording);
      timedKeys = true;
    }
    // Equal times are fine. After frames that add up to 0.75, "0.75 reset" passes and "0.5 reset"
    // is refused.
    if (!events.empty() && event.time < events.back().time) vorlix::FailAtLine(number, STimesGoBack);
    event.line = number;
    events.push_back(std::move(event));
  }
  return script;
}

std::vector<TDriveEvent> ReadDriveScript(const std::string& path, const TDriveScriptLimits& limits) {
  return ReadDrive(path, limits).events;
}

TDriveScript ReadDrive(const std::string& path, const TDriveScriptLimits& limits) {
  // Stands outside the try, so a failure to open the file is passed on as it is.
  std::ifstream in = OpenBoundedFile(path, limits.mostBytes, SDriveScript);
  try {
    return ParseDrive(in, limits);
  } catch (const vorlix::Exception&) {
    // ParseDrive sees only a stream and can name a line but no file; the path is brought in here.
    vorlix::RethrowInSource(path);
  }
}

void CheckDrivenRobots(const std::vector<TDriveEvent>& events, const std::vector<std::string>& robots) {
  for (const TDriveEvent& event : events) {
    if (event.robot.empty()) continue;
    const auto robot = std::find(robots.begin(), robots.end(), event.robot);
    if (robot == robots.end()) vorlix::FailAtLine(event.line, FormatMessage(SNoSuchRobot, event.robot));
    // The first robot's commands come with the frame and wheels lines, so a drive line may not
    // name it, but a control line may. With the robots "a" and "b", "drive b 1 1" and "control
    // 0.05 a 1 1" pass and "drive a 1 1" fails.
    if (robot == robots.begin() && !event.control)
      vorlix::FailAtLine(event.line, FormatMessage(SFirstRobotDriven, event.robot));
  }
}

std::string PhysicsVersionNote(const TDriveScript& recording) {
  const std::string physics = std::to_string(NewtonWorldGetVersion());
  // An empty note means that the versions match. A difference is only reported in the returned
  // text; nothing is refused here.
  if (recording.physics == physics) return "";
  if (recording.physics.empty()) return FormatMessage(SPhysicsUnknown, physics);
  return FormatMessage(SPhysicsDiffers, recording.physics, physics);
}
