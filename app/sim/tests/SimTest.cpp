// The headless tool: drive scripts, hull reports, scripted runs and the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <sstream>

#include "HeadlessRun.h"
#include "MeshReport.h"
#include "world/DriveScript.h"

namespace {

// Returns the parser's message, or an empty string if the script parses, so a bad script that is
// accepted fails the comparison with its expected error.
std::string ErrorOf(const std::string& script) {
  std::istringstream in(script);
  try {
    ParseDriveScript(in);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Of the six lines, the comment and the blank one give no event. Two events may share a time, and
// a lone - is an event that releases all keys, not a reset.
TEST(DriveScript, ReadsKeysResetsAndComments) {
  std::istringstream in("# a drive\n0 S\n\n1.5 QD\n2 reset\n2 -\n");
  const auto events = ParseDriveScript(in);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].keys, "S");
  EXPECT_EQ(events[1].time, 1.5);
  EXPECT_EQ(events[1].keys, "QD");
  EXPECT_TRUE(events[2].reset);
  EXPECT_EQ(events[3].keys, "");
  EXPECT_FALSE(events[3].reset);
}

// Messages are compared whole, so any rewording in the parser has to be repeated here. The
// two-line scripts check that the line reported is the faulty one and not just the first.
TEST(DriveScript, BadLinesAreErrorsWithTheirLineNumber) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"0 S\nsoon S\n", "line 2: \"soon\" is not a time in seconds"},
      {"-1 S\n", "line 1: \"-1\" is not a time in seconds"},
      {"1 S\n0.5 Q\n", "line 2: times must not go back"},
      {"1\n", "line 1: expected keys (letters of AQEDZS, or -) or \"reset\" after the time"},
      {"1 SX\n", "line 1: \"X\" is not a driving key (A, Q, E, D, Z, S)"},
      {"1 s\n", "line 1: \"s\" is not a driving key (A, Q, E, D, Z, S)"},
      {"1 S now\n", "line 1: unexpected \"now\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.script), c.error) << c.script;
}

// The tests run where the build puts robot3.3ds, beside the executables.
TEST(MeshReport, DescribesTheMeshesAndTheRobotsHull) {
  bool ok = false;
  const std::string report = MeshReport("robot3.3ds", ok);
  EXPECT_TRUE(ok) << report;
  // The mesh command prints one report per line, so a newline inside would split it.
  EXPECT_EQ(report.find('\n'), std::string::npos);
  EXPECT_NE(report.find("\"mesh_objects\": [{\"name\": \"Chassis\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"hull\": {\"points\": "), std::string::npos) << report;
  // The hull lies where the robot puts it: 3 units up and 2 back from the file's coordinates.
  EXPECT_NE(report.find("\"bbox_min\": [-16, 3, -10]"), std::string::npos) << report;
}

TEST(MeshReport, NamesTheFileAndTheProblem) {
  // Starts as the opposite of the expected result, which proves that MeshReport sets it on
  // failure.
  bool ok = true;
  const std::string report = MeshReport("no-such-hull.3ds", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(report.rfind("{\"file\": \"no-such-hull.3ds\", \"error\": \"", 0), 0u) << report;
  // The name in the file field takes positions 10 to 25, so a search from 30 can only find it in
  // the error text.
  EXPECT_NE(report.find("no-such-hull.3ds", 30), std::string::npos) << report;
}

// Keeps the default frame of 1/60 s and returns the whole CSV, header included.
std::string Drive(const std::string& script, double duration) {
  std::istringstream in(script);
  THeadlessRun run;
  run.duration = duration;
  std::ostringstream csv;
  RunHeadless(run, ParseDriveScript(in), csv);
  return csv.str();
}

std::vector<double> LastRow(const std::string& csv) {
  // The text ends with a newline at size - 1. Searching back from size - 2 skips it and finds the
  // one that ends the row before, and the last row starts right after that.
  std::istringstream rows(csv.substr(csv.rfind('\n', csv.size() - 2) + 1));
  std::vector<double> values;
  std::string cell;
  while (std::getline(rows, cell, ',')) values.push_back(std::stod(cell));
  return values;
}

// Both runs share a process but build separate worlds, so state leaking from the first into the
// second would show as a difference.
TEST(HeadlessRun, TheSameScriptGivesTheSameOutputByteForByte) {
  const std::string script = "0 S\n1 Q\n1.5 reset\n2 -\n";
  const std::string first = Drive(script, 3);
  EXPECT_EQ(first, Drive(script, 3));
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1 + 180);  // header and 3 s of frames
  EXPECT_EQ(first.substr(0, first.find('\n')),
            "time,chassis_x,chassis_y,chassis_z,chassis_yaw,chassis_tilt,wheel0_x,wheel0_y,wheel0_z,"
            "wheel1_x,wheel1_y,wheel1_z,ball_x,ball_y,ball_z");
}

TEST(HeadlessRun, HoldingSDrivesTowardMinusX) {
  const auto row = LastRow(Drive("0 S\n", 2));
  // Indices follow the CSV header: 0 is the time, 1 chassis_x, 4 chassis_yaw and 13 ball_y.
  EXPECT_NEAR(row[0], 2.0, 1e-9);
  EXPECT_LT(row[1], -5);          // chassis_x
  EXPECT_NEAR(row[4], 0, 0.5);    // yaw
  EXPECT_NEAR(row[13], 10, 0.1);  // the ball still on its pillar
}

// std::system returns a wait status, not an exit code, so it is decoded here; -1 means that the
// shell did not exit normally.
int ExitStatus(const std::string& arguments) {
  const int status = std::system((std::string(VORLIX_SIM) + " " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLine, ExitStatusTellsSuccessFailureAndMisuse) {
  EXPECT_EQ(ExitStatus("mesh robot3.3ds"), 0);
  // One bad file fails the whole command, even after a good one.
  EXPECT_EQ(ExitStatus("mesh robot3.3ds no-such-hull.3ds"), 1);
  EXPECT_EQ(ExitStatus("mesh"), 2);
  EXPECT_EQ(ExitStatus("fly"), 2);
  EXPECT_EQ(ExitStatus("run --frame zero"), 2);
  EXPECT_EQ(ExitStatus("run --duration 1 no-such-script"), 1);
  // Without a script the tool reads standard input. Here that is empty, which is a valid script
  // with no events, and the duration still gives 30 frames.
  EXPECT_EQ(ExitStatus("run --duration 0.5 </dev/null"), 0);
}

}  // namespace
