// vorlix-sim as a user runs it: --help and --version, misuse named, another scene description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/Version.h"
#include "testing/ProgramOutput.h"

namespace {

// Runs vorlix-sim with arguments (shell words) from the folder of robot3.3ds.
TProgramOutput Sim(const std::string& arguments) { return RunProgram(std::string(VORLIX_SIM) + " " + arguments); }

// Help is asked of the program, of a command by its long flag and of another by its short one; the
// usage line must begin with the program's name each time, even when a command follows it.
TEST(CommandLine, HelpAndVersionSucceed) {
  const TProgramOutput version = Sim("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.text, std::string("vorlix-sim ") + kVorlixVersion + "\n");
  for (const char* help : {"--help", "run --help", "mesh -h"}) {
    const TProgramOutput output = Sim(help);
    EXPECT_EQ(output.status, 0) << help;
    EXPECT_NE(output.text.find("Usage: vorlix-sim"), std::string::npos) << help << ": " << output.text;
  }
}

// Status 2 is kept for a wrong command line, while a file that cannot be used gives 1. The empty
// case parses well and is turned down only at the end of main, where no command was chosen.
TEST(CommandLine, AMisuseIsStatusTwoAndNamesWhatIsWrong) {
  const struct {
    const char* arguments;
    const char* named;
  } cases[] = {
      {"", "a command is needed"},
      {"fly", "fly"},
      {"mesh", "FILE is required"},
      {"run --bogus", "--bogus"},
      {"run --frame 0", "--frame: needs a number of seconds above 0, not \"0\""},
      {"run --duration soon", "--duration: needs a number of seconds above 0, not \"soon\""},
      {"run --frame", "--frame"},
      {"run --scene", "--scene"},
      {"run one.txt two.txt", "two.txt"},
      {"run --robot robots/stock.json --mesh robot3.3ds", "excludes"},
  };
  for (const auto& c : cases) {
    const TProgramOutput output = Sim(c.arguments);
    EXPECT_EQ(output.status, 2) << c.arguments;
    // rfind from position 0 can match only at the very start, so this asks whether the text begins
    // with the program's name.
    EXPECT_EQ(output.text.rfind("vorlix-sim: ", 0), 0u) << c.arguments << ": " << output.text;
    EXPECT_NE(output.text.find(c.named), std::string::npos) << c.arguments << ": " << output.text;
  }
}

// The stored scene as a file drives exactly as the one compiled in; a broken copy is an error
// that names the file and the place in it.
TEST(CommandLine, RunsInTheSceneDescriptionItIsGiven) {
  // Without SCRIPT the drive is read from standard input, and --duration sets the length in place
  // of the last event's time plus 1.
  const TProgramOutput stored = Sim("run --duration 1");
  ASSERT_EQ(stored.status, 0) << stored.text;
  const TProgramOutput fromFile = Sim(std::string("run --duration 1 --scene ") + VORLIX_STORED_SCENE);
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_EQ(fromFile.text, stored.text);

  std::ifstream in(VORLIX_STORED_SCENE);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string ground = "\"CubeHeight\": 10";
  // This has to stop the test on failure, as replace throws when given npos for its position.
  ASSERT_NE(scene.find(ground), std::string::npos);
  scene.replace(scene.find(ground), ground.size(), "\"CubeHeight\": \"ten\"");
  const std::string broken = ::testing::TempDir() + "vorlix-broken.scene.json";
  // The unnamed stream is destroyed at the end of the statement, so the file is flushed and closed
  // before the program reads it.
  std::ofstream(broken) << scene;
  const TProgramOutput error = Sim("run --duration 1 --scene " + broken);
  EXPECT_EQ(error.status, 1);
  // Comparing the whole text also shows that no CSV came out before the error.
  EXPECT_EQ(error.text, "vorlix-sim: " + broken + ": GLGround.CubeHeight: expected a number, found a text\n");
  std::filesystem::remove(broken);

  const TProgramOutput missing = Sim("run --duration 1 --scene no-such.scene.json");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.text.find("no-such.scene.json"), std::string::npos) << missing.text;
}

// The stock robot's file drives byte for byte as the stock robot: straight, in place, forward then
// back, across a reset, and into the pillar.
TEST(RobotFile, TheStockRobotsFileDrivesExactlyAsTheStockRobot) {
  // Each run lasts until one second after its last event: the first script ends at 2, so it runs
  // for 3 s, and the last one for 7 s.
  for (const char* script :
       {"0 S\n2 -\n", "0 QE\n2 -\n", "0 Q\n1 Z\n3 -\n", "0 S\n1.5 reset\n2 D\n3 -\n", "0 Z\n6 -\n"}) {
    // The script holds real line breaks, which the single quotes carry through the shell. printf
    // takes it as its format, so a script added here must hold no %, backslash or single quote.
    const std::string feed = std::string("printf '") + script + "' | ";
    const TProgramOutput stock = RunProgram(feed + VORLIX_SIM + " run");
    ASSERT_EQ(stock.status, 0) << stock.text;
    const TProgramOutput fromFile = RunProgram(feed + VORLIX_SIM + " run --robot robots/stock.json");
    EXPECT_EQ(fromFile.status, 0) << fromFile.text;
    // A plain comparison keeps a failure from printing both CSVs in full; the script is enough to
    // tell which drive differed.
    EXPECT_TRUE(fromFile.text == stock.text) << script;
  }
}

TEST(RobotFile, ABadRobotFileIsStatusOneAndNamesTheFileAndTheField) {
  const std::string path = ::testing::TempDir() + "vorlix-sim-misspelt-robot.json";
  // A misspelt field must stop the run, or the robot would drive with a value its file never gave.
  std::ofstream(path) << R"({"Robot": {"Mass": 15, "WheelRadius": 5, "Hull": {"File": "robot3.3ds"}}})";
  const TProgramOutput misspelt = Sim("run --duration 0.1 --robot " + path);
  EXPECT_EQ(misspelt.status, 1);
  EXPECT_EQ(misspelt.text, "vorlix-sim: " + path + ": Robot: unknown field \"WheelRadius\"\n");
  std::filesystem::remove(path);
}

TEST(RobotFile, TheSampleRobotsDriveAndTheirHullsAreReported) {
  for (const char* robot : {"round", "long"}) {
    const TProgramOutput run = Sim(std::string("run --duration 0.5 --robot robots/") + robot + ".json");
    EXPECT_EQ(run.status, 0) << robot << ": " << run.text;
  }
  const TProgramOutput mesh = Sim("mesh robots/round-hull.gltf robots/long-hull.stl");
  EXPECT_EQ(mesh.status, 0) << mesh.text;
  // Each report is one line whatever it contains, so two files give exactly two line breaks.
  EXPECT_EQ(std::count(mesh.text.begin(), mesh.text.end(), '\n'), 2);
  // A report has the key "error" only when its file could not be read or its hull built.
  EXPECT_EQ(mesh.text.find("error"), std::string::npos) << mesh.text;
}

}  // namespace
