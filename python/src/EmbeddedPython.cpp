#include "EmbeddedPython.h"

#include <fcntl.h>
#include <unistd.h>

#include <pybind11/embed.h>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <iostream>

#include "PythonController.h"
#include "base/Errors.h"

namespace {

// What the interpreter changes in itself before any controller runs. os._exit would end the
// program at once with status 0 and the output cut short; in a controller it raises SystemExit
// instead, which fails the run as any exception does (sys.exit and exit() already raise it). A child
// that the controller forks (multiprocessing) still ends as it asks. print goes where standard error
// goes, in order with the program's own messages.
constexpr char kControllerGuards[] = R"(
import os, posix, sys

def _guard():
    end_now = os._exit
    program = os.getpid()

    def _exit(status):
        if os.getpid() != program:
            end_now(status)
        raise SystemExit(f"os._exit({status!r}) in a controller: a controller cannot end the program")

    os._exit = posix._exit = _exit

_guard()
sys.stdout = sys.stderr
)";

// Standard output is the program's CSV. While the interpreter lives, file descriptor 1 is the
// standard error's file for everything else that writes there (a controller's os.write(1, ...), a
// C library's printf, a program it starts), and std::cout writes the program's own output to the
// standard output it had, through a descriptor of its own that no child inherits.
class TStandardOutputMove {
 public:
  TStandardOutputMove() {
    std::cout.flush();
    std::fflush(stdout);
    const int output = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (output < 0) return;  // no standard output: nothing to keep apart
    // Without a standard error, what is not the program's own goes nowhere.
    int other = fcntl(STDERR_FILENO, F_GETFD) >= 0 ? STDERR_FILENO : open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (other < 0 || dup2(other, STDOUT_FILENO) < 0) {
      close(output);
      if (other > STDERR_FILENO) close(other);
      throw vorlix::Exception("cannot keep the controllers' output apart from the program's standard output");
    }
    if (other > STDERR_FILENO) close(other);
    FOutput = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(output, std::ios::out, 1 << 16);
    FKept = std::cout.rdbuf(FOutput.get());
  }
  ~TStandardOutputMove() {
    if (!FOutput) return;
    std::cout.flush();
    std::fflush(stdout);
    // rdbuf clears the stream's state: a failed write must still show afterwards.
    const std::ios::iostate state = std::cout.rdstate();
    std::cout.rdbuf(FKept);
    std::cout.setstate(state);
    dup2(FOutput->fd(), STDOUT_FILENO);
  }
  TStandardOutputMove(const TStandardOutputMove&) = delete;
  TStandardOutputMove& operator=(const TStandardOutputMove&) = delete;

 private:
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> FOutput;  // closes the kept descriptor
  std::streambuf* FKept = nullptr;
};

}  // namespace

struct TEmbeddedPython::TInterpreter {
  TInterpreter() {
    try {
      // Under a name of its own, which a controller's traceback through os._exit shows.
      const pybind11::module_ builtins = pybind11::module_::import("builtins");
      builtins.attr("exec")(builtins.attr("compile")(kControllerGuards, "<vorlix controller guards>", "exec"),
                            pybind11::dict());
    } catch (pybind11::error_already_set& e) {
      // Said while the interpreter is still there to say it.
      throw vorlix::Exception(DescribePythonError(e));
    }
  }

  TStandardOutputMove output;  // made before the interpreter's sys.stdout, kept until it is gone
  // Python's own signal handlers stay out: Ctrl+C ends the program as it does without a controller.
  pybind11::scoped_interpreter interpreter{false};
};

TEmbeddedPython::TEmbeddedPython() = default;
TEmbeddedPython::~TEmbeddedPython() = default;

std::unique_ptr<TDriveController> TEmbeddedPython::LoadController(const std::string& path) {
  if (!FInterpreter) FInterpreter = std::make_unique<TInterpreter>();
  return std::make_unique<TPythonController>(path, TPythonErrors::kDescribe);
}
