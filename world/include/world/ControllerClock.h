#pragma once
// The controllers of a world's robots on its fixed clock: each is called at its own period of
// simulated time, at the instant its robot's sensors due then have sampled, whatever the frames;
// and a recording's controlled instants are given back at theirs. The window's session and the
// headless run both drive controllers through it, so that a controller gives the same run in both.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "world/DriveController.h"
#include "world/DriveReplay.h"
#include "world/KeyboardDrive.h"

class TTestWorld;
class TStateTable;

class TControllerClock {
 public:
  // What a controller that throws does: ends the frame with its exception (vorlix-sim, Python),
  // or is dropped, its robot braked, and its message kept for TakeFailure (the window).
  enum class TFailures { kThrow, kDrop };

  // Hooks itself into world's instants; world must outlive it.
  TControllerClock(TTestWorld& world, TFailures failures);
  ~TControllerClock();
  TControllerClock(const TControllerClock&) = delete;
  TControllerClock& operator=(const TControllerClock&) = delete;

  // From the next instant on, controller drives robot (null: none). Puts the world on the fixed clock.
  void Set(size_t robot, std::unique_ptr<TDriveController> controller);
  const TDriveController* Get(size_t robot) const;
  bool Any() const;
  // Seconds of simulated time between robot's controller's calls.
  double Period(size_t robot) const;

  // The frame about to run: while keysDrive, robot driven's controller is called but gives way
  // (held driving keys, or a recording's commands); without controllersDrive none is called (a
  // replay plays in the window).
  void BeginFrame(size_t driven, bool keysDrive, bool controllersDrive = true);
  // A recording's commands, each given to its robot at its step.
  void Schedule(const std::vector<TReplayFrame::TControl>& controls);
  // Called whenever a controller's commands take effect (not while keys override them): the
  // recorder's hook.
  std::function<void(std::int64_t step, size_t robot, const TMotorSpeeds& commands)> onCommands;
  // The message of the controller that failed since the last call, or ""; with kDrop.
  std::string TakeFailure();

 private:
  void AtInstant(std::int64_t step);

  TTestWorld& FWorld;
  TFailures FFailures;
  std::vector<std::unique_ptr<TDriveController>> FControllers;  // by robot; null: none
  std::unique_ptr<TStateTable> FTable;                          // made at the first call
  std::vector<TReplayFrame::TControl> FScheduled;               // in order of step
  size_t FNextScheduled = 0;
  size_t FDriven = 0;
  bool FKeysDrive = false;
  bool FControllersDrive = true;
  std::string FFailure;
};
