#include "PythonController.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/Errors.h"

namespace py = pybind11;

namespace {

py::tuple Tuple3(const std::array<double, 3>& v) { return py::make_tuple(v[0], v[1], v[2]); }

}  // namespace

py::object StateObject(const TRobotState& state) {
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
  return py::module_::import("types").attr("SimpleNamespace")(**fields);
}

std::string DescribePythonError(py::error_already_set& error) {
  const py::object lines =
      py::module_::import("traceback").attr("format_exception")(error.type(), error.value(), error.trace());
  std::string text = py::str("").attr("join")(lines).cast<std::string>();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TPythonController::TPythonController(const std::string& path, TPythonErrors errors)
    : FPath(path), FName(std::filesystem::path(path).filename().string()), FErrors(errors) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw vorlix::Exception(path + ": is a directory");
  if (!std::ifstream(path)) throw vorlix::Exception(path + ": cannot open (" + std::strerror(errno) + ")");
  py::gil_scoped_acquire gil;
  try {
    // The file's folder first on the module path, as "python3 FILE" has it, so that it imports
    // what lies beside it.
    const std::string folder = std::filesystem::absolute(path).parent_path().string();
    py::list modulePath = py::module_::import("sys").attr("path");
    if (!modulePath.contains(folder)) modulePath.insert(0, folder);
    // The file runs as a script of its own, as "python3 FILE" would run it, under a name that
    // keeps its "if __name__ == '__main__'" part from running.
    const py::dict globals =
        py::module_::import("runpy").attr("run_path")(path, py::arg("run_name") = "__controller__");
    if (!globals.contains("control") || !py::hasattr(globals["control"], "__call__"))
      throw vorlix::Exception(path + ": defines no function control(state)");
    FControl = globals["control"];
  } catch (py::error_already_set& e) {
    Fail(e);
  }
}

TPythonController::~TPythonController() {
  py::gil_scoped_acquire gil;
  FControl = py::object();
}

void TPythonController::Fail(py::error_already_set& error) const {
  if (FErrors == TPythonErrors::kPropagate) throw;
  throw vorlix::Exception("the controller " + FName + " failed:\n" + DescribePythonError(error));
}

TMotorSpeeds TPythonController::Control(const TRobotState& state) {
  py::gil_scoped_acquire gil;
  py::object result;
  try {
    result = FControl(StateObject(state));
  } catch (py::error_already_set& e) {
    Fail(e);
  }
  double commands[2];
  bool ok = py::isinstance<py::sequence>(result) && !py::isinstance<py::str>(result) && py::len(result) == 2;
  for (size_t i = 0; ok && i < 2; ++i) {
    try {
      commands[i] = result[py::int_(i)].cast<double>();
    } catch (const py::cast_error&) {
      ok = false;
      break;
    }
    ok = commands[i] >= -1 && commands[i] <= 1;  // also false for NaN
  }
  if (!ok)
    throw vorlix::Exception("the controller " + FName + " returned " + py::repr(result).cast<std::string>() +
                            " from control(state), not (left, right): two numbers from -1 to 1");
  return MakeMotorSpeeds(float(commands[0]), float(commands[1]));
}
