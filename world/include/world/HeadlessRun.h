#pragma once
// The bench's world, robot, clock and driving without a window: frames of a fixed length, keys and
// "Reset world" from a drive script, one CSV row per frame.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "world/DriveScript.h"
#include "world/RobotDescription.h"

class TDriveController;

// The most frames a run takes unless it asks for more: 4.6 hours of the window's 60 frames a
// second, about five minutes of work and 150 MB of CSV.
inline constexpr std::int64_t kMostFrames = 1000000;
// No run counts beyond this: frame numbers and the times of the rows stay exact in a double.
inline constexpr std::int64_t kMostCountableFrames = std::int64_t(1) << 53;

struct THeadlessRun {
  double frame = 1.0 / 60;              // seconds of real time between frames
  double duration = -1;                 // seconds of real time; below 0: the last event's time plus one second
  std::string meshPath = "robot3.3ds";  // the stock robot's hull mesh, unless robotPath is set
  std::string robotPath;                // a robot file; empty: the stock robot
  std::string scenePath;                // a scene description file; empty: the one compiled in
  bool longRun = false;                 // allow more than kMostFrames frames
  std::ostream* progress = nullptr;     // where a long run tells how far it is (a terminal), or nowhere
  double progressEvery = 1;             // seconds of wall time between progress lines, and before the first
  // Drives each frame from the robot's state, except where the frame's keys (held driving keys, or
  // a recording's frame) say otherwise; called once per frame, before it. Null: keys alone.
  TDriveController* controller = nullptr;
};

// How long a controller drives when neither a duration nor a script says, seconds of real time.
inline constexpr double kControllerRunSeconds = 10;

// The robot of a run: the robot file's, or the stock robot with the run's hull mesh. Throws what
// reading the robot file throws.
TRobotDescription RunRobot(const THeadlessRun& run);

// Runs the drive and writes the CSV (header first); returns its last row (empty without frames).
// A recording (a script with frame lines) runs in its own frames; --frame and --duration do not
// apply to it. Throws what building the world throws, and
// vorlix::Exception naming the values, before any work, for a frame the physics clock does not run
// in full (above kLongestFrame) and for more frames than the run may take or can count; and when
// the CSV cannot be written; and what the controller throws.
std::string RunHeadless(const THeadlessRun& run, const std::vector<TDriveEvent>& events, std::ostream& csv);
