#include "world/DriveSession.h"

#include <algorithm>
#include <iostream>

#include "world/RobotState.h"
#include "world/StateTable.h"
#include "world/TestWorld.h"

TDriveSession::TDriveSession(TTestWorld& world)
    : FWorld(world), FControllers(world, TControllerClock::TFailures::kDrop) {
  FControllers.onCommands = [this](std::int64_t step, size_t robot, const TMotorSpeeds& commands) {
    RecordControl(step, robot, commands);
  };
}

TDriveSession::~TDriveSession() {
  try {
    // An exception leaving a destructor would end the program, so a failed close is printed
    // instead.
    FinishRecording();
  } catch (const std::exception& e) {
    std::cerr << "vorlix: " << e.what() << '\n';
  }
}

void TDriveSession::StartRecording(const std::string& path, const std::string& worldPath) {
  FRecorder = std::make_unique<TDriveRecorder>(path);
  FRecorder->World(worldPath);
  FClockRecorded = false;
  FLastRow.clear();
  // A replay starts with every robot braked; what the others hold now is said before the first frame.
  FRecordedCommands.assign(FWorld.Robots().size(), TMotorSpeeds{0, 0});
}

void TDriveSession::FinishRecording() {
  if (Recording()) FRecorder->Close(FLastRow);
}

void TDriveSession::StartReplay(std::vector<TDriveEvent> events, std::string name) {
  std::vector<std::string> robots;
  for (const TWorldRobot& robot : FWorld.Robots()) robots.push_back(robot.name);
  CheckDrivenRobots(events, robots);
  FReplay = std::make_unique<TDriveReplay>(std::move(events));
  if (FReplay->FixedClock()) FWorld.UseFixedClock();
  FReplayName = std::move(name);
  FReplayLastRow.clear();
}

void TDriveSession::SetController(size_t robot, std::unique_ptr<TDriveController> controller) {
  FControllers.Set(robot, std::move(controller));
}

void TDriveSession::SetDrivenRobot(size_t robot) {
  if (robot == FDriven || robot >= FWorld.Robots().size()) return;
  if (!Controller(FDriven)) FWorld.SetCommands(FDriven, {0, 0});
  FDriven = robot;
}

// A controller's commands are written as they take effect, after the line of the frame they fall
// in; a robot after the first then holds them, which its "drive" lines need not say again.
void TDriveSession::RecordControl(std::int64_t step, size_t robot, const TMotorSpeeds& commands) {
  if (!Recording()) return;
  FRecorder->Control(step, FWorld.Robots()[robot].name, commands);
  if (robot < FRecordedCommands.size()) FRecordedCommands[robot] = commands;
}

// The first robot's frame is recorded as keys or as its commands; the others' commands as they change,
// before the frame they drive. A robot the keyboard drives gets the frame's commands only as the
// frame is run, after it is recorded.
void TDriveSession::RecordFrame(const TReplayFrame& frame, size_t driven) {
  const auto& robots = FWorld.Robots();
  FRecordedCommands.resize(robots.size(), TMotorSpeeds{0, 0});
  if (FWorld.FixedClock() && !FClockRecorded) {
    FRecorder->FixedClock();
    FClockRecorded = true;
  }
  for (size_t robot = 1; robot < robots.size(); ++robot) {
    const TMotorSpeeds held =
        robot == driven ? *frame.commands : TMotorSpeeds{robots[robot].leftSpeed, robots[robot].rightSpeed};
    if (held == FRecordedCommands[robot]) continue;
    FRecorder->RobotCommands(robots[robot].name, held);
    FRecordedCommands[robot] = held;
  }
  if (driven != 0)
    FRecorder->Frame(frame.deltaTime, TMotorSpeeds{robots[0].leftSpeed, robots[0].rightSpeed});
  else if (frame.commands)
    FRecorder->Frame(frame.deltaTime, *frame.commands);
  else
    FRecorder->Frame(frame.deltaTime, frame.keys);
}

// The row of each recorded frame is kept, not made when the recording closes: a "Reset world"
// after the last frame would otherwise show in a row that no replay can reach.
void TDriveSession::Frame(double deltaTime, const TKeyDownTable& keyboard) {
  const bool replaying = Replaying();
  TReplayFrame frame;
  if (replaying) {
    frame = FReplay->Next();
    for (int i = 0; i < frame.resets; ++i) Reset();
    for (const auto& [name, held] : frame.robotCommands) FWorld.SetCommands(size_t(FWorld.RobotIndex(name)), held);
    FControllers.Schedule(frame.controls);
  } else {
    frame.deltaTime = deltaTime;
    frame.keys = keyboard;
  }
  const size_t driven = replaying ? 0 : FDriven;
  const bool keysDrive = frame.commands || AnyDrivingKey(frame.keys);
  // A robot its controller drives holds the controller's commands through a frame without keys.
  if (!replaying && !keysDrive && Controller(driven))
    frame.commands = TMotorSpeeds{FWorld.Robots()[driven].leftSpeed, FWorld.Robots()[driven].rightSpeed};
  if (!frame.commands && driven != 0) frame.commands = DriveCommands(frame.keys, frame.deltaTime);
  FControllers.BeginFrame(driven, keysDrive, !replaying);
  if (Recording()) {
    try {
      RecordFrame(frame, driven);
    } catch (const std::exception&) {
      // What was recorded stays in the partial file; the drive goes on unrecorded.
      FRecorder.reset();
      throw;
    }
  }
  if (frame.commands)
    FWorld.Progress(frame.deltaTime, *frame.commands, driven);
  else
    FWorld.Progress(frame.deltaTime, frame.keys, driven);
  const bool allReady = !FWorld.Robots().empty() && std::all_of(FWorld.Robots().begin(), FWorld.Robots().end(),
                                                                [](const TWorldRobot& r) { return r.Ready(); });
  if (Recording() && allReady) FLastRow = TStateTable(FWorld).CsvRow(FRecorder->Time());
  if (replaying && FReplay->Done() && allReady) FReplayLastRow = TStateTable(FWorld).CsvRow(frame.time);
  const std::string controllerFailure = FControllers.TakeFailure();
  if (!controllerFailure.empty()) throw EControllerFailed(controllerFailure);
}

void TDriveSession::Reset() {
  FWorld.ResetWorld();
  if (Recording()) FRecorder->Reset();
}
