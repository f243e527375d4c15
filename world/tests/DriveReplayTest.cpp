// Playing a drive script frame by frame: timed key lines in frames of a fixed length, a recording
// in its own frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "world/DriveReplay.h"
#include "world/DriveScript.h"

namespace {

// Feeds short script texts through ParseDrive into a TDriveReplay, then steps the replay with
// Next() until Done() and compares frame lengths, end times, held keys, resets and commands with
// exact values. Timed key lines are cut into frames of the given length, while a recording brings
// its own. With the default duration of -1 a timed script runs one second past its last line. The
// later tests stop at the parser: they look at the world, last row and physics version it returns,
// or at the message it throws.
TDriveReplay Replay(const std::string& script, double frame = 1.0 / 60, double duration = -1) {
  std::istringstream in(script);
  return TDriveReplay(ParseDrive(in).events, frame, duration);
}

// Frame n ends at n / 60 s; a line belongs to the first frame whose end is at or after its time.
TEST(DriveReplay, TimedLinesTakeEffectInTheFrameThatReachesThem) {
  // Frame 3 ends at 0.05 s, so the reset and the Q at 0.05 both land in it. Frame 6 ends at 0.1 s
  // and releases the keys. That gives S for frames 1 and 2, Q for 3 to 5, and nothing held from 6
  // on.
  TDriveReplay replay = Replay("0 S\n0.05 reset\n0.05 Q\n0.1 -\n");
  EXPECT_FALSE(replay.Recorded());
  ASSERT_EQ(replay.FrameCount(), 66u);  // 0.1 s and one second more
  std::string keys;
  int resetFrame = 0;
  for (int n = 1; !replay.Done(); ++n) {
    const TReplayFrame frame = replay.Next();
    EXPECT_EQ(frame.deltaTime, 1.0 / 60);
    // The expected time is a product, not a running sum: adding 1/60 again and again would gather
    // rounding errors, and this comparison is exact.
    EXPECT_EQ(frame.time, n * (1.0 / 60));
    // A later frame with a reset would overwrite the number, so the check for 3 below also shows
    // that the reset is not given again.
    if (frame.resets) resetFrame = n;
    keys += frame.keys['S'] ? 'S' : frame.keys['Q'] ? 'Q' : '-';
  }
  EXPECT_EQ(resetFrame, 3);
  EXPECT_EQ(keys.substr(0, 8), "SSQQQ---");
  EXPECT_EQ(replay.Time(), 66 * (1.0 / 60));
}

TEST(DriveReplay, FrameLengthAndDurationApplyToTimedLines) {
  // The explicit 2 s replaces the usual end of one second after the last line: 2 / 0.25 is 8
  // frames, where the default would give 4.
  TDriveReplay replay = Replay("0 S\n", 0.25, 2);
  EXPECT_EQ(replay.FrameCount(), 8u);
  EXPECT_EQ(replay.Duration(), 2);
  // With no line at all the extra second counts from 0, so an empty script still plays 60 frames.
  EXPECT_EQ(Replay("").FrameCount(), 60u);
}

TEST(DriveReplay, ARecordingGivesItsOwnFramesWithTheResetsBetween) {
  // The 99s would show up in the frame count and duration if a recording did not ignore them. Both
  // reset lines stand at 0.5, the sum of the frames before them, and are counted together in the
  // frame that follows.
  TDriveReplay replay = Replay("# recorded\nframe 0.5 S\n0.5 reset\n0.5 reset\nframe 0.25 -\nframe 0.125 DQ\n", 99, 99);
  ASSERT_TRUE(replay.Recorded());
  EXPECT_EQ(replay.FrameCount(), 3u);
  EXPECT_EQ(replay.Duration(), 0.875);
  // The lengths are sums of powers of two, so the running times 0.5, 0.75 and 0.875 are exact and
  // can be compared without a tolerance.
  const struct {
    double deltaTime, time;
    int resets;
    // One of the keys held in the frame, or 0 when its line holds none.
    char key;
  } expected[] = {{0.5, 0.5, 0, 'S'}, {0.25, 0.75, 2, 0}, {0.125, 0.875, 0, 'D'}};
  for (const auto& e : expected) {
    const TReplayFrame frame = replay.Next();
    EXPECT_EQ(frame.deltaTime, e.deltaTime);
    EXPECT_EQ(frame.time, e.time);
    EXPECT_EQ(frame.resets, e.resets);
    // The row with D stands for the line "DQ", so two keys must be down there, one for S and none
    // for 0.
    EXPECT_EQ(std::count(frame.keys.begin(), frame.keys.end(), true), e.key ? (e.key == 'D' ? 2 : 1) : 0);
    if (e.key) {
      EXPECT_TRUE(frame.keys[size_t(e.key)]);
    }
  }
  EXPECT_TRUE(replay.Done());
  EXPECT_EQ(replay.FramesDone(), 3u);
}

// Returns an empty string when the script parses, which matches no expected message, so a bad
// script that is accepted fails its case.
std::string ErrorOf(const std::string& script) {
  std::istringstream in(script);
  try {
    ParseDrive(in);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// "drive" lines give other robots their commands before the next frame; the world line names
// the world, spaces and all.
TEST(Recording, ReadsItsWorldAndTheOtherRobotsCommandsBeforeTheirFrames) {
  std::istringstream in(
      "world /worlds/two robots.json\nframe 0.25 S\ndrive r2 0.5 -0.25\ndrive r3 1 1\n"
      "frame 0.25 -\ndrive r2 0 0\n0.5 reset\nframe 0.25 Q\n");
  const TDriveScript script = ParseDrive(in);
  EXPECT_EQ(script.world, "/worlds/two robots.json");
  TDriveReplay replay(script.events);
  ASSERT_EQ(replay.FrameCount(), 3u);
  // The drive lines come after the first frame line, so they belong to the second frame and must
  // not show here.
  EXPECT_TRUE(replay.Next().robotCommands.empty());
  const TReplayFrame second = replay.Next();
  ASSERT_EQ(second.robotCommands.size(), 2u);
  EXPECT_EQ(second.robotCommands[0], std::make_pair(std::string("r2"), TMotorSpeeds{0.5f, -0.25f}));
  EXPECT_EQ(second.robotCommands[1], std::make_pair(std::string("r3"), TMotorSpeeds{1, 1}));
  EXPECT_EQ(second.time, 0.5);
  const TReplayFrame third = replay.Next();
  EXPECT_EQ(third.resets, 1);
  // Commands are listed only for the frame they precede: r3 had one before the second frame and is
  // absent here. The reset line between the drive line and the frame does not drop r2's command.
  ASSERT_EQ(third.robotCommands.size(), 1u);
  EXPECT_EQ(third.robotCommands[0].second, (TMotorSpeeds{0, 0}));
}

TEST(Recording, ReadsTheLastRowAndThePhysicsVersion) {
  // Only the first word after "# physics: " is the version, while the last row is kept whole.
  std::istringstream in("# physics: 7 (a comment may go on)\nframe 0.25 S\n# last row: 0.25000,1.00000\n");
  const TDriveScript script = ParseDrive(in);
  EXPECT_EQ(script.lastRow, "0.25000,1.00000");
  EXPECT_EQ(script.physics, "7");
  // A recording without the physics line still parses and leaves the version empty.
  std::istringstream old("frame 0.25 S\n");
  EXPECT_EQ(ParseDrive(old).physics, "");
}

// A recording's lines are written one by one by a window that may be killed: a line without its
// end is one that was cut.
TEST(Recording, ATruncatedOrGarbledRecordingIsAnErrorWithItsLine) {
  // A missing line end is reported even where the words look complete, as in "drive r2 0.5 0.5",
  // since the last number may have lost digits. Frame lines carry lengths, not times, so going
  // back is judged on their sum: 0.5 + 0.05 is 0.55, which is before the reset at 0.6.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"frame 0.016 S\nframe 0.01", "line 2: cut short (no line end)"},
      {"frame 0.016 S\n# last row: 0.01600,1.0", "line 2: cut short (no line end)"},
      {"frame 0.016\n", "line 1: expected \"frame SECONDS KEYS\""},
      {"frame 0.016 S Q\n", "line 1: expected \"frame SECONDS KEYS\""},
      {"frame soon S\n", "line 1: \"soon\" is not a time in seconds"},
      {"frame -0.1 S\n", "line 1: \"-0.1\" is not a time in seconds"},
      {"frame 0.1 SX\n", "line 1: \"X\" is not a driving key (A, Q, E, D, Z, S)"},
      {"0 S\nframe 0.1 S\n", "line 2: a frame line among timed key lines (a recording has frame and reset lines only)"},
      {"frame 0.1 S\n0.2 Q\n", "line 2: a timed key line in a recording (a recording has frame and reset lines only)"},
      {"frame 0.5 S\n0.6 reset\nframe 0.05 S\n", "line 3: times must not go back"},
      {"frame 0.1 S\n# last row: 0.1,2\nframe 0.1 S\n", "line 3: a frame after the last row"},
      {"frame 0.1 S\n# last row: 0.1, 2\n", "line 2: expected one CSV row after \"# last row: \""},
      {"wheels 0.016 0.5 0.5\nwheels 0.016 0.5", "line 2: cut short (no line end)"},
      {"wheels 0.016 0.5\n", "line 1: expected \"wheels SECONDS LEFT RIGHT\""},
      {"wheels 0.016 S\n", "line 1: expected \"wheels SECONDS LEFT RIGHT\""},
      {"wheels 0.016 1.5 0\n", "line 1: \"1.5\" is not a wheel command (a number from -1 to 1)"},
      {"wheels 0.016 0 nan\n", "line 1: \"nan\" is not a wheel command (a number from -1 to 1)"},
      {"wheels 0.016 0 0.5x\n", "line 1: \"0.5x\" is not a wheel command (a number from -1 to 1)"},
      {"0 S\nwheels 0.1 0 0\n",
       "line 2: a frame line among timed key lines (a recording has frame and reset lines only)"},
      {"drive r2 0.5\n", "line 1: expected \"drive ROBOT LEFT RIGHT\""},
      {"drive r2 0.5 0.5 0.5\n", "line 1: expected \"drive ROBOT LEFT RIGHT\""},
      {"drive r2 0.5 2\n", "line 1: \"2\" is not a wheel command (a number from -1 to 1)"},
      {"frame 0.1 S\ndrive r2 0.5 0.5", "line 2: cut short (no line end)"},
      {"0 S\ndrive r2 0 0\n",
       "line 2: a frame line among timed key lines (a recording has frame and reset lines only)"},
      {"frame 0.1 S\nworld w.json\n", "line 2: a world line after the frames (the world is named before them)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.script), c.error) << c.script;
}

}  // namespace
