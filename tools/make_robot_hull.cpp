// Writes the test robot's hull mesh: make_robot_hull [OUTPUT], by default robot3.3ds.
#include <string>

#include "cli/CommandLine.h"
#include "tools/GeneratedFile.h"
#include "tools/RobotHull.h"

int main(int argc, char** argv) {
  CLI::App app("Writes the test robot's hull mesh (a 3DS file)", "make_robot_hull");
  vorlix::cli::SetUp(app);
  std::string path = "robot3.3ds";
  app.add_option("OUTPUT", path, "The file to write")->capture_default_str();
  // A negative status means the command line was read and the work goes on; zero or more ends the
  // program here with that exit code, before the hull is built.
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;

  return WriteGeneratedFile(path, MakeRobotHull3DS(), "make_robot_hull") ? 0 : vorlix::cli::kFailed;
}
