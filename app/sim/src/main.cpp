// vorlix-sim: the test bench without a window.
//   vorlix-sim mesh FILE...       one line of JSON per hull mesh file
//   vorlix-sim run [--frame SECONDS] [--duration SECONDS] [--mesh FILE] [SCRIPT]
//                                 drives the bench from a script (or standard input), CSV out
// Each command is a function that declares its options and one that does the work; an option is
// a line in the first and a field it fills.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "HeadlessRun.h"
#include "MeshReport.h"
#include "cli/CommandLine.h"
#include "world/DriveScript.h"

namespace {

using vorlix::cli::kFailed;

struct TMeshCommand {
  std::vector<std::string> files;
};

CLI::App* AddMeshCommand(CLI::App& app, TMeshCommand& mesh) {
  CLI::App* command = app.add_subcommand(
      "mesh", "One line of JSON per file: its mesh objects, and the collision hull the robot would build from it");
  command->add_option("FILE", mesh.files, "3DS hull mesh files")->required();
  return command;
}

int Mesh(const TMeshCommand& mesh) {
  int status = 0;
  for (const std::string& file : mesh.files) {
    bool ok = false;
    std::cout << MeshReport(file, ok) << '\n';
    if (!ok) status = kFailed;
  }
  return status;
}

struct TRunCommand {
  THeadlessRun run;
  std::string script;  // empty or "-": standard input
};

CLI::App* AddRunCommand(CLI::App& app, TRunCommand& run) {
  CLI::App* command = app.add_subcommand(
      "run", "Drives the bench from a script of lines \"SECONDS KEYS\" or \"SECONDS reset\"; one CSV row per frame");
  vorlix::cli::AddSecondsOption(*command, "--frame", run.run.frame, "Real time between frames (default 1/60)");
  vorlix::cli::AddSecondsOption(*command, "--duration", run.run.duration,
                                "Real time to run (default: the last event's time plus 1)");
  command->add_option("--mesh", run.run.meshPath, "The robot's hull mesh")->type_name("FILE")->capture_default_str();
  command->add_option("SCRIPT", run.script, "The drive script (default, or -: standard input)");
  return command;
}

int Run(const TRunCommand& command) {
  const std::string& script = command.script;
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
    RunHeadless(command.run, events, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "vorlix-sim: " << (script.empty() ? std::string() : script + ": ") << e.what() << '\n';
    return kFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("The test bench without a window: hull mesh reports and scripted drives.", "vorlix-sim");
  vorlix::cli::SetUp(app);
  TMeshCommand mesh;
  const CLI::App* meshCommand = AddMeshCommand(app, mesh);
  TRunCommand run;
  const CLI::App* runCommand = AddRunCommand(app, run);

  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  if (meshCommand->parsed()) return Mesh(mesh);
  if (runCommand->parsed()) return Run(run);
  std::cerr << "vorlix-sim: a command is needed: mesh or run (see vorlix-sim --help)\n";
  return vorlix::cli::kUsage;
}
