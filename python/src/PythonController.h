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
// the traceback (into a program that embeds the interpreter, where no Python exception may outlive
// the call: the interpreter may be gone before it is).
enum class TPythonErrors { kPropagate, kDescribe };

class TPythonController : public TDriveController {
 public:
  // Reads the file at path once (at most 1 MiB; a pipe is read as a stream) and runs its text as a
  // module named __controller__, with the path as the name its tracebacks show. Throws what
  // ReadBoundedFile throws for a file that cannot be read, vorlix::Exception "PATH: defines no
  // function control(state)"; what the file raises when it runs, as errors says. When a sweep hands
  // this thread params (vorlix._controller_params), calls the file's configure(params) with a copy
  // of them before any control call; params that are not empty and a file without configure throw
  // vorlix::Exception naming the params, as does what configure raises (as errors says).
  explicit TPythonController(const std::string& path, TPythonErrors errors = TPythonErrors::kDescribe);
  ~TPythonController() override;
  TPythonController(const TPythonController&) = delete;
  TPythonController& operator=(const TPythonController&) = delete;

  // Throws what control raises (see TPythonErrors), and vorlix::Exception "the controller NAME
  // returned VALUE ...: WHY" when it returns anything but two numbers from -1 to 1, whatever the
  // result does when it is read.
  TMotorSpeeds Control(const TRobotState& state) override;
  const std::string& Name() const override { return FName; }
  // The file's PERIOD (seconds of simulated time between calls), or 0 when it has none.
  double Period() const override { return FPeriod; }

 private:
  [[noreturn]] void Fail(pybind11::error_already_set& error) const;
  void Drop();  // lets the Python objects go; needs the GIL
  // Fills commands from what control returned; returns what is wrong with it, or "". Needs the GIL.
  static std::string Commands(const pybind11::object& result, double commands[2]);

  std::string FPath;
  std::string FName;  // the file's name without its folder
  TPythonErrors FErrors;
  double FPeriod = 0;
  pybind11::object FModule;     // the file's module, which its functions' globals belong to
  pybind11::object FControl;    // its control
  pybind11::object FNamespace;  // types.SimpleNamespace as it was before the file ran
};

// The state as Python sees it: a types.SimpleNamespace (or the type given) with the state's fields
// (time, chassis_x ... wheel1_z of its robot, each moving body's LOG_x, LOG_y, LOG_z), sim_time,
// chassis_velocity and chassis_omega (3-tuples), wheel0_angle, wheel1_angle, wheel0_speed,
// wheel1_speed and commands (the last frame's (left, right)). Needs the GIL.
// sensors (a dict from each sensor's name to its latest reading: a float for a range finder, a
// numpy array of the beams' ranges for a lidar, 0 or 1 for a bumper, an object of gyro, accel
// (numpy arrays of 3) and heading for an IMU, [left, right] ticks for encoders) and sensor_times
// (a dict from each name to the simulated time of that reading). Needs the GIL.
pybind11::object StateObject(const TRobotState& state, pybind11::handle type = pybind11::handle());
// The readings alone, as StateObject's sensors and sensor_times. Needs the GIL.
pybind11::dict SensorValues(const TRobotState& state);
pybind11::dict SensorTimes(const TRobotState& state);

// A Python exception's message and traceback as Python prints them, or its last line, or its
// type's name, whichever can be made (the exception's own code may raise). Needs the GIL.
std::string DescribePythonError(pybind11::error_already_set& error);
