// The stock hull robot3.3ds as the programs find it: in the current folder, else beside the
// program; found in neither, a message that says where it was looked for.
#include "cli/StockFile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "testing/ProgramOutput.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs the test from a folder of its own and goes back after it.
class StockFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(current);
    fs::create_directories(program);
    before = fs::current_path();
    fs::current_path(current);
  }
  void TearDown() override { fs::current_path(before); }

  TTempDir dir;
  const std::string current = dir.PathOf("current");
  const std::string program = dir.PathOf("program");
  fs::path before;
};

TEST_F(StockFile, IsLookedForInTheCurrentFolderThenBesideTheProgram) {
  const struct {
    const char* name;
    bool inCurrent, besideProgram;
    std::string path;
  } cases[] = {
      {"in the current folder", true, false, "hull.3ds"},
      {"beside the program", false, true, program + "/hull.3ds"},
      {"in both: the current folder's", true, true, "hull.3ds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(current + "/hull.3ds");
    fs::remove(program + "/hull.3ds");
    if (c.inCurrent) std::ofstream(current + "/hull.3ds") << "3DS";
    if (c.besideProgram) std::ofstream(program + "/hull.3ds") << "3DS";
    const vorlix::cli::TStockFile found = vorlix::cli::FindStockFile("hull.3ds", program);
    EXPECT_EQ(found.path, c.path);
    EXPECT_EQ(found.notFound, "");
    EXPECT_FALSE(found.IsMissing(vorlix::EFileError("File not found(hull.3ds)", "hull.3ds")));
  }
}

TEST_F(StockFile, FoundNowhereSaysWhereItLooked) {
  const vorlix::cli::TStockFile missing = vorlix::cli::FindStockFile("hull.3ds", program);
  EXPECT_EQ(missing.path, "hull.3ds") << "the reader then names it";
  const std::string here = fs::current_path().string();
  EXPECT_EQ(missing.notFound, "File not found(hull.3ds): looked in " + here + " and " + program);
  EXPECT_TRUE(missing.IsMissing(vorlix::EFileError("File not found(hull.3ds)", "hull.3ds")));
  EXPECT_FALSE(missing.IsMissing(vorlix::EFileError("File not found(other.3ds)", "other.3ds")));
  EXPECT_FALSE(missing.IsMissing(std::runtime_error("hull.3ds")));
  // Run from its own folder: one folder to name.
  EXPECT_EQ(vorlix::cli::FindStockFile("hull.3ds", here).notFound, "File not found(hull.3ds): looked in " + here);
  // An absolute path is the user's: not looked for elsewhere.
  const std::string absolute = current + "/none.3ds";
  EXPECT_EQ(vorlix::cli::FindStockFile(absolute, program).path, absolute);
  EXPECT_EQ(vorlix::cli::FindStockFile(absolute, program).notFound, "");
}

// vorlix-sim run from a folder without robot3.3ds: the build's copy beside it drives; a copy of the
// program where there is none says where it looked; --mesh keeps its path as given.
TEST_F(StockFile, VorlixSimFindsItsHullFromAnyFolder) {
  std::ofstream(current + "/drive.txt") << "0 S\n0.5 -\n";
  fs::copy_file(VORLIX_SIM, program + "/vorlix-sim");
  const struct {
    std::string commandLine;
    int status;
    std::string message;  // what it says; for a run, its CSV's header
  } cases[] = {
      {std::string(VORLIX_SIM) + " run drive.txt", 0, "time,chassis_x,"},
      {program + "/vorlix-sim run drive.txt", 1,
       "vorlix-sim: File not found(robot3.3ds): looked in " + fs::current_path().string() + " and " + program + "\n"},
      {std::string(VORLIX_SIM) + " run --mesh robot3.3ds drive.txt", 1, "vorlix-sim: File not found(robot3.3ds)\n"},
  };
  for (const auto& c : cases) {
    const TProgramOutput output = RunProgram(c.commandLine);
    EXPECT_EQ(output.status, c.status) << c.commandLine << ": " << output.text;
    EXPECT_EQ(output.text.find(c.message), c.status ? output.text.size() - c.message.size() : 0)
        << c.commandLine << ": " << output.text;
  }
}

}  // namespace
