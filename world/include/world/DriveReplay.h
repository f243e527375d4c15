#pragma once
// The frames of a drive script, one per tick of whoever plays it (vorlix-sim or the window). A
// recording gives its own frames: each frame line's time and keys, with the "Reset world" presses
// between them. A script of timed key lines gives frames of a fixed length, the keys of each frame
// being those of the last line at or before its end.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "world/DriveScript.h"
#include "world/KeyboardDrive.h"

struct TReplayFrame {
  int resets = 0;        // "Reset world" presses before the frame
  double deltaTime = 0;  // seconds of real time
  double time = 0;       // seconds of real time at the frame's end: the time of its CSV row
  TKeyDownTable keys{};
  // A frame that a controller drove: its wheel commands, which the keys do not change.
  std::optional<TMotorSpeeds> commands;
  // The new commands of other robots before the frame, by name, in the recording's order.
  std::vector<std::pair<std::string, TMotorSpeeds>> robotCommands;
  // Commands that controllers gave within the frame, each from its step of the fixed clock on.
  struct TControl {
    std::int64_t step = 0;
    std::string robot;
    TMotorSpeeds commands{0, 0};
  };
  std::vector<TControl> controls;
};

class TDriveReplay {
 public:
  // frame and duration (seconds of real time) apply to a script of timed key lines only; a
  // duration below 0 means the last line's time plus one second.
  explicit TDriveReplay(std::vector<TDriveEvent> events, double frame = 1.0 / 60, double duration = -1);

  // True when the script has frame lines.
  bool Recorded() const { return FRecorded; }
  // True when the drive was recorded on the fixed clock, which its replay must run on too.
  bool FixedClock() const { return FFixedClock; }
  bool Done() const { return FDone >= FFrames; }
  // The next frame; the replay must not be done.
  TReplayFrame Next();

  size_t FrameCount() const { return FFrames; }
  size_t FramesDone() const { return FDone; }
  // Seconds of real time the whole replay covers, and those played so far.
  double Duration() const { return FDuration; }
  double Time() const { return FTime; }

 private:
  std::vector<TDriveEvent> FEvents;
  bool FRecorded = false;
  bool FFixedClock = false;
  double FFrame = 0;
  size_t FFrames = 0;
  double FDuration = 0;
  size_t FDone = 0;
  size_t FNext = 0;  // the first event not yet applied
  double FTime = 0;
  TKeyDownTable FKeys{};
};
