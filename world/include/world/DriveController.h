#pragma once
// Code that drives the robot in place of the keyboard: before each frame it reads the robot's state
// and gives the two wheel commands of the frame.
#include <string>

#include "base/Errors.h"
#include "robot/KVXDiffWheelRobot.h"
#include "world/RobotState.h"

class TDriveController {
 public:
  virtual ~TDriveController() = default;
  // The frame's wheel commands, each a finite fraction of the maximum wheel speed in [-1, 1].
  // Throws when the controller fails; the caller stops using it then.
  virtual TMotorSpeeds Control(const TRobotState& state) = 0;
  // What the status line and the messages call it.
  virtual const std::string& Name() const = 0;
};

// A controller failed and was stopped: its message (and, from Python, the traceback). The frame it
// failed in was driven by the keyboard.
class EControllerFailed : public vorlix::Exception {
 public:
  using vorlix::Exception::Exception;
};
