#pragma once
// The bench's world, robots, clock and driving without a window: frames of a fixed length, keys and
// "Reset world" from a drive script, controllers, one CSV row per frame. The run request is checked
// here, once, for every front end (vorlix-sim, the Python package).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "world/Bench.h"
#include "world/DriveScript.h"

class TDriveController;

// The most frames a run takes unless it asks for more: 4.6 hours of the window's 60 frames a
// second, about five minutes of work and 150 MB of CSV.
inline constexpr std::int64_t kMostFrames = 1000000;
// No run counts beyond this: frame numbers and the times of the rows stay exact in a double.
inline constexpr std::int64_t kMostCountableFrames = std::int64_t(1) << 53;
// How long controllers drive when neither a duration nor a script says, seconds of real time.
inline constexpr double kControllerRunSeconds = 10;
inline constexpr double kDefaultFrame = 1.0 / 60;

// Makes the controller of a file (a Python file); throws what loading it throws.
using TControllerLoader = std::function<std::unique_ptr<TDriveController>(const std::string& path)>;

struct THeadlessRun {
  std::optional<double> frame;     // seconds of real time between frames; none: 1/60 (not for a recording)
  std::optional<double> duration;  // seconds of real time; none: the last event's time plus one second
  TWorldRequest world;
  std::string controllerPath;              // the first robot's controller, instead of the world file's
  TDriveController* controller = nullptr;  // the first robot's, instead of any file's; the caller owns it
  TControllerLoader loadController;        // null: a run that needs a controller fails, saying so
  bool longRun = false;                    // allow more than kMostFrames frames
  std::ostream* progress = nullptr;        // where a long run tells how far it is (a terminal), or nowhere
  double progressEvery = 1;                // seconds of wall time between progress lines, and before the first
  // Called before each frame, null: never. What it throws ends the run there, as a controller's
  // exception does: the Python package raises Ctrl-C's KeyboardInterrupt from it, since the run
  // holds no GIL and Python's own handler cannot run until it returns.
  std::function<void()> beforeFrame;
  // Called after each frame's row is written, with the world as that row shows it, the row's time
  // (seconds of real time) and whether it is the run's last frame; null: never. What it throws ends
  // the run there. vorlix-sim takes its picture of the world from here.
  std::function<void(const TTestWorld& world, const TWorldModel& model, double time, bool last)> afterFrame;
  // Makes what draws the robots' cameras, called only for a world with one (null: cameras read
  // empty pictures).
  TCameraSamplerFactory cameras;
  // Where every sensor reading goes as it is taken (a CSV, see SensorLog.h), or nowhere.
  std::ostream* sensors = nullptr;
  // What the front end calls frame and duration, for its messages.
  std::string frameName = "--frame";
  std::string durationName = "--duration";
};

// A run that is asked for something it cannot do: a frame or a duration for a recording, whose
// frames are its own. Front ends report it as a wrong use (vorlix-sim's status 2).
class ERunRequest : public vorlix::Exception {
 public:
  using vorlix::Exception::Exception;
};

// Runs the drive and writes the CSV (header first); returns its last row (empty without frames).
// Each robot with a controller (the run's for the first, the world file's for the others) is
// driven by it before each frame, except the first robot where the frame's keys (held driving
// keys, or a recording's frame) say otherwise. Throws, before any work, ERunRequest as above and
// vorlix::Exception naming the values for a frame the physics clock does not run in full (above
// kLongestFrame) and for more frames than the run may take or can count; what reading and building
// the world and loading the controllers throw; and, while running, when the CSV cannot be written
// and what a controller throws.
std::string RunHeadless(const THeadlessRun& run, const std::vector<TDriveEvent>& events, std::ostream& csv);
// The same in a world its caller has read already (a world file given as a pipe is read once);
// run.world is not read then.
std::string RunHeadless(const THeadlessRun& run, TWorldModel world, const std::vector<TDriveEvent>& events,
                        std::ostream& csv);
// The world a drive runs in: the one request names, else the one a recording names.
TWorldRequest RecordedWorld(TWorldRequest request, const TDriveScript& drive);
// The same for a drive script; a recording runs in the world it names unless the run names one.
std::string RunHeadless(const THeadlessRun& run, const TDriveScript& drive, std::ostream& csv);
