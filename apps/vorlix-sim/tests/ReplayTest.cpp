// Exact replay of a recorded drive without a window, the check against the recorded last row, and
// pictures of runs from the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "physics/Newton.h"
#include "world/DriveRecorder.h"
#include "world/DriveScript.h"
#include "world/DriveSession.h"
#include "world/HeadlessRun.h"
#include "world/StateTable.h"
#include "world/TestWorld.h"
#include "world/WorldModel.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  return text.substr(text.rfind('\n', end) + 1, end - text.rfind('\n', end));
}

struct TCommand {
  int status = -1;
  std::string out, err;
};

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vorlix-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  TCommand Sim(const std::string& arguments) const {
    TCommand result;
    const std::string command = std::string(VORLIX_SIM) + " " + arguments + " >" + Path("out") + " 2>" + Path("err");
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Contents(Path("out"));
    result.err = Contents(Path("err"));
    return result;
  }

  // The bench as the window builds it, from the built-in world.
  struct TBench {
    TWorldModel model = BuiltInWorldModel();
    TTestWorld world;
    TBench() {
      world.CreateWorldBodies(model);
      world.CreateRobots(model, model.scene->Scene());
    }
  };

  // Drives the bench as the window does, with frames of uneven length as a window's clock gives
  // them, a key change now and then and a "Reset world", and records it into file.
  static void RecordDrive(const std::string& file) {
    TBench bench;
    TDriveSession session(bench.world);
    session.StartRecording(file);
    const char* const keys[] = {"S", "SQ", "", "D", "E", "A"};  // no Z: the keyboard holds it below
    for (int frame = 0; frame < kRecordedFrames; ++frame) {
      TKeyDownTable held{};
      for (const char* c = keys[(frame / 25) % 6]; *c; ++c) held[size_t(*c)] = true;
      session.Frame(0.012 + 0.009 * std::sin(frame * 0.7) + (frame % 37 == 0 ? 0.04 : 0), held);
      if (frame == 100) session.Reset();
    }
    session.FinishRecording();
  }
  static constexpr int kRecordedFrames = 150;

  std::filesystem::path dir_;
};

TEST_F(ReplayTest, ARecordedDriveReplaysToTheRecordedLastRow) {
  RecordDrive(Path("drive.txt"));
  const TCommand run = Sim("run " + Path("drive.txt"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1 + kRecordedFrames);
  const std::string recordedRow =
      LastLine(Contents(Path("drive.txt"))).substr(std::strlen(TDriveRecorder::kLastRowPrefix));
  EXPECT_EQ(LastLine(run.out), recordedRow);
  EXPECT_NE(run.err.find("the last row matches the recording's"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("physics"), std::string::npos) << run.err;
}

// The window's replay: the recording's frames, whatever the keyboard holds meanwhile, end on the
// recorded last row; then the keyboard drives again.
TEST_F(ReplayTest, TheWindowsReplayEndsOnTheRecordedRowAndThenTheKeyboardDrives) {
  RecordDrive(Path("drive.txt"));
  TBench bench;
  TDriveSession session(bench.world);
  session.StartReplay(ReadDrive(Path("drive.txt")).events, "drive.txt");
  TKeyDownTable keyboard{};
  keyboard['Z'] = true;
  int frames = 0;
  for (; session.Replaying(); ++frames) {
    session.Frame(0.5, keyboard);
    EXPECT_FALSE(bench.world.LeftSpeed() == -1 && bench.world.RightSpeed() == -1) << "Z drove in frame " << frames;
  }
  EXPECT_EQ(frames, kRecordedFrames);
  EXPECT_EQ(session.ReplayLastRow(), ReadDrive(Path("drive.txt")).lastRow);

  session.Frame(0.1, keyboard);
  EXPECT_EQ(bench.world.LeftSpeed(), -1);
  EXPECT_EQ(bench.world.RightSpeed(), -1);
}

TEST_F(ReplayTest, ALastRowThatDiffersIsAFailureThatShowsBoth) {
  RecordDrive(Path("drive.txt"));
  std::string text = Contents(Path("drive.txt"));
  // One frame after the reset 0.1 s longer than recorded (every frame time is below 0.1 s:
  // "frame 0.0..."); before it, the reset's recorded time would lie in the past.
  const size_t frame = text.find("frame 0.0", text.find(" reset\n"));
  text[frame + 8] = '1';
  std::ofstream(Path("edited.txt")) << text;
  const TCommand run = Sim("run " + Path("edited.txt"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the last row differs from the recording's"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("recorded: " + LastLine(text).substr(12)), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("replayed: " + LastLine(run.out)), std::string::npos) << run.err;
}

// A recording of another physics, or of one from before recordings said which, is expected to end
// elsewhere: the replay says why and shows the rows, and that alone is no failure.
TEST_F(ReplayTest, ARecordingOfAnotherPhysicsSaysSoAndMayEndElsewhere) {
  RecordDrive(Path("drive.txt"));
  const std::string recorded = Contents(Path("drive.txt"));
  const std::string line = std::string(TDriveRecorder::kPhysicsPrefix) + std::to_string(NewtonWorldGetVersion()) + "\n";
  ASSERT_NE(recorded.find(line), std::string::npos) << recorded;
  const struct {
    const char* name;
    std::string physicsLine;
    const char* message;
  } cases[] = {
      {"another version", std::string(TDriveRecorder::kPhysicsPrefix) + "1\n", "made with physics version 1, this is"},
      {"no version", "", "does not say which physics it was made with"},
  };
  for (const auto& c : cases) {
    std::string text = recorded;
    text.replace(text.find(line), line.size(), c.physicsLine);
    // The last row as another physics would have left it.
    const size_t row = text.rfind(TDriveRecorder::kLastRowPrefix) + std::strlen(TDriveRecorder::kLastRowPrefix);
    text.replace(row, text.find(',', row) - row, "9.99999");
    std::ofstream(Path("other.txt")) << text;
    const TCommand run = Sim("run " + Path("other.txt"));
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("the last row differs from the recording's"), std::string::npos)
        << c.name << ": " << run.err;
  }
}

TEST_F(ReplayTest, ARecordingCutShortStillReplaysAndSaysItHasNoLastRow) {
  std::ofstream(Path("cut.txt")) << "frame 0.016 S\nframe 0.017 S\n";
  const TCommand run = Sim("run " + Path("cut.txt"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);
  EXPECT_NE(run.err.find("no last row"), std::string::npos) << run.err;
}

TEST_F(ReplayTest, BadRecordingsAndMisusedOptionsAreErrors) {
  std::ofstream(Path("torn.txt")) << "frame 0.016 S\nframe 0.01";
  std::ofstream(Path("drive.txt")) << "frame 0.016 S\n";
  const struct {
    std::string arguments;
    int status;
    std::string error;
  } cases[] = {
      {"run " + Path("torn.txt"), 1, "line 2: "},
      {"run --frame 0.02 " + Path("drive.txt"), 2, "--frame"},
      {"run --duration 3 " + Path("drive.txt"), 2, "--duration"},
  };
  for (const auto& c : cases) {
    const TCommand run = Sim(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.arguments << "\n" << run.err;
  }
}

TEST_F(ReplayTest, ARunBecomesAPictureEitherWay) {
  std::ofstream(Path("drive.txt")) << "0 S\n1 Q\n";
  const TCommand run = Sim("run --plot " + Path("run.svg") + " " + Path("drive.txt"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1 + 120);  // the CSV still goes out
  EXPECT_NE(Contents(Path("run.svg")).find("<svg"), std::string::npos);

  std::ofstream(Path("run.csv")) << run.out;
  const TCommand plot = Sim("plot " + Path("run.csv") + " -o " + Path("run.png"));
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(Contents(Path("run.png")).substr(1, 3), "PNG");

  std::ofstream(Path("bad.csv")) << TStateTable(TBench().world).CsvHeader() << "\n1,2\n";
  const TCommand bad = Sim("plot " + Path("bad.csv") + " -o " + Path("bad.png"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("line 2: "), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(Path("bad.png")));
  EXPECT_EQ(Sim("plot " + Path("run.csv") + " -o " + Path("run.gif")).status, 2);
}

}  // namespace
