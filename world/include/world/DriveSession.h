#pragma once
// What the window does with each frame of its clock besides drawing it: drives the world from the
// keyboard or, while a replay plays, from the replay's frames; and records what it drove when
// asked to. Plain code, so that it is tested without a window.
#include <memory>
#include <string>
#include <vector>

#include "world/ControllerClock.h"
#include "world/DriveController.h"
#include "world/DriveRecorder.h"
#include "world/DriveReplay.h"
#include "world/KeyboardDrive.h"

class TTestWorld;

class TDriveSession {
 public:
  // world must outlive the session.
  explicit TDriveSession(TTestWorld& world);
  // Finishes an open recording; a failure is written on standard error (see FinishRecording).
  ~TDriveSession();
  TDriveSession(const TDriveSession&) = delete;
  TDriveSession& operator=(const TDriveSession&) = delete;

  // Records every frame and "Reset world" from now on into path, made in the world file worldPath
  // (empty: the built-in world). Throws what TDriveRecorder throws.
  void StartRecording(const std::string& path, const std::string& worldPath = {});
  // Writes the last frame's CSV row and puts the recording in place. Throws what
  // TDriveRecorder::Close throws; does nothing when no recording is open.
  void FinishRecording();

  // From the next frame on, plays events (a recording or a script of timed key lines, in frames
  // of 1/60 s) instead of the keyboard, until its last frame. name is what the status line shows.
  // Throws what CheckDrivenRobots throws for a drive line naming a robot the world has not.
  void StartReplay(std::vector<TDriveEvent> events, std::string name);

  // From the next frame on, controller drives the first robot while no replay plays and no driving
  // key drives it (a held key overrides it for as long as it is held). Null: the keyboard alone.
  void SetController(std::unique_ptr<TDriveController> controller) { SetController(0, std::move(controller)); }
  // The same for the robot of that index in the world.
  // A controller puts the world on the fixed clock: it is called at its own period of simulated
  // time, whatever the frames.
  void SetController(size_t robot, std::unique_ptr<TDriveController> controller);
  // The first robot's controller, or null (none was set, or it failed).
  const TDriveController* Controller() const { return Controller(0); }
  const TDriveController* Controller(size_t robot) const { return FControllers.Get(robot); }
  // The robot the keyboard drives from the next frame on (the first by default); the one it drove
  // before is braked unless a controller drives it.
  void SetDrivenRobot(size_t robot);
  size_t DrivenRobot() const { return FDriven; }

  // One tick of deltaTime seconds of real time with the keyboard's keys down: the replay's next
  // frame while one plays, else the controllers' commands and the keyboard's. When a controller
  // throws, it is dropped, its robot is braked (the robot the keys drive: the keyboard drives it
  // from the next frame), the frame goes on, and then EControllerFailed with the controller's
  // message is thrown.
  void Frame(double deltaTime, const TKeyDownTable& keyboard);
  // "Reset world".
  void Reset();

  bool Recording() const { return FRecorder && !FRecorder->Closed(); }
  const TDriveRecorder* Recorder() const { return FRecorder.get(); }
  bool Replaying() const { return FReplay && !FReplay->Done(); }
  // The replay started last, or null.
  const TDriveReplay* Replay() const { return FReplay.get(); }
  const std::string& ReplayName() const { return FReplayName; }
  // The CSV row of the replay's last frame, once it has played; what vorlix-sim run writes last.
  const std::string& ReplayLastRow() const { return FReplayLastRow; }

 private:
  // driven: the robot the frame's keys or commands drive.
  void RecordFrame(const TReplayFrame& frame, size_t driven);
  void RecordControl(std::int64_t step, size_t robot, const TMotorSpeeds& commands);

  TTestWorld& FWorld;
  TControllerClock FControllers;
  size_t FDriven = 0;
  bool FClockRecorded = false;                  // "clock fixed" is in the recording
  std::vector<TMotorSpeeds> FRecordedCommands;  // the other robots' commands as recorded last
  std::unique_ptr<TDriveRecorder> FRecorder;
  std::string FLastRow;  // of the last frame recorded
  std::unique_ptr<TDriveReplay> FReplay;
  std::string FReplayName;
  std::string FReplayLastRow;
};
