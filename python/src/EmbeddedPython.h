#pragma once
// A Python interpreter inside a program, for its controllers: made by the first controller the
// program loads, ended when the program's TEmbeddedPython goes. While it lives, standard output is
// the program's own: file descriptor 1 points at standard error for the controllers (print,
// os.write(1, ...), the programs they start) and std::cout writes to the standard output the
// program had. A controller's os._exit, sys.exit or exit() raises SystemExit, a failure of the
// controller, rather than ending the program.
#include <memory>
#include <string>

#include "world/DriveController.h"

class TEmbeddedPython {
 public:
  TEmbeddedPython();
  // Every controller loaded through it must be gone by then.
  ~TEmbeddedPython();
  TEmbeddedPython(const TEmbeddedPython&) = delete;
  TEmbeddedPython& operator=(const TEmbeddedPython&) = delete;

  // The controller in the Python file at path; its failures are vorlix::Exception with the
  // message and traceback. Throws the same when the file cannot be loaded.
  std::unique_ptr<TDriveController> LoadController(const std::string& path);

 private:
  struct TInterpreter;
  std::unique_ptr<TInterpreter> FInterpreter;
};
