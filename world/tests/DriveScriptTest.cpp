// Drive scripts: timed key lines, resets, comments, their bounds and their errors.
#include "world/DriveScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Errors.h"

namespace {

// Checks how ParseDriveScript turns a stream of timed key lines into a list of events, and how it
// refuses bad text, scripts over their limits and streams that fail. The ErrorOf helpers turn a
// thrown exception into its message, or an empty string when the script is accepted, so each
// refusal can be compared word for word. The last test goes through ReadDriveScript, which puts
// the file's path in front of the parser's message.
std::string ErrorOf(std::istream& in, const TDriveScriptLimits& limits = {}) {
  try {
    ParseDriveScript(in, limits);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string ErrorOf(const std::string& script) {
  std::istringstream in(script);
  return ErrorOf(in);
}

TEST(DriveScript, ReadsKeysResetsAndComments) {
  std::istringstream in("# a drive\n0 S\n\n1.5 QD\n2 reset\n2 -\n");
  const auto events = ParseDriveScript(in);
  // Six lines give four events, as the comment and the blank line leave none. The reset and the
  // release share the time 2, so equal times are allowed.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].keys, "S");
  EXPECT_EQ(events[1].time, 1.5);
  EXPECT_EQ(events[1].keys, "QD");
  EXPECT_TRUE(events[2].reset);
  // A "-" line is an event with no keys, and only the reset flag being false marks it as a
  // release.
  EXPECT_EQ(events[3].keys, "");
  EXPECT_FALSE(events[3].reset);
}

TEST(DriveScript, BadLinesAreErrorsWithTheirLineNumber) {
  const struct {
    // A std::string, not a char pointer, because one script holds a zero byte that would otherwise
    // end it early.
    std::string script;
    std::string error;
  } cases[] = {
      {"0 S\nsoon S\n", "line 2: \"soon\" is not a time in seconds"},
      {"-1 S\n", "line 1: \"-1\" is not a time in seconds"},
      {"1 S\n0.5 Q\n", "line 2: times must not go back"},
      {"1\n", "line 1: expected keys (letters of AQEDZS, or -) or \"reset\" after the time"},
      {"1 SX\n", "line 1: \"X\" is not a driving key (A, Q, E, D, Z, S)"},
      {"1 s\n", "line 1: \"s\" is not a driving key (A, Q, E, D, Z, S)"},
      {"1 S now\n", "line 1: unexpected \"now\""},
      // Times are decimal numbers of seconds, nothing else.
      {"0x10 S\n", "line 1: \"0x10\" is not a time in seconds"},
      {"inf S\n", "line 1: \"inf\" is not a time in seconds"},
      {"nan S\n", "line 1: \"nan\" is not a time in seconds"},
      {"+1 S\n", "line 1: \"+1\" is not a time in seconds"},
      {"1e S\n", "line 1: \"1e\" is not a time in seconds"},
      {"1e309 S\n", "line 1: \"1e309\" is not a time in seconds"},
      // Text only, one line at a time.
      {std::string("0 S\n1 Q\0\n", 10), "line 2: not text (byte 0x00 at column 4)"},
      {"0 S\x7f\n", "line 1: not text (byte 0x7F at column 4)"},
      {"# " + std::string(4095, '#') + "\n", "line 1: longer than 4096 bytes"},
  };
  // The cut keeps the script of 4097 bytes from flooding a failure's output.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.script), c.error) << c.script.substr(0, 40);
}

TEST(DriveScript, TinyTimesLineEndsAndTheLongestLineAreAccepted) {
  // The comment line is 2 + 4094 = 4096 bytes, exactly the longest allowed. The last line has no
  // line end, which is accepted here though a recording line would be refused for it.
  std::istringstream in("1e-400 reset\n1e-320 S\r\n.5 Q\n2. D\n1e+1 -\n# " + std::string(4094, '#') + "\n3e1 S");
  const auto events = ParseDriveScript(in);
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].time, 0.0);  // below the smallest double: no time at all
  EXPECT_TRUE(events[0].reset);
  EXPECT_EQ(events[1].time, 1e-320);  // a subnormal double
  EXPECT_EQ(events[1].keys, "S");
  EXPECT_EQ(events[2].time, 0.5);
  EXPECT_EQ(events[3].time, 2.0);
  EXPECT_EQ(events[4].time, 10.0);
  EXPECT_EQ(events[5].time, 30.0);
}

// A script without end, of lines that are each fine, stops at the limits.
TEST(DriveScript, AScriptBeyondItsLimitsIsRefused) {
  TDriveScriptLimits limits;
  limits.mostLines = 100;
  limits.mostBytes = 1000;
  std::string lines;
  // 101 lines of 4 bytes are 404 bytes, well under the 1000 allowed, so only the line limit can be
  // what stops them.
  for (int i = 0; i < 101; ++i) lines += "1 S\n";
  std::istringstream many(lines);
  EXPECT_EQ(ErrorOf(many, limits), "more than 100 lines, the most a drive script may hold");
  std::istringstream large(std::string(1001, '#'));
  // The 1001 bytes form a single line, so the line limit must lie above that for the total size to
  // be the limit that is hit.
  limits.longestLine = 2000;
  EXPECT_EQ(ErrorOf(large, limits), "larger than 1000 bytes, the most a drive script may hold");
}

// A stream whose reading fails after its first line, as a disk or a network file system can.
class TFailingBuffer : public std::streambuf {
 protected:
  // The stream calls this whenever its buffer is used up: the first call hands out the 4 bytes of
  // the line without the closing zero, the second throws. std::istream catches that and sets
  // badbit instead of passing it on.
  int_type underflow() override {
    if (FGiven) throw std::ios_base::failure("device error");
    FGiven = true;
    setg(FLine, FLine, FLine + 4);
    return traits_type::to_int_type(FLine[0]);
  }

 private:
  char FLine[5] = "0 S\n";
  bool FGiven = false;
};

TEST(DriveScript, AReadErrorIsNotTheEndOfTheScript) {
  TFailingBuffer buffer;
  std::istream in(&buffer);
  // Taking the failure for the end would return the one event already read, and a script cut short
  // would look complete.
  EXPECT_EQ(ErrorOf(in), "line 2: read error");
}

TEST(DriveScript, AScriptFileIsNamedInItsErrors) {
  const std::string dir = ::testing::TempDir() + "vorlix-script-dir";
  std::filesystem::create_directories(dir);
  const std::string bad = ::testing::TempDir() + "vorlix-bad-script.txt";
  // The temporary stream is closed at the end of this statement, so the text is on file before it
  // is read below.
  std::ofstream(bad) << "0 S\nlater Q\n";
  for (const auto& [path, error] : std::vector<std::pair<std::string, std::string>>{
           {dir, dir + ": is a directory"},
           {dir + "/none.txt", "File not found(" + dir + "/none.txt)"},
           {bad, bad + ": line 2: \"later\" is not a time in seconds"},
           {"/dev/zero", "/dev/zero: line 1: not text (byte 0x00 at column 1)"}}) {
    try {
      ReadDriveScript(path);
      // Records the failure without leaving the test, so the remaining paths are still tried and
      // the files removed.
      ADD_FAILURE() << path << " was read";
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), error);
    }
  }
  std::filesystem::remove(bad);
  // Removes only an empty directory, which holds because none.txt is never created.
  std::filesystem::remove(dir);
}

}  // namespace
