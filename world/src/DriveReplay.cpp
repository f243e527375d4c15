#include "world/DriveReplay.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "base/MessageFormat.h"

namespace {

// An event at a time within this of a frame's end belongs to that frame: a time written as 1.5 and
// a frame end of 90 x (1/60) must meet.
constexpr double kTimeTolerance = 1e-9;
constexpr char STooManyFrames[] = "a replay of {} s takes more frames than can be counted";
// Frame numbers and frame end times stay exact in a double up to here.
constexpr double kMostFrames = 9007199254740992.0;  // 2^53

void HoldKeys(TKeyDownTable& table, const std::string& keys) {
  table.fill(false);
  for (char c : keys) table[size_t(static_cast<unsigned char>(c))] = true;
}

}  // namespace

TDriveReplay::TDriveReplay(std::vector<TDriveEvent> events, double frame, double duration)
    : FEvents(std::move(events)), FFrame(frame) {
  FRecorded = std::any_of(FEvents.begin(), FEvents.end(), [](const TDriveEvent& e) { return e.frame; });
  FFixedClock = std::any_of(FEvents.begin(), FEvents.end(), [](const TDriveEvent& e) { return e.fixedClock; });
  if (FRecorded) {
    for (const TDriveEvent& e : FEvents) {
      if (!e.frame) continue;
      ++FFrames;
      FDuration += e.deltaTime;
    }
    return;
  }
  VX_ASSERT_MSG(frame > 0, "A replay's frames last more than 0 s");
  FDuration = duration >= 0 ? duration : (FEvents.empty() ? 0 : FEvents.back().time) + 1;
  const double frames = std::round(FDuration / frame);
  if (!(frames <= kMostFrames))
    throw vorlix::ELimitError(FormatMessage(STooManyFrames, std::to_string(FDuration)), std::uintmax_t(kMostFrames));
  FFrames = size_t(frames);
}

// The time of a frame of a recording is the sum of the frame times so far, added in the order in
// which the window added them, so that both arrive at the same double.
TReplayFrame TDriveReplay::Next() {
  VX_ASSERT_MSG(!Done(), "A replay that is done has no next frame");
  TReplayFrame out;
  ++FDone;
  if (FRecorded) {
    const auto takeControl = [&](const TDriveEvent& event) {
      out.controls.push_back({event.step, event.robot, MakeMotorSpeeds(event.left, event.right)});
    };
    for (; !FEvents[FNext].frame; ++FNext) {
      const TDriveEvent& event = FEvents[FNext];
      if (event.fixedClock) continue;
      if (event.control)
        takeControl(event);
      else if (event.robot.empty())
        ++out.resets;
      else
        out.robotCommands.emplace_back(event.robot, MakeMotorSpeeds(event.left, event.right));
    }
    const TDriveEvent& frame = FEvents[FNext++];
    // A frame's controlled instants are written after it, as they happened while it ran.
    for (; FNext < FEvents.size() && FEvents[FNext].control; ++FNext) takeControl(FEvents[FNext]);
    HoldKeys(FKeys, frame.keys);
    if (frame.commanded) out.commands = MakeMotorSpeeds(frame.left, frame.right);
    out.deltaTime = frame.deltaTime;
    FTime += frame.deltaTime;
  } else {
    const double now = double(FDone) * FFrame;
    for (; FNext < FEvents.size() && FEvents[FNext].time <= now + kTimeTolerance; ++FNext) {
      if (FEvents[FNext].reset)
        ++out.resets;
      else
        HoldKeys(FKeys, FEvents[FNext].keys);
    }
    out.deltaTime = FFrame;
    FTime = now;
  }
  out.time = FTime;
  out.keys = FKeys;
  return out;
}
