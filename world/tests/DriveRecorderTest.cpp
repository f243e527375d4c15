// Recording a drive: what the file holds, that it reads back to the same frames bit for bit, that
// FILE appears only when the recording is closed, and what a killed recorder leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "physics/Newton.h"
#include "world/DriveRecorder.h"
#include "world/DriveReplay.h"
#include "world/DriveScript.h"

namespace {

// The table is indexed by character code, so the order of the letters does not matter and an empty
// string means no key held.
TKeyDownTable Keys(const std::string& letters) {
  TKeyDownTable keys{};
  for (char c : letters) keys[size_t(c)] = true;
  return keys;
}

// A file that cannot be opened also gives an empty string, so comparing with non-empty text checks
// that it exists too.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DriveRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("vorlix-record-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // One test takes the write permission off this folder; without giving it back, its entries
    // could not be removed.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name = "drive.txt") const { return (dir_ / name).string(); }
  // Only the opening is tried: the recorder is gone again at the end of the try block. An empty
  // result means that it opened without an error.
  std::string ErrorOpening(const std::string& path) const {
    try {
      TDriveRecorder recorder(path);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  std::filesystem::path dir_;
};

// Frame times as a window's clock gives them: not round in decimal, some not even close.
const double kDeltas[] = {
    0.1 + 0.2, 1.0 / 3, 0.016666666666666666, 0.017000000000000001, 4.9406564584124654e-324, 0, 0.034123456789012345};

TEST_F(DriveRecorderTest, FramesAndResetsReadBackBitForBitAndFileAppearsOnClose) {
  {
    TDriveRecorder recorder(Path());
    recorder.Frame(kDeltas[0], Keys(""));
    recorder.Frame(kDeltas[1], Keys("SQ"));  // written in table order: QS
    recorder.Reset();
    for (size_t i = 2; i < std::size(kDeltas); ++i) recorder.Frame(kDeltas[i], Keys("ZE"));
    EXPECT_FALSE(std::filesystem::exists(Path()));
    EXPECT_TRUE(std::filesystem::exists(recorder.PartialPath()));
    recorder.Close("1.00000,2.00000");
  }
  EXPECT_FALSE(std::filesystem::exists(Path() + ".partial"));
  const std::string text = Contents(Path());
  EXPECT_NE(text.find("frame 0.30000000000000004 -\nframe 0.33333333333333331 QS\n0.6333333333333333 reset\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n# last row: 1.00000,2.00000\n"), std::string::npos) << text;

  std::istringstream in(text);
  const TDriveScript script = ParseDrive(in);
  EXPECT_EQ(script.lastRow, "1.00000,2.00000");
  EXPECT_EQ(script.physics, std::to_string(NewtonWorldGetVersion()));
  TDriveReplay replay(script.events);
  ASSERT_TRUE(replay.Recorded());
  ASSERT_EQ(replay.FrameCount(), std::size(kDeltas));
  double time = 0;
  for (size_t i = 0; i < std::size(kDeltas); ++i) {
    const TReplayFrame frame = replay.Next();
    EXPECT_EQ(frame.deltaTime, kDeltas[i]) << i;  // exactly: the replay's physics must not differ
    time += kDeltas[i];
    EXPECT_EQ(frame.time, time) << i;
    EXPECT_EQ(frame.resets, i == 2 ? 1 : 0) << i;
    EXPECT_EQ(frame.keys, Keys(i == 0 ? "" : i == 1 ? "QS" : "EZ")) << i;
  }
  EXPECT_TRUE(replay.Done());
}

// A controller's commands are floats; the replay must give the motors the very same ones.
TEST_F(DriveRecorderTest, ControlledFramesReadBackToTheSameCommandsBetweenKeyFrames) {
  // Fractions with no exact binary form, both ends of the range, a tiny value, a negative zero and
  // a standstill.
  const TMotorSpeeds commands[] = {{0.3f, 0.8f}, {-1, 1}, {0.1f + 0.2f, -1.0f / 3}, {1e-7f, -0.0f}, {0, 0}};
  {
    TDriveRecorder recorder(Path());
    recorder.Frame(kDeltas[0], Keys("S"));
    for (const TMotorSpeeds& c : commands) recorder.Frame(kDeltas[1], c);
    recorder.Close("");
  }
  const std::string text = Contents(Path());
  // Nine significant digits bring a float back exactly, so 0.3f is written as 0.300000012.
  EXPECT_NE(text.find("\nwheels 0.33333333333333331 0.300000012 0.800000012\n"), std::string::npos) << text;
  std::istringstream in(text);
  TDriveReplay replay(ParseDrive(in).events);
  ASSERT_EQ(replay.FrameCount(), 1 + std::size(commands));
  // The key frame carries no commands, which is how a caller tells the two kinds of frame apart.
  EXPECT_FALSE(replay.Next().commands);
  for (const TMotorSpeeds& c : commands) {
    const TReplayFrame frame = replay.Next();
    ASSERT_TRUE(frame.commands);
    EXPECT_EQ(*frame.commands, c);
    EXPECT_EQ(frame.deltaTime, kDeltas[1]);
    // A frame with commands must not report held keys as well.
    EXPECT_EQ(std::count(frame.keys.begin(), frame.keys.end(), true), 0);
  }
}

// A recording in a world file names it first; other robots' commands are floats too, read back to
// the very same ones before the frame they drive.
TEST_F(DriveRecorderTest, TheWorldAndTheOtherRobotsCommandsReadBackExactly) {
  const TMotorSpeeds commands{0.1f + 0.2f, -1.0f / 3};
  {
    TDriveRecorder recorder(Path());
    recorder.World("/worlds/two.json");
    recorder.Frame(kDeltas[0], Keys("S"));
    recorder.RobotCommands("r2", commands);
    recorder.Frame(kDeltas[1], TMotorSpeeds{1, 1});
    recorder.Close("");
  }
  const std::string text = Contents(Path());
  EXPECT_NE(text.find("\nworld /worlds/two.json\nframe "), std::string::npos) << text;
  std::istringstream in(text);
  const TDriveScript script = ParseDrive(in);
  EXPECT_EQ(script.world, "/worlds/two.json");
  TDriveReplay replay(script.events);
  ASSERT_EQ(replay.FrameCount(), 2u);
  EXPECT_TRUE(replay.Next().robotCommands.empty());
  const TReplayFrame second = replay.Next();
  ASSERT_EQ(second.robotCommands.size(), 1u);
  EXPECT_EQ(second.robotCommands[0].first, "r2");
  EXPECT_EQ(second.robotCommands[0].second, commands);
  EXPECT_EQ(second.commands, (TMotorSpeeds{1, 1}));
  // The built-in world is named by no line.
  std::filesystem::remove(Path());
  {
    TDriveRecorder recorder(Path());
    recorder.World("");
    recorder.Close("");
  }
  EXPECT_EQ(Contents(Path()).find("\nworld "), std::string::npos);
}

// The recorder writes each line through to the file as it goes: a process killed in the middle
// leaves an existing FILE untouched and every frame recorded before the kill in FILE.partial,
// which still replays (without a last row to compare).
TEST_F(DriveRecorderTest, AKilledRecorderLeavesFileAsItWasAndThePartialRecordingBesideIt) {
  { std::ofstream(Path()) << "0 S\n"; }
  // FILE is written before the fork, so the child finds it already there.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGKILL cannot be caught, so neither Close nor the recorder's destructor runs in the child:
    // what is found later had reached the file by then.
    TDriveRecorder recorder(Path());
    for (int i = 0; i < 50; ++i) recorder.Frame(0.02, Keys("Q"));
    recorder.Reset();
    recorder.Frame(0.25, Keys(""));
    ::raise(SIGKILL);
  }
  int status = 0;
  // The files may be read only after the child has ended.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Contents(Path()), "0 S\n");
  std::istringstream partial(Contents(Path() + ".partial"));
  const TDriveScript script = ParseDrive(partial);
  // The last row is handed over in Close, which the child never reached.
  EXPECT_EQ(script.lastRow, "");
  TDriveReplay replay(script.events);
  EXPECT_EQ(replay.FrameCount(), 51u);
  // 50 x 0.02 + 0.25 = 1.25 s. The reset adds neither a frame nor time, and the sum of rounded
  // 0.02s calls for a comparison with tolerance.
  EXPECT_DOUBLE_EQ(replay.Duration(), 1.25);
}

// The message names the path that stood in the way: FILE itself when it is a folder or locked,
// FILE.partial when that cannot be created.
TEST_F(DriveRecorderTest, AnUnwritableFileIsAClearErrorAtOnce) {
  std::filesystem::create_directories(Path("folder"));
  { std::ofstream(Path("cut.txt.partial")) << "frame 0.5 S\n"; }
  EXPECT_EQ(ErrorOpening(Path("folder")), "cannot record to \"" + Path("folder") + "\": Is a directory");
  EXPECT_EQ(ErrorOpening(Path("no-such-folder/drive.txt")),
            "cannot record to \"" + Path("no-such-folder/drive.txt.partial") + "\": No such file or directory");
  EXPECT_EQ(ErrorOpening(Path("cut.txt")), "cannot record to \"" + Path("cut.txt") + "\": \"" +
                                               Path("cut.txt.partial") +
                                               "\" exists, a recording cut short; move it away first");
  // The refused opening must not have emptied the earlier recording.
  EXPECT_EQ(Contents(Path("cut.txt.partial")), "frame 0.5 S\n");
  // The checks above do not depend on permissions and have already run for root too.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes through file permissions";
  { std::ofstream(Path("locked.txt")) << "0 S\n"; }
  std::filesystem::permissions(Path("locked.txt"), std::filesystem::perms::owner_read);
  EXPECT_EQ(ErrorOpening(Path("locked.txt")), "cannot record to \"" + Path("locked.txt") + "\": Permission denied");
  // Read and execute without write: names in the folder can be looked up, but no file can be
  // created there.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(ErrorOpening(Path("new.txt")), "cannot record to \"" + Path("new.txt.partial") + "\": Permission denied");
}

}  // namespace
