/*
 * Runs the window's frames, taking each from a replay, a controller or the keyboard, in that order
 * of precedence apart from driving keys, which override the controller. Frame picks the commands,
 * advances the world, then records what was really driven. Resets go through Reset, so those of a
 * replay are recorded too.
 */
#include "world/DriveSession.h"

#include <iostream>

#include "world/RunRow.h"
#include "world/TestWorld.h"

TDriveSession::TDriveSession(TTestWorld& world) : FWorld(world) {}

TDriveSession::~TDriveSession() {
  try {
    // An exception leaving a destructor would end the program, so a failed close is printed
    // instead.
    FinishRecording();
  } catch (const std::exception& e) {
    std::cerr << "vorlix: " << e.what() << '\n';
  }
}

void TDriveSession::StartRecording(const std::string& path) {
  // The new recorder is made before the old one is let go: if its file can't be opened, the
  // session stays as it was.
  FRecorder = std::make_unique<TDriveRecorder>(path);
  FLastRow.clear();
}

void TDriveSession::FinishRecording() {
  if (Recording()) FRecorder->Close(FLastRow);
}

void TDriveSession::StartReplay(std::vector<TDriveEvent> events, std::string name) {
  FReplay = std::make_unique<TDriveReplay>(std::move(events));
  FReplayName = std::move(name);
  FReplayLastRow.clear();
}

void TDriveSession::SetController(std::unique_ptr<TDriveController> controller) { FController = std::move(controller); }

// The row of each recorded frame is kept, not made when the recording closes: a "Reset world"
// after the last frame would otherwise show in a row that no replay can reach.
void TDriveSession::Frame(double deltaTime, const TKeyDownTable& keyboard) {
  // Asked before Next moves the replay on, and used again at the end to keep the row of its last
  // frame.
  const bool replaying = Replaying();
  TReplayFrame frame;
  std::string controllerFailure;
  if (replaying) {
    frame = FReplay->Next();
    for (int i = 0; i < frame.resets; ++i) Reset();
  } else {
    frame.deltaTime = deltaTime;
    frame.keys = keyboard;
    if (FController && FWorld.RobotReady()) {
      try {
        // The controller is run even while a driving key is held, so it sees every such frame; its
        // commands are then dropped.
        const TMotorSpeeds commands = FController->Control(RobotState(FTime, FWorld));
        if (!AnyDrivingKey(keyboard)) frame.commands = commands;
      } catch (const std::exception& e) {
        // Kept and thrown at the end, so this frame still runs on the keyboard and is recorded.
        // With the controller gone, later frames do the same.
        controllerFailure = e.what();
        FController.reset();
      }
    }
  }
  if (frame.commands)
    FWorld.Progress(frame.deltaTime, *frame.commands);
  else
    FWorld.Progress(frame.deltaTime, frame.keys);
  FTime += frame.deltaTime;
  if (Recording()) {
    try {
      if (frame.commands)
        FRecorder->Frame(frame.deltaTime, *frame.commands);
      else
        FRecorder->Frame(frame.deltaTime, frame.keys);
    } catch (const std::exception&) {
      // What was recorded stays in the partial file; the drive goes on unrecorded.
      FRecorder.reset();
      throw;
    }
    if (FWorld.RobotReady()) FLastRow = RunCsvRow(FRecorder->Time(), FWorld);
  }
  // Uses the replay's own time, which starts at its first frame, and not the session's FTime.
  if (replaying && FReplay->Done() && FWorld.RobotReady()) FReplayLastRow = RunCsvRow(frame.time, FWorld);
  if (!controllerFailure.empty()) throw EControllerFailed(controllerFailure);
}

void TDriveSession::Reset() {
  FWorld.ResetWorld();
  if (Recording()) FRecorder->Reset();
}
