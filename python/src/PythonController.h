#pragma once
// A controller written in Python: a file that defines control(state) -> (left, right), called once
// per frame with the robot's state as an object of named fields. Runs in whatever interpreter the
// process has: the vorlix package's, or one that a program embeds. Every call takes the GIL itself.
#include <string>

#include <pybind11/pybind11.h>

#include "world/DriveController.h"
#include "world/RobotState.h"

// How a Python exception raised by the controller leaves Control: as the Python exception itself
// (into Python code, which shows its own traceback), or as a vorlix::Exception whose message holds
// the traceback (into a program that embeds the interpreter).
enum class TPythonErrors { kPropagate, kDescribe };

class TPythonController : public TDriveController {
 public:
  // Runs the file at path as a module. Throws vorlix::Exception "PATH: cannot open (...)" for a
  // file that cannot be read and "PATH: defines no function control(state)"; what the file raises
  // when it runs, as errors says.
  explicit TPythonController(const std::string& path, TPythonErrors errors = TPythonErrors::kDescribe);
  ~TPythonController() override;
  TPythonController(const TPythonController&) = delete;
  TPythonController& operator=(const TPythonController&) = delete;

  // Throws what control raises (see TPythonErrors), and vorlix::Exception when it returns anything
  // but two finite numbers from -1 to 1.
  TMotorSpeeds Control(const TRobotState& state) override;
  const std::string& Name() const override { return FName; }

 private:
  [[noreturn]] void Fail(pybind11::error_already_set& error) const;

  std::string FPath;
  std::string FName;  // the file's name without its folder
  TPythonErrors FErrors;
  pybind11::object FControl;
};

// The state as Python sees it: a types.SimpleNamespace with the state's fields (time, chassis_x ...
// wheel1_z of its robot, each moving body's LOG_x, LOG_y, LOG_z), sim_time, chassis_velocity and chassis_omega
// (3-tuples), wheel0_angle, wheel1_angle, wheel0_speed, wheel1_speed and commands (the last frame's (left, right)).
// Needs the GIL.
pybind11::object StateObject(const TRobotState& state);

// A Python exception's message and traceback as Python prints them. Needs the GIL.
std::string DescribePythonError(pybind11::error_already_set& error);
