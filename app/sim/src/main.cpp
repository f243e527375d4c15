// vorlix-sim: the test bench without a window.
//   vorlix-sim mesh FILE...       one line of JSON per hull mesh file
//   vorlix-sim run [--frame SECONDS] [--duration SECONDS] [--mesh FILE] [SCRIPT]
//                                 drives the bench from a script (or standard input), CSV out
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "HeadlessRun.h"
#include "MeshReport.h"
#include "world/DriveScript.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage(const std::string& problem) {
  std::cerr << "vorlix-sim: " << problem << "\n"
            << "usage: vorlix-sim mesh FILE...\n"
            << "       vorlix-sim run [--frame SECONDS] [--duration SECONDS] [--mesh FILE] [SCRIPT]\n";
  return kUsage;
}

int Mesh(const std::vector<std::string>& files) {
  if (files.empty()) return Usage("mesh needs at least one file");
  int status = 0;
  for (const std::string& file : files) {
    bool ok = false;
    std::cout << MeshReport(file, ok) << '\n';
    if (!ok) status = kFailed;
  }
  return status;
}

bool PositiveSeconds(const std::string& text, double& value) {
  size_t used = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == text.size() && std::isfinite(value) && value > 0;
}

int Run(const std::vector<std::string>& args) {
  THeadlessRun run;
  std::string script;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--frame" || arg == "--duration" || arg == "--mesh") {
      if (i + 1 >= args.size()) return Usage(arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--mesh") {
        run.meshPath = value;
      } else if (!PositiveSeconds(value, arg == "--frame" ? run.frame : run.duration)) {
        return Usage(arg + " needs a number of seconds above 0, not \"" + value + "\"");
      }
    } else if (arg.rfind("--", 0) == 0 || !script.empty()) {
      return Usage("unexpected \"" + arg + "\"");
    } else {
      script = arg;
    }
  }
  try {
    std::vector<TDriveEvent> events;
    if (script.empty() || script == "-") {
      events = ParseDriveScript(std::cin);
    } else {
      std::ifstream in(script);
      if (!in) {
        std::cerr << "vorlix-sim: cannot open the script \"" << script << "\"\n";
        return kFailed;
      }
      events = ParseDriveScript(in);
    }
    RunHeadless(run, events, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "vorlix-sim: " << (script.empty() ? std::string() : script + ": ") << e.what() << '\n';
    return kFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command");
  const std::string command = args.front();
  args.erase(args.begin());
  if (command == "mesh") return Mesh(args);
  if (command == "run") return Run(args);
  return Usage("unknown command \"" + command + "\"");
}
