// vorlix-sim as a user runs it: --help and --version, misuse named, another scene description.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/Version.h"
#include "testing/ProgramOutput.h"

namespace {

// Runs vorlix-sim with arguments (shell words) from the folder of robot3.3ds.
TProgramOutput Sim(const std::string& arguments) { return RunProgram(std::string(VORLIX_SIM) + " " + arguments); }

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
  };
  for (const auto& c : cases) {
    const TProgramOutput output = Sim(c.arguments);
    EXPECT_EQ(output.status, 2) << c.arguments;
    EXPECT_EQ(output.text.rfind("vorlix-sim: ", 0), 0u) << c.arguments << ": " << output.text;
    EXPECT_NE(output.text.find(c.named), std::string::npos) << c.arguments << ": " << output.text;
  }
}

// The stored scene as a file drives exactly as the one compiled in; a broken copy is an error
// that names the file and the place in it.
TEST(CommandLine, RunsInTheSceneDescriptionItIsGiven) {
  const TProgramOutput stored = Sim("run --duration 1");
  ASSERT_EQ(stored.status, 0) << stored.text;
  const TProgramOutput fromFile = Sim(std::string("run --duration 1 --scene ") + VORLIX_STORED_SCENE);
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_EQ(fromFile.text, stored.text);

  std::ifstream in(VORLIX_STORED_SCENE);
  std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string ground = "\"CubeHeight\": 10";
  ASSERT_NE(scene.find(ground), std::string::npos);
  scene.replace(scene.find(ground), ground.size(), "\"CubeHeight\": \"ten\"");
  const std::string broken = ::testing::TempDir() + "vorlix-broken.scene.json";
  std::ofstream(broken) << scene;
  const TProgramOutput error = Sim("run --duration 1 --scene " + broken);
  EXPECT_EQ(error.status, 1);
  EXPECT_EQ(error.text, "vorlix-sim: " + broken + ": GLGround.CubeHeight: expected a number, found a text\n");
  std::filesystem::remove(broken);

  const TProgramOutput missing = Sim("run --duration 1 --scene no-such.scene.json");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.text.find("no-such.scene.json"), std::string::npos) << missing.text;
}

}  // namespace
