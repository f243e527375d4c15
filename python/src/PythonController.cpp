#include "PythonController.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"

namespace py = pybind11;

namespace {

// A controller is a script written by hand: a thousand times the largest example, and still read
// at once. Bounds what a device or an endless pipe given as one can cost.
constexpr std::uintmax_t kMostControllerBytes = std::uintmax_t(1) << 20;
// The name the file runs under, as runpy would run it: its "if __name__ == '__main__'" part stays out.
constexpr char kRunName[] = "__controller__";

constexpr char SControllerFile[] = "controller file";
constexpr char SFailed[] = "the controller {} failed:\n{}";
constexpr char SNoControl[] = "{}: defines no function control(state)";
constexpr char SReturned[] =
    "the controller {} returned {} from control(state), not (left, right): two numbers from -1 to 1 ({})";
constexpr char SNotAPair[] = "its type, {}, is not a sequence";
constexpr char SNoLength[] = "its length cannot be taken: {}";
constexpr char SItemCount[] = "it has {} items";
constexpr char SItemUnreadable[] = "its item {} cannot be read: {}";
constexpr char SItemNotANumber[] = "its item {} is not a number: {}";
constexpr char SItemOutOfRange[] = "its item {} is {}";
constexpr char SNoDescription[] = "{} (its message cannot be shown)";
constexpr char SNoConfigure[] =
    "{}: defines no function configure(params), so the params given to it ({}) would reach nothing";
constexpr char SBadPeriod[] =
    "{}: PERIOD is {}: the seconds of simulated time between calls, a number from {} (one physics step) to {}";

py::tuple Tuple3(const std::array<double, 3>& v) { return py::make_tuple(v[0], v[1], v[2]); }

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// A Python text as UTF-8, whatever it holds (a lone surrogate is written as its escape).
std::string Utf8(py::handle text) {
  const py::object bytes =
      py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(text.ptr(), "utf-8", "backslashreplace"));
  if (!bytes) throw py::error_already_set();
  return std::string(PyBytes_AS_STRING(bytes.ptr()), size_t(PyBytes_GET_SIZE(bytes.ptr())));
}

// The type's name as the interpreter keeps it: no Python code runs to get it.
std::string TypeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

// What a controller gave as a message shows it, on one line: reprlib's repr, which shortens long
// sequences and texts without writing them out in full, or the type's name where even that raises
// (a huge int, a __repr__ that raises).
std::string Shown(py::handle value) {
  std::string repr;
  try {
    py::object shortening = py::module_::import("reprlib").attr("Repr")();
    shortening.attr("maxother") = 80;
    shortening.attr("maxstring") = 60;
    repr = Utf8(shortening.attr("repr")(value));
  } catch (py::error_already_set&) {
    return "<" + TypeName(value) + " object>";
  }
  std::string line;
  for (size_t i = 0; i < repr.size(); ++i) {
    if (repr[i] != '\n') {
      line += repr[i];
      continue;
    }
    line += ' ';
    while (i + 1 < repr.size() && repr[i + 1] == ' ') ++i;
  }
  return line;
}

// The Python exception as its last line of a traceback ("TypeError: ..."); safe whatever it holds.
std::string OneLine(py::error_already_set& error) {
  try {
    const py::object lines =
        py::module_::import("traceback").attr("format_exception_only")(error.type(), error.value());
    std::string text = Utf8(py::str("").attr("join")(lines));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  } catch (py::error_already_set&) {
    return FormatMessage(SNoDescription, TypeName(error.type()));
  }
}

// The error that the last call into Python left, as one line; clears it.
std::string TakeError() {
  py::error_already_set error;
  return OneLine(error);
}

// A controller's PERIOD: a real number (not a bool) within the sensors' bounds on periods.
double ReadPeriod(py::handle value, const std::string& path) {
  const bool number = (PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr())) && !PyBool_Check(value.ptr());
  const double period = number ? PyFloat_AsDouble(value.ptr()) : 0;
  if (number && period == -1 && PyErr_Occurred()) PyErr_Clear();
  if (!number || !(period >= kSensorStep - 1e-12 && period <= kMostSensorPeriod))
    throw vorlix::Exception(
        FormatMessage(SBadPeriod, path, Shown(value), Number(kSensorStep), Number(kMostSensorPeriod)));
  return period;
}

// The params a sweep's case hands the controllers made on this thread (vorlix._controller_params),
// or None. Looked up only where the package is already imported: a program's own interpreter, which
// never imports it, configures nothing.
py::object HandedParams(const py::module_& sys) {
  const py::object handoff = py::dict(sys.attr("modules")).attr("get")("vorlix._controller_params");
  if (handoff.is_none()) return py::none();
  return handoff.attr("current")();
}

// The file's text for tracebacks: linecache would read the file again to show its lines, which
// for a pipe waits for a writer that never comes. An entry without a time stays as it is.
void KeepLines(const py::bytes& source, const py::object& filename) {
  py::object text;
  try {
    text = py::module_::import("importlib.util").attr("decode_source")(source);
  } catch (py::error_already_set&) {
    text = source.attr("decode")("utf-8", "replace");
  }
  py::module_::import("linecache").attr("cache")[filename] =
      py::make_tuple(py::len(text), py::none(), text.attr("splitlines")(true), filename);
}

// A numpy array of the values, a copy the caller may keep, made from their bytes at once: a list of
// Python floats first cost a lidar's 360 beams 11 us a reading.
py::object Array(const double* values, size_t count) {
  const py::bytes raw(reinterpret_cast<const char*>(values), count * sizeof(double));
  return py::module_::import("numpy").attr("frombuffer")(raw, py::arg("dtype") = "float64").attr("copy")();
}

// A camera's picture as numpy arrays made from its bytes at once (a list of pixels would cost a
// Python object each): color (H, W, 3) uint8, and with depth, depth (H, W) float32. Before the first
// picture, or without anything to draw it, both are empty (0, 0, 3) and (0, 0).
py::object CameraValue(const TRobotState::TSensor& sensor) {
  py::object numpy = py::module_::import("numpy");
  const bool drawn = sensor.image.size() == size_t(sensor.width) * size_t(sensor.height) * 3 && !sensor.image.empty();
  const int height = drawn ? sensor.height : 0, width = drawn ? sensor.width : 0;
  const auto array = [&](const void* data, size_t bytes, const char* type, py::tuple shape) {
    const py::bytes raw(static_cast<const char*>(data), bytes);
    return numpy.attr("frombuffer")(raw, py::arg("dtype") = type).attr("reshape")(shape).attr("copy")();
  };
  py::dict fields;
  fields["color"] =
      array(sensor.image.data(), drawn ? sensor.image.size() : 0, "uint8", py::make_tuple(height, width, 3));
  const bool depth = drawn && sensor.depth.size() == size_t(width) * size_t(height);
  if (sensor.readsDepth)
    fields["depth"] = array(sensor.depth.data(), depth ? sensor.depth.size() * sizeof(float) : 0, "float32",
                            py::make_tuple(depth ? height : 0, depth ? width : 0));
  return py::module_::import("types").attr("SimpleNamespace")(**fields);
}

py::object SensorValue(const TRobotState::TSensor& sensor) {
  const std::vector<double>& v = sensor.values;
  switch (sensor.type) {
    case TSensorType::kRange:
      return py::float_(v.empty() ? 0.0 : v[0]);
    case TSensorType::kLidar:
      return Array(v.data(), v.size());
    case TSensorType::kBumper:
      return py::int_(!v.empty() && v[0] != 0 ? 1 : 0);
    case TSensorType::kImu: {
      const std::vector<double> imu = v.size() == 7 ? v : std::vector<double>(7, 0.0);
      return py::module_::import("types").attr("SimpleNamespace")(py::arg("gyro") = Array(imu.data(), 3),
                                                                  py::arg("accel") = Array(imu.data() + 3, 3),
                                                                  py::arg("heading") = imu[6]);
    }
    case TSensorType::kEncoders: {
      py::list ticks;
      for (size_t i = 0; i < 2; ++i) ticks.append(py::int_(std::int64_t(i < v.size() ? v[i] : 0)));
      return ticks;
    }
    case TSensorType::kCamera:
      return CameraValue(sensor);
  }
  return py::none();
}

}  // namespace

py::dict SensorValues(const TRobotState& state) {
  py::dict sensors;
  for (const TRobotState::TSensor& sensor : state.sensors) sensors[py::str(sensor.name)] = SensorValue(sensor);
  return sensors;
}

py::dict SensorTimes(const TRobotState& state) {
  py::dict times;
  for (const TRobotState::TSensor& sensor : state.sensors) times[py::str(sensor.name)] = sensor.time;
  return times;
}

py::object StateObject(const TRobotState& state, py::handle type) {
  py::dict fields;
  for (const auto& [name, value] : state.fields) fields[py::str(name)] = value;
  fields["sim_time"] = state.simTime;
  fields["chassis_velocity"] = Tuple3(state.chassisVelocity);
  fields["chassis_omega"] = Tuple3(state.chassisOmega);
  fields["wheel0_angle"] = state.wheelAngle[0];
  fields["wheel1_angle"] = state.wheelAngle[1];
  fields["wheel0_speed"] = state.wheelSpeed[0];
  fields["wheel1_speed"] = state.wheelSpeed[1];
  fields["commands"] = py::make_tuple(state.commands[0], state.commands[1]);
  fields["sensors"] = SensorValues(state);
  fields["sensor_times"] = SensorTimes(state);
  const py::object made =
      type ? py::reinterpret_borrow<py::object>(type) : py::module_::import("types").attr("SimpleNamespace");
  return made(**fields);
}

std::string DescribePythonError(py::error_already_set& error) {
  try {
    const py::object lines =
        py::module_::import("traceback").attr("format_exception")(error.type(), error.value(), error.trace());
    std::string text = Utf8(py::str("").attr("join")(lines));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  } catch (py::error_already_set&) {
    return OneLine(error);
  }
}

TPythonController::TPythonController(const std::string& path, TPythonErrors errors)
    : FPath(path), FName(std::filesystem::path(path).filename().string()), FErrors(errors) {
  // Read once: a pipe or /dev/fd/N holds its text only for the first reader.
  const std::vector<std::uint8_t> source = ReadBoundedFile(path, kMostControllerBytes, SControllerFile);
  py::gil_scoped_acquire gil;
  try {
    // Taken before the file runs, which may replace it.
    FNamespace = py::module_::import("types").attr("SimpleNamespace");
    const py::module_ sys = py::module_::import("sys");
    const py::module_ builtins = py::module_::import("builtins");
    // The file's folder first on the module path, as "python3 FILE" has it, so that it imports
    // what lies beside it; a pipe has no folder of its own.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) {
      const py::str folder =
          py::module_::import("os").attr("fsdecode")(py::bytes(std::filesystem::absolute(path).parent_path().string()));
      py::list modulePath = sys.attr("path");
      if (!modulePath.contains(folder)) modulePath.insert(0, folder);
    }
    // Compiled from its bytes (so that its coding line counts) under its path, which tracebacks name.
    const py::object filename = py::module_::import("os").attr("fsdecode")(py::bytes(path));
    const py::bytes text(reinterpret_cast<const char*>(source.data()), source.size());
    KeepLines(text, filename);
    const py::object code = builtins.attr("compile")(text, filename, "exec", py::arg("dont_inherit") = true);
    // A module of its own, in sys.modules while it runs as runpy has it (dataclasses and pickle
    // look a class's module up there).
    FModule = py::reinterpret_steal<py::object>(PyModule_New(kRunName));
    if (!FModule) throw py::error_already_set();
    const py::dict globals = FModule.attr("__dict__");
    globals["__file__"] = filename;
    globals["__builtins__"] = builtins;
    py::dict modules = sys.attr("modules");
    const py::object before = modules.attr("get")(kRunName);
    modules[kRunName] = FModule;
    const py::object ran = py::reinterpret_steal<py::object>(PyEval_EvalCode(code.ptr(), globals.ptr(), globals.ptr()));
    if (!ran) {
      py::error_already_set error;  // taken before sys.modules is set back, which could raise over it
      if (before.is_none())
        modules.attr("pop")(kRunName, py::none());
      else
        modules[kRunName] = before;
      throw error;
    }
    if (before.is_none())
      modules.attr("pop")(kRunName, py::none());
    else
      modules[kRunName] = before;
    if (!globals.contains("control") || !PyCallable_Check(py::object(globals["control"]).ptr()))
      throw vorlix::Exception(FormatMessage(SNoControl, path));
    FControl = globals["control"];
    if (globals.contains("PERIOD")) FPeriod = ReadPeriod(globals["PERIOD"], path);
    // Before the first control call, so that the first frame already runs with the case's gains. A
    // controller without configure refuses params rather than ignoring them: a gain it never reads
    // (a typo'd name, the wrong file) would otherwise pass as if it had been tried.
    const py::object params = HandedParams(sys);
    if (!params.is_none()) {
      const bool configurable =
          globals.contains("configure") && PyCallable_Check(py::object(globals["configure"]).ptr());
      if (configurable)
        // A copy: what one controller changes, the next one and the case's metrics do not see.
        globals["configure"](params.attr("copy")());
      else if (py::len(params) > 0)
        throw vorlix::Exception(FormatMessage(SNoConfigure, path, Utf8(py::str(", ").attr("join")(params))));
    }
  } catch (py::error_already_set& e) {
    Drop();
    Fail(e);
  } catch (...) {
    Drop();
    throw;
  }
}

// A constructor that throws leaves its members to go after its GIL has gone: they go here, with it.
void TPythonController::Drop() {
  FControl = py::object();
  FModule = py::object();
  FNamespace = py::object();
}

TPythonController::~TPythonController() {
  py::gil_scoped_acquire gil;
  Drop();
}

void TPythonController::Fail(py::error_already_set& error) const {
  if (FErrors == TPythonErrors::kPropagate) throw;
  throw vorlix::Exception(FormatMessage(SFailed, FName, DescribePythonError(error)));
}

TMotorSpeeds TPythonController::Control(const TRobotState& state) {
  py::gil_scoped_acquire gil;
  py::object result;
  try {
    result = FControl(StateObject(state, FNamespace));
  } catch (py::error_already_set& e) {
    Fail(e);
  }
  double commands[2] = {0, 0};
  const std::string wrong = Commands(result, commands);
  if (!wrong.empty()) throw vorlix::Exception(FormatMessage(SReturned, FName, Shown(result), wrong));
  return MakeMotorSpeeds(float(commands[0]), float(commands[1]));
}

// Every step below may run the result's own code (its length, items, __float__), which may raise
// anything: each failure is said, none leaves as a Python exception.
std::string TPythonController::Commands(const py::object& result, double commands[2]) {
  PyObject* value = result.ptr();
  if (PyUnicode_Check(value) || PyBytes_Check(value) || PyByteArray_Check(value) || !PySequence_Check(value))
    return FormatMessage(SNotAPair, TypeName(result));
  const Py_ssize_t length = PySequence_Size(value);
  if (length < 0) return FormatMessage(SNoLength, TakeError());
  if (length != 2) return FormatMessage(SItemCount, std::int64_t(length));
  for (Py_ssize_t i = 0; i < 2; ++i) {
    const py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(value, i));
    if (!item) return FormatMessage(SItemUnreadable, std::int64_t(i), TakeError());
    commands[i] = PyFloat_AsDouble(item.ptr());
    if (commands[i] == -1 && PyErr_Occurred()) return FormatMessage(SItemNotANumber, std::int64_t(i), TakeError());
    if (!(commands[i] >= -1 && commands[i] <= 1))  // also NaN
      return FormatMessage(SItemOutOfRange, std::int64_t(i), Number(commands[i]));
  }
  return "";
}
