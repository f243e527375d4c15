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
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "PythonController.h"
#include "base/Errors.h"
#include "physics/Newton.h"
#include "world/Bench.h"
#include "world/DriveScript.h"
#include "world/HeadlessRun.h"
#include "world/KeyboardDrive.h"
#include "world/PhysicsClock.h"
#include "world/RobotDescription.h"
#include "world/RobotState.h"
#include "world/StateTable.h"
#include "world/TestWorld.h"

namespace py = pybind11;

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

double Command(double value) {
  if (!(value >= -1 && value <= 1))
    throw py::value_error("a wheel command is a fraction of the maximum wheel speed from -1 to 1, not " +
                          Number(value));
  return value;
}

void CheckSeconds(double seconds, const char* what) {
  if (!(seconds >= 0) || std::isinf(seconds))
    throw py::value_error(std::string(what) + " of " + Number(seconds) + " s: times are finite and not negative");
}

TWorldRequest Request(const std::string& worldPath, const std::string& scenePath, const std::string& meshPath,
                      const std::string& robotPath) {
  TWorldRequest request;
  request.worldPath = worldPath;
  request.scenePath = scenePath;
  request.meshPath = meshPath;
  request.robotPath = robotPath;
  return request;
}

// The bench with commands held between calls, as the keys are held in the window. The world
// file's controllers do not run: the script is the controller.
class TPyWorld {
 public:
  TPyWorld(const std::string& worldPath, const std::string& scenePath, const std::string& meshPath,
           const std::string& robotPath)
      : FBench(LoadWorld(Request(worldPath, scenePath, meshPath, robotPath))), FTable(*FBench->world) {}

  void Command(double left, double right, const std::optional<std::string>& robot) {
    const size_t index = RobotIndex(robot);
    const TMotorSpeeds commands = MakeMotorSpeeds(float(::Command(left)), float(::Command(right)));
    if (index == 0) {
      FCommands = commands;
      FKeyDriven = false;
    } else {
      FBench->world->SetCommands(index, commands);
    }
  }

  void Keys(const std::string& keys) {
    TKeyDownTable table{};
    if (keys != "-") {
      for (char c : keys) {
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
      py::gil_scoped_release release;
      FBench->world->Advance(seconds, commands);
    }
    FTime += seconds / kTimeScale;
  }

  void Frame(double realSeconds) {
    CheckSeconds(realSeconds, "a frame");
    if (realSeconds > kLongestFrame)
      throw py::value_error("a frame of " + Number(realSeconds) +
                            " s is not one the physics clock runs in full (at most " + Number(kLongestFrame) + " s)");
    {
      py::gil_scoped_release release;
      if (FKeyDriven)
        FBench->world->Progress(realSeconds, FKeys);
      else
        FBench->world->Progress(realSeconds, FCommands);
    }
    FTime += realSeconds;
  }

  py::object State(const std::optional<std::string>& robot) const {
    return StateObject(RobotState(FTime, *FBench->world, FTable, RobotIndex(robot)));
  }

  // Each moving body's pose by its log name: position and orientation as a unit quaternion.
  py::dict Bodies() const {
    py::dict bodies;
    for (const TMovingBody& body : FBench->world->MovingBodies()) {
      glm::mat4 m;
      NewtonBodyGetMatrix(body.body, &m[0][0]);
      const glm::quat q = glm::normalize(glm::quat_cast(glm::mat3(m)));
      py::dict pose;
      pose["x"] = double(m[3][0]);
      pose["y"] = double(m[3][1]);
      pose["z"] = double(m[3][2]);
      pose["qw"] = double(q.w);
      pose["qx"] = double(q.x);
      pose["qy"] = double(q.y);
      pose["qz"] = double(q.z);
      bodies[py::str(body.log)] = pose;
    }
    return bodies;
  }

  std::vector<std::string> RobotNames() const {
    std::vector<std::string> names;
    for (const TWorldRobot& robot : FBench->world->Robots()) names.push_back(robot.name);
    return names;
  }

  std::string CsvHeader() const { return FTable.CsvHeader(); }
  void Reset() { FBench->world->ResetWorld(); }
  double Time() const { return FTime; }
  py::tuple Commands() const { return py::make_tuple(FBench->world->LeftSpeed(), FBench->world->RightSpeed()); }

 private:
  size_t RobotIndex(const std::optional<std::string>& robot) const {
    if (!robot) return 0;
    const int index = FBench->world->RobotIndex(*robot);
    if (index < 0) {
      std::string names;
      for (const std::string& name : RobotNames()) names += (names.empty() ? "" : ", ") + name;
      throw py::value_error("no robot is named \"" + *robot + "\" (the world has " + names + ")");
    }
    return size_t(index);
  }

  std::unique_ptr<TBench> FBench;
  TStateTable FTable;
  TMotorSpeeds FCommands{0, 0};
  TKeyDownTable FKeys{};
  bool FKeyDriven = false;
  double FTime = 0;  // seconds of real time: frames count whole, advances a fifth of their simulated time
};

// vorlix-sim run's work: the CSV, header first, of the drive in text or in the file at path.
std::string Run(std::optional<std::string> text, std::optional<std::string> path, std::optional<double> frame,
                std::optional<double> duration, const std::string& worldPath, const std::string& scenePath,
                const std::string& meshPath, const std::string& robotPath, std::optional<std::string> controllerPath,
                bool longRun) {
  TDriveScript drive;
  if (path) {
    drive = ReadDrive(*path);
  } else if (text) {
    std::istringstream in(*text);
    drive = ParseDrive(in);
  }
  THeadlessRun run;
  run.frame = frame;
  run.duration = duration;
  run.frameName = "frame";
  run.durationName = "duration";
  run.world = Request(worldPath, scenePath, meshPath, robotPath);
  run.longRun = longRun;
  if (controllerPath) run.controllerPath = *controllerPath;
  run.loadController = [](const std::string& file) -> std::unique_ptr<TDriveController> {
    py::gil_scoped_acquire acquire;
    return std::make_unique<TPythonController>(file, TPythonErrors::kPropagate);
  };
  std::ostringstream csv;
  try {
    py::gil_scoped_release release;
    RunHeadless(run, drive, csv);
  } catch (const ERunRequest& e) {
    throw py::value_error(e.what());
  }
  return std::move(csv).str();
}

// The controller file of each robot of the requested world that has one, by robot name: what drives
// a run that has neither a script nor a controller of its own. Throws what reading the world throws.
py::dict WorldControllers(const std::string& worldPath, const std::string& scenePath, const std::string& meshPath,
                          const std::string& robotPath) {
  py::dict controllers;
  for (const TRobotModel& robot : LoadRequestedWorld(Request(worldPath, scenePath, meshPath, robotPath)).robots)
    if (!robot.controllerPath.empty()) controllers[py::str(robot.name)] = robot.controllerPath;
  return controllers;
}

}  // namespace

PYBIND11_MODULE(_vorlix, m) {
  m.doc() = "The bench's world without a window (see the vorlix package)";
  py::register_exception<vorlix::Exception>(m, "Error", PyExc_RuntimeError);

  py::class_<TPyWorld>(m, "World")
      .def(py::init<const std::string&, const std::string&, const std::string&, const std::string&>(), py::arg("world"),
           py::arg("scene"), py::arg("mesh"), py::arg("robot"))
      .def("command", &TPyWorld::Command, py::arg("left"), py::arg("right"), py::arg("robot") = py::none())
      .def("keys", &TPyWorld::Keys, py::arg("keys"))
      .def("advance", &TPyWorld::Advance, py::arg("seconds"))
      .def("frame", &TPyWorld::Frame, py::arg("real_seconds"))
      .def("state", &TPyWorld::State, py::arg("robot") = py::none())
      .def("bodies", &TPyWorld::Bodies)
      .def_property_readonly("robots", &TPyWorld::RobotNames)
      .def_property_readonly("csv_header", &TPyWorld::CsvHeader)
      .def("reset", &TPyWorld::Reset)
      .def_property_readonly("time", &TPyWorld::Time)
      .def_property_readonly("commands", &TPyWorld::Commands);

  m.def("run", &Run, py::arg("text"), py::arg("path"), py::arg("frame"), py::arg("duration"), py::arg("world"),
        py::arg("scene"), py::arg("mesh"), py::arg("robot"), py::arg("controller"), py::arg("long_run"));
  m.def("world_controllers", &WorldControllers, py::arg("world"), py::arg("scene"), py::arg("mesh"), py::arg("robot"));
  // The built-in world's, read from its model: no hull mesh is needed to know the columns.
  m.attr("CSV_HEADER") = [] {
    const TWorldModel model = BuiltInWorldModel();
    std::vector<std::string> robots, logs;
    for (size_t i = 0; i < model.robots.size(); ++i) robots.push_back(i == 0 ? "" : model.robots[i].name);
    for (const TBodyModel& body : model.bodies)
      if (!body.isStatic) logs.push_back(body.log);
    std::string header = "time";
    for (const std::string& column : WorldColumnNames(robots, logs)) header += "," + column;
    return header;
  }();
  m.attr("TIME_SCALE") = double(kTimeScale);
}
