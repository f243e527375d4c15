// Writes the test robot's hull mesh: make_robot_hull [OUTPUT], by default robot3.3ds.
#include <fstream>
#include <iostream>
#include <string>

#include "cli/CommandLine.h"
#include "tools/RobotHull.h"

int main(int argc, char** argv) {
  CLI::App app("Writes the test robot's hull mesh (a 3DS file)", "make_robot_hull");
  vorlix::cli::SetUp(app);
  std::string path = "robot3.3ds";
  app.add_option("OUTPUT", path, "The file to write")->capture_default_str();
  // A status of zero or more ends the program with that exit code; a negative one means carry on.
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;

  const std::vector<std::uint8_t> bytes = MakeRobotHull3DS();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffered bytes, so a full disk is noticed too. A failed
  // open also ends up here, because the stream stays in its failed state.
  file.close();
  if (!file) {
    std::cerr << "make_robot_hull: cannot write " << path << "\n";
    return vorlix::cli::kFailed;
  }
  std::cout << "wrote " << path << " (" << bytes.size() << " bytes)\n";
  return 0;
}
