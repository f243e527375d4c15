#include "world/DriveSession.h"

#include <iostream>

#include "world/RunRow.h"
#include "world/TestWorld.h"

TDriveSession::TDriveSession(TTestWorld& world) : FWorld(world) {}

TDriveSession::~TDriveSession() {
  try {
    FinishRecording();
  } catch (const std::exception& e) {
    std::cerr << "vorlix: " << e.what() << '\n';
  }
}

void TDriveSession::StartRecording(const std::string& path) {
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

// The row of each recorded frame is kept, not made when the recording closes: a "Reset world"
// after the last frame would otherwise show in a row that no replay can reach.
void TDriveSession::Frame(double deltaTime, const TKeyDownTable& keyboard) {
  const bool replaying = Replaying();
  TReplayFrame frame;
  if (replaying) {
    frame = FReplay->Next();
    for (int i = 0; i < frame.resets; ++i) Reset();
  } else {
    frame.deltaTime = deltaTime;
    frame.keys = keyboard;
  }
  FWorld.Progress(frame.deltaTime, frame.keys);
  if (Recording()) {
    try {
      FRecorder->Frame(frame.deltaTime, frame.keys);
    } catch (const std::exception&) {
      // What was recorded stays in the partial file; the drive goes on unrecorded.
      FRecorder.reset();
      throw;
    }
    if (FWorld.RobotReady()) FLastRow = RunCsvRow(FRecorder->Time(), FWorld);
  }
  if (replaying && FReplay->Done() && FWorld.RobotReady()) FReplayLastRow = RunCsvRow(frame.time, FWorld);
}

void TDriveSession::Reset() {
  FWorld.ResetWorld();
  if (Recording()) FRecorder->Reset();
}
