// vorlix-sim: the test bench without a window.
//   vorlix-sim mesh FILE...       one line of JSON per hull mesh file
//   vorlix-sim run [--frame SECONDS] [--duration SECONDS] [--mesh FILE] [--scene FILE] [SCRIPT]
//                                 drives the bench from a script (or standard input), CSV out
// Each command is a function that declares its options and one that does the work; an option is
// a line in the first and a field it fills.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "HeadlessRun.h"
#include "MeshReport.h"
#include "base/Errors.h"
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

// Output that could not be written (a full disk, a closed pipe) is a failure, not a success.
bool OutputWritten() {
  if (std::cout.flush()) return true;
  std::cerr << "vorlix-sim: cannot write the output (" << std::strerror(errno) << ")\n";
  return false;
}

int Mesh(const TMeshCommand& mesh) {
  int status = 0;
  for (const std::string& file : mesh.files) {
    bool ok = false;
    std::cout << MeshReport(file, ok) << '\n';
    if (!ok) status = kFailed;
  }
  return OutputWritten() ? status : kFailed;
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
  command->add_option("--scene", run.run.scenePath, "A scene description to run in (default: the stored scene)")
      ->type_name("FILE");
  command->add_flag("--long-run", run.run.longRun,
                    "Allow a run of more than " + std::to_string(kMostFrames) + " frames (they take minutes)");
  command->add_option("SCRIPT", run.script, "The drive script (default, or -: standard input)");
  return command;
}

// A read error on standard input looks like its end to the stream; the C stream keeps it.
std::vector<TDriveEvent> ReadStandardInput() {
  std::vector<TDriveEvent> events = ParseDriveScript(std::cin);
  if (std::ferror(stdin))
    throw vorlix::Exception(std::string("standard input: read error (") + std::strerror(errno) + ")");
  return events;
}

int Run(const TRunCommand& command) {
  const std::string& script = command.script;
  try {
    std::vector<TDriveEvent> events;
    events = script.empty() || script == "-" ? ReadStandardInput() : ReadDriveScript(script);
    THeadlessRun run = command.run;
    if (isatty(STDERR_FILENO)) run.progress = &std::cerr;
    RunHeadless(run, events, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "vorlix-sim: " << e.what() << '\n';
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
