/*
 * Runs a drive without a window and writes one CSV row per frame. RunHeadless settles the number
 * of frames first, builds the bench, then for each frame takes the replay's next one, applies its
 * resets, chooses the wheel commands and advances the world. The frame count worked out here has
 * to agree with the replay's own, since asking a finished replay for another frame is an error.
 */
#include "world/HeadlessRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "world/Bench.h"
#include "world/DriveController.h"
#include "world/DriveReplay.h"
#include "world/PhysicsClock.h"
#include "world/RobotDescription.h"
#include "world/RobotState.h"
#include "world/RunRow.h"
#include "world/TestWorld.h"

namespace {

constexpr char SFrameTooLong[] = "a frame of {} s is not one the physics clock runs in full (above 0, at most {} s)";
constexpr char SRunFrames[] = "a run of {} s in frames of {} s takes {} frames";
constexpr char SUncountable[] = "{}, more than can be counted";
constexpr char SMoreThanMostFrames[] = "{}, more than {} (--long-run allows more)";
constexpr char SCannotWriteOutput[] = "cannot write the output ({})";

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::int64_t CheckedFrameCount(const THeadlessRun& run, const std::vector<TDriveEvent>& events) {
  // Written as a negated test so that a NaN, which fails both comparisons, is refused too.
  if (!(run.frame > 0 && run.frame <= kLongestFrame))
    throw vorlix::Exception(FormatMessage(SFrameTooLong, Number(run.frame), Number(kLongestFrame)));
  // A negative duration means none was given, and the run then ends 1 s after the last event. With
  // the last event at 2 s and frames of 0.02 s that is 3 s, or 150 frames. TDriveReplay uses the
  // same formula and rounding, so change both together.
  const double duration = run.duration >= 0 ? run.duration : (events.empty() ? 0 : events.back().time) + 1;
  const double frames = std::round(duration / run.frame);
  const std::string what = FormatMessage(SRunFrames, Number(duration), Number(run.frame), Number(frames));
  // Comes before the conversion to an integer, which is undefined for a value out of range; the
  // negation also catches infinity and NaN.
  if (!(frames <= double(kMostCountableFrames)))
    throw vorlix::ELimitError(FormatMessage(SUncountable, what), std::uintmax_t(kMostCountableFrames));
  if (frames > double(kMostFrames) && !run.longRun)
    throw vorlix::ELimitError(FormatMessage(SMoreThanMostFrames, what, kMostFrames), std::uintmax_t(kMostFrames));
  return std::int64_t(frames);
}

// Checked after every row, so that a full disk or a closed pipe stops the run at the next flush.
void CheckWritten(const std::ostream& csv) {
  if (!csv) throw vorlix::Exception(FormatMessage(SCannotWriteOutput, std::strerror(errno)));
}

// A line on a terminal, rewritten at most once per period of wall time, that a long run keeps up to
// date; nothing for a run shorter than the period.
class TProgress {
 public:
  TProgress(const THeadlessRun& run, std::int64_t frames)
      : FOut(run.progress), FEvery(std::chrono::duration<double>(run.progressEvery)), FFrames(frames) {}
  ~TProgress() {
    // Ends the rewritten line, so that whatever is printed next starts on a line of its own.
    if (FShown) *FOut << '\n' << std::flush;
  }
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  void Update(std::int64_t frame) {
    if (!FOut) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < FNext) return;
    // The next period counts from now, so a slow frame is not followed by a burst of overdue
    // updates.
    FNext = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(FEvery);
    *FOut << "\rvorlix-sim: frame " << frame << " of " << FFrames << " (" << 100 * frame / FFrames << "%)"
          << std::flush;
    FShown = true;
  }

 private:
  std::ostream* FOut;
  std::chrono::duration<double> FEvery;
  std::int64_t FFrames;
  // Has to stay declared after FEvery: members are initialised in the order of declaration, and
  // this one reads it.
  std::chrono::steady_clock::time_point FNext =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(FEvery);
  bool FShown = false;
};

}  // namespace

TRobotDescription RunRobot(const THeadlessRun& run) {
  // A robot file names its own hull, so meshPath counts for the stock robot alone.
  return run.robotPath.empty() ? StockRobotDescription(run.meshPath) : LoadRobotDescription(run.robotPath);
}

std::string RunHeadless(const THeadlessRun& run, const std::vector<TDriveEvent>& events, std::ostream& csv) {
  // A recording's frames are its own, each as long as the window's was.
  const auto frameLines = std::count_if(events.begin(), events.end(), [](const TDriveEvent& e) { return e.frame; });
  // The limits on frame length and count apply to timed scripts; a recording brings its frames
  // with it and skips them.
  const std::int64_t frames = frameLines > 0 ? std::int64_t(frameLines) : CheckedFrameCount(run, events);
  TDriveReplay replay(events, run.frame, run.duration);
  // Built before the header is written, so a scene or robot that fails to load leaves the output
  // empty.
  const TBench bench(run.scenePath, RunRobot(run));
  TTestWorld& world = *bench.world;

  csv << RunCsvHeader() << '\n';
  TProgress progress(run, frames);
  std::string row;
  // The controller sees the state that the last row shows, before the new frame is run; for the
  // first frame that is time 0.
  double time = 0;  // of the last row
  for (std::int64_t frame = 1; frame <= frames; ++frame) {
    const TReplayFrame next = replay.Next();
    for (int i = 0; i < next.resets; ++i) world.ResetWorld();
    std::optional<TMotorSpeeds> commands = next.commands;
    if (run.controller) {
      // Called on each frame, even when its answer is not used. Commands stored in the recording
      // come first, then held driving keys, then the controller.
      const TMotorSpeeds controlled = run.controller->Control(RobotState(time, world));
      if (!commands && !AnyDrivingKey(next.keys)) commands = controlled;
    }
    if (commands)
      world.Progress(next.deltaTime, *commands);
    else
      world.Progress(next.deltaTime, next.keys);
    time = next.time;
    row = RunCsvRow(next.time, world);
    csv << row << '\n';
    CheckWritten(csv);
    progress.Update(frame);
  }
  // Rows may still be in the stream's buffer, so a write error can first show here.
  csv.flush();
  CheckWritten(csv);
  // The last row written, without its line end; empty when the run has no frames, as with a
  // duration of 0.
  return row;
}
