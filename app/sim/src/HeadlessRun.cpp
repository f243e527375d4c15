/*
 * Simulates the bench in fixed steps and writes a CSV row after each. The frame count is settled
 * and checked before any world is built; then each frame applies the script events that are due,
 * advances the world and reads the body poses back from the engine. Script time comes from the
 * frame number, while the wall clock only paces the progress line. Problems, failed writes
 * included, leave as exceptions.
 */
#include "HeadlessRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <glm/glm.hpp>

#include "base/Errors.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/PhysicsClock.h"
#include "world/SceneDescription.h"
#include "world/TestWorld.h"

namespace {

// The engine fills 16 consecutive floats, which glm holds as columns: 0 to 2 are the body's axes,
// 3 is its position.
glm::mat4 Pose(const NewtonBody* body) {
  glm::mat4 m;
  NewtonBodyGetMatrix(body, &m[0][0]);
  return m;
}

// Each value brings its own leading comma, so a finished row starts with one that RunHeadless cuts
// off.
void Append(std::string& row, double value) {
  char text[32];
  std::snprintf(text, sizeof text, ",%.5f", value);
  row += text;
}

void AppendPosition(std::string& row, const NewtonBody* body) {
  const glm::vec4 p = Pose(body)[3];
  for (int i = 0; i < 3; ++i) Append(row, p[i]);
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::int64_t CheckedFrameCount(const THeadlessRun& run, const std::vector<TDriveEvent>& events) {
  // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
  if (!(run.frame > 0 && run.frame <= kLongestFrame))
    throw vorlix::Exception("a frame of " + Number(run.frame) +
                            " s is not one the physics clock runs in full (above 0, at most " + Number(kLongestFrame) +
                            " s)");
  // With no duration given, a script whose last event is at 2 s runs for 3 s, or 180 frames of
  // 1/60 s; an empty script runs for 1 s.
  const double duration = run.duration >= 0 ? run.duration : (events.empty() ? 0 : events.back().time) + 1;
  const double frames = std::round(duration / run.frame);
  const std::string what = "a run of " + Number(duration) + " s in frames of " + Number(run.frame) + " s takes " +
                           Number(frames) + " frames";
  // Tested while still a double, because converting NaN or an out-of-range value to an integer is
  // undefined.
  if (!(frames <= double(kMostCountableFrames))) throw vorlix::Exception(what + ", more than can be counted");
  if (frames > double(kMostFrames) && !run.longRun)
    throw vorlix::Exception(what + ", more than " + std::to_string(kMostFrames) + " (--long-run allows more)");
  return std::int64_t(frames);
}

// Checked after every row, so that a full disk or a closed pipe stops the run at the next flush.
void CheckWritten(const std::ostream& csv) {
  if (!csv) throw vorlix::Exception(std::string("cannot write the output (") + std::strerror(errno) + ")");
}

// A line on a terminal, rewritten at most once per period of wall time, that a long run keeps up to
// date; nothing for a run shorter than the period.
class TProgress {
 public:
  TProgress(const THeadlessRun& run, std::int64_t frames)
      : FOut(run.progress), FEvery(std::chrono::duration<double>(run.progressEvery)), FFrames(frames) {}
  ~TProgress() {
    // Also runs when an exception unwinds RunHeadless, so the error message starts on a line of
    // its own.
    if (FShown) *FOut << '\n' << std::flush;
  }
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  void Update(std::int64_t frame) {
    if (!FOut) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < FNext) return;
    FNext = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(FEvery);
    *FOut << "\rvorlix-sim: frame " << frame << " of " << FFrames << " (" << 100 * frame / FFrames << "%)"
          << std::flush;
    FShown = true;
  }

 private:
  std::ostream* FOut;
  std::chrono::duration<double> FEvery;
  std::int64_t FFrames;
  std::chrono::steady_clock::time_point FNext =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(FEvery);
  bool FShown = false;
};

}  // namespace

void RunHeadless(const THeadlessRun& run, const std::vector<TDriveEvent>& events, std::ostream& csv) {
  const std::int64_t frames = CheckedFrameCount(run, events);
  const auto stored = run.scenePath.empty() ? LoadStoredScene() : LoadSceneDescription(run.scenePath);
  const TBenchObjects bench = BenchObjects(*stored);
  TTestWorld world;
  world.CreateWorldBodies(bench.ground, bench.pillar, bench.ball);
  world.CreateRobot(stored->Scene(), run.meshPath);
  TKVXFreeFormRobot& robot = *world.Robot();

  csv << "time,chassis_x,chassis_y,chassis_z,chassis_yaw,chassis_tilt,wheel0_x,wheel0_y,wheel0_z,"
         "wheel1_x,wheel1_y,wheel1_z,ball_x,ball_y,ball_z\n";
  TProgress progress(run, frames);
  TKeyDownTable keys{};
  size_t next = 0;
  for (std::int64_t frame = 1; frame <= frames; ++frame) {
    // Multiplying instead of adding up frame lengths keeps rounding errors from piling up over a
    // long run.
    const double now = double(frame) * run.frame;
    // Takes every event due by the end of this frame, so one at 1.5 s acts in frame 90 at 1/60 s.
    // The 1e-9 slack keeps rounding from delaying it by a frame.
    for (; next < events.size() && events[next].time <= now + 1e-9; ++next) {
      if (events[next].reset) {
        // A reset leaves the key table alone: keys held before it stay held.
        world.ResetWorld();
        continue;
      }
      // An event lists all the keys held from then on, so the earlier ones are dropped first.
      keys.fill(false);
      for (char c : events[next].keys) keys[size_t(c)] = true;
    }
    world.Progress(run.frame, keys);

    const glm::mat4 chassis = Pose(robot.ChassisBody());
    std::string row;
    Append(row, now);
    AppendPosition(row, robot.ChassisBody());
    // The heading of the chassis's x axis in the horizontal plane: a quarter turn about y points
    // it at -z, giving atan2(1, 0), or 90 degrees.
    Append(row, std::atan2(-chassis[0][2], chassis[0][0]) * 180 / M_PI);
    // The angle between the chassis's y axis and the world's. Without the clamp, rounding could
    // push the cosine past 1, where acos gives NaN.
    Append(row, std::acos(std::clamp(double(glm::normalize(glm::vec3(chassis[1])).y), -1.0, 1.0)) * 180 / M_PI);
    AppendPosition(row, robot.Wheels()[0].Body);
    AppendPosition(row, robot.Wheels()[1].Body);
    AppendPosition(row, world.BallBody());
    csv << row.substr(1) << '\n';
    CheckWritten(csv);
    progress.Update(frame);
  }
  csv.flush();
  CheckWritten(csv);
}
