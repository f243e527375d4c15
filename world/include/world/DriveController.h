#pragma once
// Code that drives the robot in place of the keyboard: before each frame it reads the robot's state
// and gives the two wheel commands of the frame.
#include <string>

#include "base/Errors.h"
#include "robot/KVXDiffWheelRobot.h"
#include "world/RobotState.h"

// How often a controller is called when neither it nor its robot's file says: 20 times a second of
// simulated time.
inline constexpr double kDefaultControllerPeriod = 0.05;

class TDriveController {
 public:
  virtual ~TDriveController() = default;
  // The frame's wheel commands, each a finite fraction of the maximum wheel speed in [-1, 1].
  // Throws when the controller fails; the caller stops using it then.
  virtual TMotorSpeeds Control(const TRobotState& state) = 0;
  // What the status line and the messages call it.
  virtual const std::string& Name() const = 0;
  // Seconds of simulated time between its calls, as it asks; 0: it does not say (its robot's
  // file, else kDefaultControllerPeriod, decides).
  virtual double Period() const { return 0; }
};

// A controller failed and was stopped: its message (and, from Python, the traceback). The frame it
// failed in was driven by the keyboard.
class EControllerFailed : public vorlix::Exception {
 public:
  using vorlix::Exception::Exception;
};
