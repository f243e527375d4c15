// The vorlix program's command line: --help and --version without a display, Qt's own options
// taken, anything else refused before the window opens.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "cli/Version.h"

namespace {

struct TOutput {
  int status = -1;
  std::string text;  // standard output, then standard error
};

// Runs the program with arguments (shell words). What it is asked here ends before any window, so
// the leak check stays off: Qt's platform plugins keep allocations to the end of the process that
// are no fault of the option handling (the window's own tests run with the leak check).
TOutput Vorlix(const std::string& arguments) {
  TOutput output;
  const std::string command =
      "ASAN_OPTIONS=detect_leaks=0 " + std::string(VORLIX_PROGRAM) + " " + arguments + " </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.text.append(buffer, n);
  const int status = pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

TEST(ProgramOptions, HelpAndVersionNeedNoDisplay) {
  const TOutput version = Vorlix("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.text, std::string("vorlix ") + kVorlixVersion + "\n");
  const TOutput help = Vorlix("-platform offscreen --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.text.find("Usage: vorlix"), std::string::npos) << help.text;
}

// Qt's offscreen platform takes -platform and lets the program get as far as its own options.
TEST(ProgramOptions, WhatNeitherQtNorTheProgramKnowsIsRefused) {
  for (const char* unknown : {"--bogus", "stray"}) {
    const TOutput output = Vorlix(std::string("-platform offscreen ") + unknown);
    EXPECT_EQ(output.status, 2) << unknown << ": " << output.text;
    EXPECT_NE(output.text.find(std::string("vorlix: The following argument was not expected: ") + unknown),
              std::string::npos)
        << output.text;
  }
}

}  // namespace
