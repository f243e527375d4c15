// The vorlix package's extension module: the bench's world without a window, driven from Python.
// The package's __init__.py presents it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "PythonController.h"
#include "base/Errors.h"
#include "world/Bench.h"
#include "world/DriveScript.h"
#include "world/HeadlessRun.h"
#include "world/KeyboardDrive.h"
#include "world/PhysicsClock.h"
#include "world/RobotDescription.h"
#include "world/RobotState.h"
#include "world/RunRow.h"
#include "world/TestWorld.h"

namespace py = pybind11;

namespace {

// Lets Python drive the simulation in two ways: step by step through a World object, or as a whole
// run that returns its CSV text. World keeps either wheel commands or a set of pressed keys,
// whichever was set last, and applies them on each advance or frame while counting real time.
// Arguments are checked before any state changes, and bad ones become ValueError with the number
// formatted here. The simulation itself runs with Python's interpreter lock released, and the
// module definition at the end binds it all to Python names.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

double Command(double value) {
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // too.
  if (!(value >= -1 && value <= 1))
    throw py::value_error("a wheel command is a fraction of the maximum wheel speed from -1 to 1, not " +
                          Number(value));
  return value;
}

void CheckSeconds(double seconds, const char* what) {
  // The negation catches NaN as well as negative values; infinity passes that test and needs its
  // own.
  if (!(seconds >= 0) || std::isinf(seconds))
    throw py::value_error(std::string(what) + " of " + Number(seconds) + " s: times are finite and not negative");
}

// The robot file's robot, or the stock robot with the hull mesh at meshPath.
TRobotDescription RobotOf(const std::string& robotPath, const std::string& meshPath) {
  // The mesh path counts only for the stock robot; with a robot file it is ignored.
  return robotPath.empty() ? StockRobotDescription(meshPath) : LoadRobotDescription(robotPath);
}

// The bench with commands held between calls, as the keys are held in the window.
class TPyWorld {
 public:
  TPyWorld(const std::string& scenePath, const std::string& meshPath, const std::string& robotPath)
      : FBench(scenePath, RobotOf(robotPath, meshPath)) {}

  void Command(double left, double right) {
    // The leading :: reaches the checking function, which this method's name hides. Both values
    // are checked before the assignment, so a bad one leaves the old commands in force.
    FCommands = MakeMotorSpeeds(float(::Command(left)), float(::Command(right)));
    FKeyDriven = false;
  }

  void Keys(const std::string& keys) {
    // Filled as a local and stored only at the end, so a wrong letter leaves the held keys
    // unchanged.
    TKeyDownTable table{};
    if (keys != "-") {
      for (char c : keys) {
        // Small letters count as capitals: "az" holds A and Z. The cast is needed because toupper
        // is undefined for negative char values.
        const char key = char(std::toupper(static_cast<unsigned char>(c)));
        if (std::string("AQEDZS").find(key) == std::string::npos)
          throw py::value_error(std::string("\"") + c + "\" is not a driving key (A, Q, E, D, Z, S)");
        table[size_t(key)] = true;
      }
    }
    FKeys = table;
    FKeyDriven = true;
  }

  void Advance(double seconds) {
    CheckSeconds(seconds, "an advance");
    // The keys' full commands: the window's ramp caps only frames shorter than 1/500 s.
    const TMotorSpeeds commands =
        FKeyDriven ? DriveCommands(FKeys, std::numeric_limits<double>::infinity()) : FCommands;
    {
      // Other Python threads can run during the simulation, so nothing in this block may touch a
      // Python object. The lock is taken back at the closing brace, also when an exception leaves
      // the block, and in that case the time below is not counted.
      py::gil_scoped_release release;
      FBench.world->Advance(seconds, commands);
    }
    // The argument is simulated time and the clock is real time: at a scale of 5, an advance of 1
    // s adds 0.2 s.
    FTime += seconds / kTimeScale;
  }

  void Frame(double realSeconds) {
    CheckSeconds(realSeconds, "a frame");
    // Refused rather than cut short: the clock below adds the whole frame, so it would run ahead
    // of the physics.
    if (realSeconds > kLongestFrame)
      throw py::value_error("a frame of " + Number(realSeconds) +
                            " s is not one the physics clock runs in full (at most " + Number(kLongestFrame) + " s)");
    {
      py::gil_scoped_release release;
      if (FKeyDriven)
        FBench.world->Progress(realSeconds, FKeys);
      else
        FBench.world->Progress(realSeconds, FCommands);
    }
    FTime += realSeconds;
  }

  py::object State() const { return StateObject(RobotState(FTime, *FBench.world)); }
  // Resets the world only: the clock and the held commands or keys stay, and act again on the next
  // advance or frame.
  void Reset() { FBench.world->ResetWorld(); }
  double Time() const { return FTime; }
  // Reads the speeds from the world, not the held FCommands, so a new command shows only once the
  // world has taken it.
  py::tuple Commands() const { return py::make_tuple(FBench.world->LeftSpeed(), FBench.world->RightSpeed()); }

 private:
  TBench FBench;
  TMotorSpeeds FCommands{0, 0};
  TKeyDownTable FKeys{};
  // Tells which of FCommands and FKeys is in force; the other keeps its old value unused.
  bool FKeyDriven = false;
  double FTime = 0;  // seconds of real time: frames count whole, advances a fifth of their simulated time
};

// vorlix-sim run's work: the CSV, header first, of the drive in text or in the file at path.
std::string Run(std::optional<std::string> text, std::optional<std::string> path, double frame,
                std::optional<double> duration, const std::string& scenePath, const std::string& meshPath,
                const std::string& robotPath, std::optional<std::string> controllerPath, bool longRun) {
  // Stays empty when neither a path nor a text is given; a path wins over a text.
  TDriveScript drive;
  if (path) {
    drive = ReadDrive(*path);
  } else if (text) {
    std::istringstream in(*text);
    drive = ParseDrive(in);
  }
  // A single event with its frame flag set makes the whole drive a recording.
  const bool recording = std::any_of(drive.events.begin(), drive.events.end(), [](auto& e) { return e.frame; });
  if (recording && duration) throw py::value_error("a duration does not apply to a recording: its frames are its own");
  THeadlessRun run;
  run.frame = frame;
  run.meshPath = meshPath;
  run.robotPath = robotPath;
  run.scenePath = scenePath;
  run.longRun = longRun;
  if (duration) {
    CheckSeconds(*duration, "a duration");
    run.duration = *duration;
  }
  // Declared out here because run keeps only a raw pointer to it, so it must outlive RunHeadless.
  // It is also destroyed after the lock has been taken back.
  std::optional<TPythonController> controller;
  if (controllerPath) {
    controller.emplace(*controllerPath, TPythonErrors::kPropagate);
    run.controller = &*controller;
    // The default length applies only when nothing else sets one, neither a duration nor a drive
    // event.
    if (!duration && drive.events.empty()) run.duration = kControllerRunSeconds;
  }
  std::ostringstream csv;
  {
    // The output goes to a plain C++ stream, so writing the rows needs no Python lock.
    py::gil_scoped_release release;
    RunHeadless(run, drive.events, csv);
  }
  return std::move(csv).str();
}

}  // namespace

// The name must match the built module's file name, or Python cannot import it.
PYBIND11_MODULE(_vorlix, m) {
  m.doc() = "The bench's world without a window (see the vorlix package)";
  // Python sees vorlix::Exception as Error, a subclass of RuntimeError, so callers can catch
  // either.
  py::register_exception<vorlix::Exception>(m, "Error", PyExc_RuntimeError);

  py::class_<TPyWorld>(m, "World")
      .def(py::init<const std::string&, const std::string&, const std::string&>(), py::arg("scene"), py::arg("mesh"),
           py::arg("robot"))
      .def("command", &TPyWorld::Command, py::arg("left"), py::arg("right"))
      .def("keys", &TPyWorld::Keys, py::arg("keys"))
      .def("advance", &TPyWorld::Advance, py::arg("seconds"))
      .def("frame", &TPyWorld::Frame, py::arg("real_seconds"))
      .def("state", &TPyWorld::State)
      .def("reset", &TPyWorld::Reset)
      .def_property_readonly("time", &TPyWorld::Time)
      .def_property_readonly("commands", &TPyWorld::Commands);

  // None is accepted for the optional parameters through pybind11/stl.h. There are no defaults, so
  // the caller must pass every argument.
  m.def("run", &Run, py::arg("text"), py::arg("path"), py::arg("frame"), py::arg("duration"), py::arg("scene"),
        py::arg("mesh"), py::arg("robot"), py::arg("controller"), py::arg("long_run"));
  // Both attributes are set once, at import, so that Python code need not repeat the values.
  m.attr("CSV_HEADER") = RunCsvHeader();
  m.attr("TIME_SCALE") = double(kTimeScale);
}
