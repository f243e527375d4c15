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
#include "world/ControllerClock.h"
#include "world/DriveController.h"
#include "world/DriveReplay.h"
#include "world/PhysicsClock.h"
#include "world/SensorLog.h"
#include "world/StateTable.h"
#include "world/TestWorld.h"

namespace {

constexpr char SFrameTooLong[] = "a frame of {} s is not one the physics clock runs in full (above 0, at most {} s)";
constexpr char SRunFrames[] = "a run of {} s in frames of {} s takes {} frames";
constexpr char SUncountable[] = "{}, more than can be counted";
constexpr char SMoreThanMostFrames[] = "{}, more than {} (--long-run allows more)";
constexpr char SCannotWriteOutput[] = "cannot write the output ({})";
constexpr char SNotForRecording[] = "{} does not apply to a recording: its frames are its own";
constexpr char SNoControllers[] = "{}: this build has no Python controllers (it was built without Python)";

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// duration: seconds of real time, the run's own or the default.
std::int64_t CheckedFrameCount(const THeadlessRun& run, double duration) {
  const double frame = run.frame.value_or(kDefaultFrame);
  if (!(frame > 0 && frame <= kLongestFrame))
    throw vorlix::Exception(FormatMessage(SFrameTooLong, Number(frame), Number(kLongestFrame)));
  const double frames = std::round(duration / frame);
  const std::string what = FormatMessage(SRunFrames, Number(duration), Number(frame), Number(frames));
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

// A controller the caller owns, used for as long as the run.
class TBorrowedController : public TDriveController {
 public:
  explicit TBorrowedController(TDriveController& controller) : FController(controller) {}
  TMotorSpeeds Control(const TRobotState& state) override { return FController.Control(state); }
  const std::string& Name() const override { return FController.Name(); }

 private:
  TDriveController& FController;
};

// The controller each robot is driven by (null: none). A recording holds what the world file's
// controllers gave as it was made, so they do not drive its replay; the run's own still may.
std::vector<std::unique_ptr<TDriveController>> LoadControllers(const THeadlessRun& run, const TWorldModel& model,
                                                               bool recording) {
  std::vector<std::unique_ptr<TDriveController>> controllers;
  for (size_t i = 0; i < model.robots.size(); ++i) {
    if (recording && !(i == 0 && (run.controller || !run.controllerPath.empty()))) {
      controllers.emplace_back();
      continue;
    }
    if (i == 0 && run.controller) {
      controllers.push_back(std::make_unique<TBorrowedController>(*run.controller));
      continue;
    }
    const std::string& path =
        i == 0 && !run.controllerPath.empty() ? run.controllerPath : model.robots[i].controllerPath;
    if (path.empty()) {
      controllers.emplace_back();
    } else {
      if (!run.loadController) throw vorlix::Exception(FormatMessage(SNoControllers, path));
      controllers.push_back(run.loadController(path));
    }
  }
  return controllers;
}

// The run in the world that loadWorld reads, called once the request's own checks have passed.
std::string Run(const THeadlessRun& run, const std::function<TWorldModel()>& loadWorld,
                const std::vector<TDriveEvent>& events, std::ostream& csv) {
  // A recording's frames are its own, each as long as the window's was.
  const auto frameLines = std::count_if(events.begin(), events.end(), [](const TDriveEvent& e) { return e.frame; });
  if (frameLines > 0 && run.frame) throw ERunRequest(FormatMessage(SNotForRecording, run.frameName));
  if (frameLines > 0 && run.duration) throw ERunRequest(FormatMessage(SNotForRecording, run.durationName));
  if (run.duration && !(*run.duration >= 0 && std::isfinite(*run.duration)))
    throw vorlix::Exception("a duration of " + Number(*run.duration) + " s: times are finite and not negative");
  // What can be checked before the world is read is checked first: the frames asked for. Only
  // controllers alone leave the duration to the world (its controllers drive for a while of their own).
  const bool durationKnown = run.duration || !events.empty() || frameLines > 0;
  const auto durationOf = [&](bool controlled) {
    return run.duration                   ? *run.duration
           : events.empty() && controlled ? kControllerRunSeconds
                                          : (events.empty() ? 0 : events.back().time) + 1;
  };
  std::int64_t frames = frameLines > 0 ? std::int64_t(frameLines) : CheckedFrameCount(run, durationOf(false));
  TBench bench(loadWorld(), run.cameras);
  TTestWorld& world = *bench.world;
  std::vector<std::string> robotNames;
  for (const TWorldRobot& robot : world.Robots()) robotNames.push_back(robot.name);
  CheckDrivenRobots(events, robotNames);
  std::vector<std::unique_ptr<TDriveController>> controllers = LoadControllers(run, bench.model, frameLines > 0);
  const bool controlled = std::any_of(controllers.begin(), controllers.end(), [](auto& c) { return c != nullptr; });
  const double duration = durationOf(controlled);
  if (!durationKnown) frames = CheckedFrameCount(run, duration);
  TDriveReplay replay(events, run.frame.value_or(kDefaultFrame), duration);
  if (replay.FixedClock()) world.UseFixedClock();
  TControllerClock clock(world, TControllerClock::TFailures::kThrow);
  for (size_t robot = 0; robot < controllers.size(); ++robot)
    if (controllers[robot]) clock.Set(robot, std::move(controllers[robot]));
  std::optional<TSensorLog> sensorLog;
  if (run.sensors) sensorLog.emplace(world, *run.sensors);

  const TStateTable table(world);
  csv << table.CsvHeader() << '\n';
  TProgress progress(run, frames);
  std::string row;
  for (std::int64_t frame = 1; frame <= frames; ++frame) {
    if (run.beforeFrame) run.beforeFrame();
    const TReplayFrame next = replay.Next();
    for (int i = 0; i < next.resets; ++i) world.ResetWorld();
    for (const auto& [name, held] : next.robotCommands) world.SetCommands(size_t(world.RobotIndex(name)), held);
    clock.Schedule(next.controls);
    const bool keysDrive = next.commands || AnyDrivingKey(next.keys);
    clock.BeginFrame(0, keysDrive);
    if (next.commands)
      world.Progress(next.deltaTime, *next.commands);
    else if (!keysDrive && clock.Get(0))  // the controller's commands hold through the frame
      world.Progress(next.deltaTime, TMotorSpeeds{world.LeftSpeed(), world.RightSpeed()});
    else
      world.Progress(next.deltaTime, next.keys);
    row = table.CsvRow(next.time);
    csv << row << '\n';
    CheckWritten(csv);
    if (sensorLog) sensorLog->Check();
    if (run.afterFrame) run.afterFrame(world, bench.model, next.time, frame == frames);
    progress.Update(frame);
  }
  csv.flush();
  CheckWritten(csv);
  return row;
}

}  // namespace

std::string RunHeadless(const THeadlessRun& run, const std::vector<TDriveEvent>& events, std::ostream& csv) {
  return Run(
      run, [&] { return LoadRequestedWorld(run.world); }, events, csv);
}

std::string RunHeadless(const THeadlessRun& run, TWorldModel world, const std::vector<TDriveEvent>& events,
                        std::ostream& csv) {
  return Run(
      run, [&] { return std::move(world); }, events, csv);
}

TWorldRequest RecordedWorld(TWorldRequest request, const TDriveScript& drive) {
  if (request.worldPath.empty() && request.scenePath.empty()) request.worldPath = drive.world;
  return request;
}

std::string RunHeadless(const THeadlessRun& run, const TDriveScript& drive, std::ostream& csv) {
  THeadlessRun inRecordedWorld = run;
  inRecordedWorld.world = RecordedWorld(run.world, drive);
  return RunHeadless(inRecordedWorld, drive.events, csv);
}
