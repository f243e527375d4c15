#include "EmbeddedPython.h"

#include <pybind11/embed.h>

#include "PythonController.h"

struct TEmbeddedPython::TInterpreter {
  // Python's own signal handlers stay out: Ctrl+C ends the program as it does without a controller.
  pybind11::scoped_interpreter interpreter{false};
};

TEmbeddedPython::TEmbeddedPython() = default;
TEmbeddedPython::~TEmbeddedPython() = default;

std::unique_ptr<TDriveController> TEmbeddedPython::LoadController(const std::string& path) {
  if (!FInterpreter) FInterpreter = std::make_unique<TInterpreter>();
  return std::make_unique<TPythonController>(path, TPythonErrors::kDescribe);
}
