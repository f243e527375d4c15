// The vorlix program's command line: --help and --version without a display, Qt's own options
// taken, anything else refused before the window opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/Version.h"
#include "testing/ProgramOutput.h"

namespace {

// Runs the program with arguments (shell words). What it is asked here ends before any window, so
// the leak check stays off: Qt's platform plugins keep allocations to the end of the process that
// are no fault of the option handling (the window's own tests run with the leak check).
TProgramOutput Vorlix(const std::string& arguments) {
  return RunProgram("ASAN_OPTIONS=detect_leaks=0 " + std::string(VORLIX_PROGRAM) + " " + arguments);
}

TEST(ProgramOptions, HelpAndVersionNeedNoDisplay) {
  const TProgramOutput version = Vorlix("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.text, std::string("vorlix ") + kVorlixVersion + "\n");
  const TProgramOutput help = Vorlix("-platform offscreen --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.text.find("Usage: vorlix"), std::string::npos) << help.text;
}

// Without a display the window cannot open: said before Qt would abort, with status 1. --help and
// --version need none.
TEST(ProgramOptions, NoDisplayIsAMessageAndStatus1) {
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  const std::string notSet = "vorlix: no display (DISPLAY is not set; ";
  const struct {
    std::string environment, arguments;
    int status;
    std::string message;
  } cases[] = {
      {noDisplay, "", 1, notSet},
      {noDisplay + "QT_QPA_PLATFORM=xcb ", "", 1, notSet},
      {noDisplay, "-platform xcb", 1, notSet},
      // A display number that no X server serves.
      {noDisplay + "DISPLAY=:4711 ", "", 1, "vorlix: no display (cannot connect to the X server of DISPLAY=:4711; "},
      {noDisplay, "--version", 0, "vorlix "},
      {noDisplay, "--help", 0, "An interactive test bench"},
  };
  for (const auto& c : cases) {
    const TProgramOutput output =
        RunProgram(c.environment + "ASAN_OPTIONS=detect_leaks=0 " + VORLIX_PROGRAM + " " + c.arguments);
    EXPECT_EQ(output.status, c.status) << c.environment << c.arguments << ": " << output.text;
    EXPECT_EQ(output.text.rfind(c.message, 0), 0u) << c.environment << c.arguments << ": " << output.text;
  }
}

// Qt's offscreen platform takes -platform and lets the program get as far as its own options.
TEST(ProgramOptions, WhatNeitherQtNorTheProgramKnowsIsRefused) {
  for (const char* unknown : {"--bogus", "stray"}) {
    const TProgramOutput output = Vorlix(std::string("-platform offscreen ") + unknown);
    EXPECT_EQ(output.status, 2) << unknown << ": " << output.text;
    EXPECT_NE(output.text.find(std::string("vorlix: The following argument was not expected: ") + unknown),
              std::string::npos)
        << output.text;
  }
}

// A robot file that cannot be built from is said on the terminal, before the window opens.
TEST(ProgramOptions, ABadRobotFileIsRefusedNamingTheFileAndTheField) {
  const std::string path = ::testing::TempDir() + "vorlix-misspelt-robot.json";
  std::ofstream(path) << R"({"Robot": {"Mass": 15, "WheelRadius": 5}})";
  const TProgramOutput output = Vorlix("-platform offscreen --robot " + path);
  EXPECT_EQ(output.status, 1) << output.text;
  EXPECT_NE(output.text.find("vorlix: " + path + ": Robot: unknown field \"WheelRadius\""), std::string::npos)
      << output.text;
  std::filesystem::remove(path);
}

// As a robot file: the world is read before the window opens.
TEST(ProgramOptions, ABadWorldFileIsRefusedNamingTheFileAndTheField) {
  const std::string path = ::testing::TempDir() + "vorlix-bad-world.json";
  const struct {
    const char* world;
    std::string message;
  } cases[] = {
      {R"({"Scene": {"Objects": [{"Name": "Crate1", "Class": "TGLCube", "CubeWidth": 10, "CubeHeight": 10,
           "CubeDepth": 10, "Body": {"Mass": 0}}]}})",
       path + ": Crate1.Body.Mass: must be > 0"},
      {R"({"Scene": {"Objects": []}, "Robots": [{"Name": "a", "Controler": "go.py"}]})",
       path + ": Robots[0]: unknown field \"Controler\""},
      {nullptr, "File not found(" + path + ")"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(path);
    if (c.world) std::ofstream(path) << c.world;
    const TProgramOutput output = Vorlix("-platform offscreen --world " + path);
    EXPECT_EQ(output.status, 1) << output.text;
    EXPECT_NE(output.text.find("vorlix: " + c.message + "\n"), std::string::npos) << output.text;
  }
  std::filesystem::remove(path);
}

TEST(ProgramOptions, ASpeedThatIsNotOfferedIsRefused) {
  for (const char* speed : {"3", "0", "fast"}) {
    const TProgramOutput output = Vorlix(std::string("-platform offscreen --speed ") + speed);
    EXPECT_EQ(output.status, 2) << speed << ": " << output.text;
    EXPECT_NE(output.text.find("FACTOR is one of 0.25, 0.5, 1, 2, 5, 10"), std::string::npos) << output.text;
  }
}

}  // namespace
