// A controller driving the world's frames: held keys over it, its failure, and its recording,
// which the headless run replays to the same last row without it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "WorldFixture.h"
#include "testing/TempDir.h"
#include "world/DriveSession.h"
#include "world/HeadlessRun.h"
#include "world/StateTable.h"

namespace {

// Turns at (0.3, 0.8) for its first `healthy` calls, then throws.
class TTurnController : public TDriveController {
 public:
  explicit TTurnController(int healthy = 1 << 30) : FHealthy(healthy) {}
  TMotorSpeeds Control(const TRobotState& state) override {
    times.push_back(state.Field("time"));
    if (int(times.size()) > FHealthy) throw vorlix::Exception("lost the line");
    return MakeMotorSpeeds(0.3f, 0.8f);
  }
  const std::string& Name() const override { return FName; }
  std::vector<double> times;

 private:
  int FHealthy;
  std::string FName = "turn";
};

TKeyDownTable Keys(const std::string& letters) {
  TKeyDownTable keys{};
  for (char c : letters) keys[size_t(c)] = true;
  return keys;
}

TEST(DriveSession, AControllerDrivesUnlessAKeyIsHeldAndItsRecordingReplaysWithoutIt) {
  vxtest::TWorldBench bench;
  const std::string file =
      (std::filesystem::temp_directory_path() / ("vorlix-session-" + std::to_string(::getpid()) + ".txt")).string();
  std::string lastRow;
  {
    TDriveSession session(bench.world);
    auto controller = std::make_unique<TTurnController>();
    TTurnController& turn = *controller;
    session.SetController(std::move(controller));
    session.StartRecording(file);
    const double deltas[] = {0.016, 0.017, 0.016, 0.02, 0.016, 0.016};
    const char* held[] = {"", "", "Z", "", "", ""};
    for (size_t i = 0; i < std::size(deltas); ++i) {
      session.Frame(deltas[i], Keys(held[i]));
      if (i == 3) session.Reset();
      EXPECT_EQ(bench.world.LeftSpeed(), *held[i] ? -1.0f : 0.3f) << i;
    }
    // Called every 0.05 s of simulated time from 0, whatever the frames: 0.101 s of frames at x5
    // are 50 steps, of which every fifth is an instant of the controller; the state's time is
    // the simulated time in the window's seconds.
    ASSERT_EQ(turn.times.size(), 10u);
    EXPECT_EQ(turn.times[0], 0);
    EXPECT_DOUBLE_EQ(turn.times[3], 0.15 / 5);
    session.FinishRecording();
    lastRow = TStateTable(bench.world).CsvRow(session.Recorder()->Time());
  }
  const TDriveScript recording = ReadDrive(file);
  std::filesystem::remove(file);
  EXPECT_EQ(recording.lastRow, lastRow);
  THeadlessRun run;
  run.world.meshPath = bench.hull.Path();
  std::ostringstream csv;
  EXPECT_EQ(RunHeadless(run, recording.events, csv), lastRow);

  // The window's replay of it (vorlix --replay) ends on the same row, whatever the keyboard holds.
  vxtest::TWorldBench again;
  TDriveSession replay(again.world);
  replay.StartReplay(recording.events, "drive.txt");
  while (replay.Replaying()) replay.Frame(0.05, Keys("S"));
  EXPECT_EQ(replay.ReplayLastRow(), lastRow);
}

TEST(DriveSession, AFailingControllerIsDroppedAndTheKeyboardDrivesThatFrame) {
  vxtest::TWorldBench bench;
  TDriveSession session(bench.world);
  // Healthy at its calls at steps 0 and 5 (the first frame's eight steps), failing at step 10.
  session.SetController(std::make_unique<TTurnController>(2));
  session.Frame(0.016, Keys(""));
  EXPECT_EQ(bench.world.RightSpeed(), 0.8f);
  try {
    session.Frame(0.016, Keys("D"));
    FAIL() << "the controller's failure was not reported";
  } catch (const EControllerFailed& e) {
    EXPECT_STREQ(e.what(), "lost the line");
  }
  EXPECT_EQ(session.Controller(), nullptr);
  EXPECT_EQ(bench.world.RightSpeed(), 1.0f);
  session.Frame(0.016, Keys("Q"));
  EXPECT_EQ(bench.world.LeftSpeed(), 1.0f);
}

// Steers by its heading, so that when it is called shows in where the robot goes.
class TSteeringController : public TDriveController {
 public:
  TMotorSpeeds Control(const TRobotState& state) override {
    const float turn = float(std::sin(state.Field("chassis_yaw") * 0.05));
    return MakeMotorSpeeds(0.6f + 0.4f * turn, 0.6f - 0.4f * turn + 0.2f);
  }
  const std::string& Name() const override { return FName; }

 private:
  std::string FName = "steering";
};

TEST(DriveSession, TheWindowsUnevenFramesDriveAControllersRobotAsVorlixSimsDo) {
  vxtest::TWorldBench bench;
  TDriveSession session(bench.world);
  session.SetController(std::make_unique<TSteeringController>());
  for (int i = 0; i < 10; ++i)  // 0.5 s of the window's time in frames of 10, 15 and 25 ms
    for (const double frame : {0.01, 0.015, 0.025}) session.Frame(frame, Keys(""));
  const std::string windowRow = TStateTable(bench.world).CsvRow(0.5);

  TSteeringController steering;
  THeadlessRun run;
  run.world.meshPath = bench.hull.Path();
  run.controller = &steering;
  run.duration = 0.5;
  std::istringstream script("0 -\n");
  std::ostringstream csv;
  EXPECT_EQ(RunHeadless(run, ParseDriveScript(script), csv), windowRow);
}

TEST(HeadlessRun, AControllerIsCalledAtItsOwnPeriodWhateverTheFramesAndKeysOverrideIt) {
  vxtest::TWorldBench bench;
  const auto positions = [](const std::string& row) { return row.substr(row.find(',')); };
  std::string ended;
  for (const double frame : {1.0 / 60, 0.004, 0.002}) {
    TTurnController turn;
    THeadlessRun run;
    run.world.meshPath = bench.hull.Path();
    run.controller = &turn;
    run.frame = frame;
    run.duration = 0.5;
    std::istringstream script("0 -\n");
    std::ostringstream csv;
    const std::string last = RunHeadless(run, ParseDriveScript(script), csv);
    // 2.5 s of simulated time: 250 steps, a call every fifth from step 0.
    EXPECT_EQ(turn.times.size(), 50u) << frame;
    if (ended.empty()) ended = positions(last);
    EXPECT_EQ(positions(last), ended) << "frames of " << frame << " s";
  }
  TTurnController turn;
  THeadlessRun run;
  run.world.meshPath = bench.hull.Path();
  run.controller = &turn;
  run.duration = 0.5;
  std::istringstream script("0 -\n0.25 S\n");
  std::ostringstream csv;
  RunHeadless(run, ParseDriveScript(script), csv);
  EXPECT_EQ(turn.times.size(), 50u) << "still called while keys drive";
}

// A world of two robots side by side and a crate, in a world file; the second robot has a
// controller (which the tests stand in for, as Python is not theirs).
class DriveInWorld : public ::testing::Test {
 protected:
  DriveInWorld() {
    std::ofstream(dir.PathOf("turn.py")) << "def control(state):\n    return (0.3, 0.8)\n";
    std::ofstream(worldPath) << R"({"Scene": {"Objects": [
        {"Name": "Ground", "Class": "TGLCube", "CubeWidth": 500, "CubeHeight": 10, "CubeDepth": 500,
         "Position": [0, -5, 0], "Body": {"Static": true}},
        {"Name": "Crate1", "Class": "TGLCube", "CubeWidth": 10, "CubeHeight": 10, "CubeDepth": 10,
         "Position": [-40, 5, 60], "Body": {"Mass": 2, "Log": "crate1"}}]},
      "Robots": [{"Name": "robot"}, {"Name": "r2", "Position": [0, 0, 60], "TurnAngle": 10, "Controller": "turn.py"}]})";
    bench = LoadWorld(TWorldRequest{.worldPath = worldPath, .meshPath = hull.Path()});
  }
  TTestWorld& World() { return *bench->world; }
  std::string Text(const std::string& path) const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Replays the recording at path headless, in the world it names, without the world's controllers
  // (the recording holds what they gave); its last row.
  std::string Replayed(const std::string& path) const {
    THeadlessRun run;
    run.world.meshPath = hull.Path();
    std::ostringstream csv;
    return RunHeadless(run, ReadDrive(path), csv);
  }

  TTempDir dir;
  vxtest::THullFile hull;
  std::string worldPath = dir.PathOf("world.json");
  std::unique_ptr<TBench> bench;
};

// Gives (0.3, 0.8) for its first calls, then (-0.5, 0.5).
class TChangingController : public TDriveController {
 public:
  TMotorSpeeds Control(const TRobotState&) override {
    return ++FCalls <= 10 ? MakeMotorSpeeds(0.3f, 0.8f) : MakeMotorSpeeds(-0.5f, 0.5f);
  }
  const std::string& Name() const override { return FName; }

 private:
  int FCalls = 0;
  std::string FName = "changing";
};

TEST_F(DriveInWorld, ARecordingNamesItsWorldAndTheOtherRobotsCommandsAndReplaysToItsLastRow) {
  const std::string file = dir.PathOf("drive.txt");
  std::string lastRow;
  {
    TDriveSession session(World());
    session.SetController(1, std::make_unique<TChangingController>());
    session.StartRecording(file, worldPath);
    for (int frame = 0; frame < 30; ++frame) {
      session.Frame(1.0 / 60, Keys(frame < 20 ? "S" : "Q"));
      if (frame == 24) session.Reset();
    }
    session.FinishRecording();
    lastRow = TStateTable(World()).CsvRow(session.Recorder()->Time());
  }
  const std::string text = Text(file);
  EXPECT_NE(text.find("\nworld " + worldPath + "\n"), std::string::npos) << text;
  // Its controller's calls, at every fifth step: the first ten give (0.3, 0.8), then (-0.5, 0.5).
  EXPECT_NE(text.find("\nclock fixed\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ncontrol 0.00 r2 0.300000012 0.800000012\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ncontrol 0.50 r2 -0.5 0.5\n"), std::string::npos) << text;
  EXPECT_GT(std::abs(vxtest::YawDegrees(World().Robots()[1].robot->ChassisBody()) - 10), 20) << "r2 turned";
  EXPECT_EQ(Replayed(file), lastRow);

  // The window's replay, in a world whose second robot has its controller again, ends there too.
  const auto again = LoadWorld(TWorldRequest{.worldPath = worldPath, .meshPath = hull.Path()});
  TDriveSession replay(*again->world);
  replay.SetController(1, std::make_unique<TChangingController>());
  replay.StartReplay(ReadDrive(file).events, "drive.txt");
  while (replay.Replaying()) replay.Frame(0.05, Keys("S"));
  EXPECT_EQ(replay.ReplayLastRow(), lastRow);
}

// The keyboard drives the second robot for a while: its commands are recorded from the frame they
// drive, and the first robot's as the wheel commands it held.
TEST_F(DriveInWorld, ARecordingOfTheKeyboardDrivingAnotherRobotReplaysToItsLastRow) {
  const std::string file = dir.PathOf("drive.txt");
  std::string lastRow;
  {
    TDriveSession session(World());
    session.StartRecording(file, worldPath);
    const char* keys[] = {"S", "S", "S", "Q", "Q", "", "SE", "D", "", "S"};
    for (int frame = 0; frame < 40; ++frame) {
      if (frame == 10) session.SetDrivenRobot(1);
      if (frame == 30) session.SetDrivenRobot(0);
      session.Frame(1.0 / 60, Keys(keys[frame % 10]));
    }
    session.FinishRecording();
    lastRow = TStateTable(World()).CsvRow(session.Recorder()->Time());
  }
  const std::string text = Text(file);
  EXPECT_NE(text.find("\ndrive r2 1 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nwheels 0.016666666666666666 0 0\n"), std::string::npos) << text;
  EXPECT_EQ(Replayed(file), lastRow);
}

// A recording's "drive" lines name robots of its world after the first; vorlix-sim and the window
// say so before they play anything.
TEST(HeadlessRun, ARecordingThatDrivesARobotTheWorldHasNotIsAnErrorAtItsLine) {
  vxtest::TWorldBench bench;
  THeadlessRun run;
  run.world.meshPath = bench.hull.Path();
  for (const auto& [script, error] : std::vector<std::pair<std::string, std::string>>{
           {"frame 0.1 S\ndrive r9 1 1\nframe 0.1 S\n", "line 2: the world has no robot \"r9\""},
           {"frame 0.1 S\n\ndrive robot 1 1\nframe 0.1 S\n",
            "line 3: \"robot\" is the first robot, which frame and wheels lines drive"}}) {
    std::istringstream in(script);
    std::ostringstream csv;
    try {
      RunHeadless(run, ParseDrive(in), csv);
      ADD_FAILURE() << script;
    } catch (const vorlix::Exception& e) {
      EXPECT_EQ(e.what(), error);
    }
    EXPECT_EQ(csv.str(), "") << "nothing is run";
    TDriveSession session(bench.world);
    std::istringstream again(script);
    try {
      session.StartReplay(ParseDrive(again).events, "drive.txt");
      ADD_FAILURE() << script;
    } catch (const vorlix::Exception& e) {
      EXPECT_EQ(e.what(), error);
    }
    EXPECT_FALSE(session.Replaying());
  }
}

}  // namespace
