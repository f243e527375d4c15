#pragma once
// A drive for the headless runner: lines "SECONDS KEYS" (from that moment the keys held are exactly
// KEYS, letters of A, Q, E, D, Z, S, or "-" for none) and "SECONDS reset" (press "Reset world").
// Times are the window's real time, in order, written in decimal. Blank lines and lines starting
// with '#' are skipped.
// A recording of the window has lines "frame SECONDS KEYS" instead of timed key lines: one frame of
// SECONDS real time with exactly KEYS held; a "SECONDS reset" line in it (SECONDS the recorded time
// so far) falls between the frames around it, "# last row: ROW" carries the CSV row of the
// window's last frame, and "# physics: N" the version of the physics it was recorded with.
// A frame that a controller drove is a line "wheels SECONDS LEFT RIGHT" instead: one frame of SECONDS
// real time with the wheel commands LEFT and RIGHT (fractions of the maximum wheel speed, in [-1, 1]).
// In a world of several robots, "drive NAME LEFT RIGHT" gives robot NAME (not the first) the wheel
// commands it holds from the next frame on, and a line "world PATH" before the frames names the
// world file the recording was made in (none: the built-in world).
// A recording made on the fixed clock (a world with sensors or controllers) says "clock fixed"
// before its frames, and after each frame line "control SIMSECONDS ROBOT LEFT RIGHT" gives, for
// each controller call within that frame that drove a robot, the commands and the simulated time
// (a whole number of 0.01 s steps) they took effect at.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "base/BoundedLines.h"

struct TDriveEvent {
  double time = 0;
  bool reset = false;
  std::string keys;  // the letters held, when not a reset
  // A frame of a recording: deltaTime seconds of real time with keys held; time is the recorded
  // time at its end (the sum of the frame times so far).
  bool frame = false;
  double deltaTime = 0;
  // A frame driven by wheel commands rather than keys; or, with robot, a robot's new commands.
  bool commanded = false;
  float left = 0, right = 0;
  std::string robot;  // "drive NAME LEFT RIGHT" and "control": the robot's name
  // "control SIMSECONDS ROBOT LEFT RIGHT": robot's commands from the fixed clock's step on.
  bool control = false;
  std::int64_t step = 0;
  // "clock fixed": the drive ran on the fixed clock.
  bool fixedClock = false;
  std::size_t line = 0;  // of the script, from 1, for messages about the event (0: made, not read)
};

// A script with what a recording carries besides its events.
struct TDriveScript {
  std::vector<TDriveEvent> events;
  std::string lastRow;  // from "# last row: ROW"; empty when there is none
  std::string world;    // from "world PATH"; empty when there is none
  std::string physics;  // from "# physics: N"; empty when there is none (a recording made before versions)
};

// Bounds on what a script may hold, so that no input keeps the reader busy or growing for long:
// a script that goes on for ever (a device, an endless pipe) is refused after these. The defaults
// allow a line of 4096 bytes, 1,048,576 lines (4.9 hours of one line per frame at 60 frames a
// second) and 64 MiB.
using TDriveScriptLimits = TLineLimits;

// Throws vorlix::EParseError "line N: ..." for a line that is not one of the above or that holds
// control characters (not text), vorlix::ELimitError for a line too long or a script beyond the
// limits, and vorlix::EFileError for a read error.
std::vector<TDriveEvent> ParseDriveScript(std::istream& in, const TDriveScriptLimits& limits = {});

// Reads the script file at path. Throws the same, naming the file ("PATH: line N: ..."), and the
// file errors of base/FileBytes.h ("File not found(PATH)", "PATH: is a directory").
std::vector<TDriveEvent> ReadDriveScript(const std::string& path, const TDriveScriptLimits& limits = {});

// The same with a recording's last row. Also throws "line N: ..." for a frame line where timed key
// lines are or the other way round, for frame lines after the last row, and for a frame or last
// row line without its line end (a recording cut short while it was written).
TDriveScript ParseDrive(std::istream& in, const TDriveScriptLimits& limits = {});
TDriveScript ReadDrive(const std::string& path, const TDriveScriptLimits& limits = {});

// What to tell a replay's user of the physics the recording was made with: nothing when it is this
// program's physics, else which it was (or that the recording predates versions) and that the
// replay may therefore end elsewhere.
std::string PhysicsVersionNote(const TDriveScript& recording);

// Throws vorlix::EParseError "line N: ..." for a "drive" line whose robot is not one of robots
// (the names of a world's robots, in order) after the first, which frame and wheels lines drive.
void CheckDrivenRobots(const std::vector<TDriveEvent>& events, const std::vector<std::string>& robots);
