// The headless run: the built-in world driven by a script, its CSV, its output and its progress.
#include "world/HeadlessRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "WorldFixture.h"

namespace {

// The stock robot's hull, written once for the tests of this file.
const vxtest::THullFile& Hull() {
  static const vxtest::THullFile hull;
  return hull;
}

std::string Drive(const std::string& script, double duration) {
  std::istringstream in(script);
  THeadlessRun run;
  run.world.meshPath = Hull().Path();
  run.duration = duration;
  std::ostringstream csv;
  RunHeadless(run, ParseDriveScript(in), csv);
  return csv.str();
}

std::vector<double> LastRow(const std::string& csv) {
  std::istringstream rows(csv.substr(csv.rfind('\n', csv.size() - 2) + 1));
  std::vector<double> values;
  std::string cell;
  while (std::getline(rows, cell, ',')) values.push_back(std::stod(cell));
  return values;
}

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
  EXPECT_NEAR(row[0], 2.0, 1e-9);
  EXPECT_LT(row[1], -5);          // chassis_x
  EXPECT_NEAR(row[4], 0, 1);      // yaw: the start, both tyres slipping, turns it by about 0.5
  EXPECT_NEAR(row[13], 10, 0.1);  // the ball still on its pillar
}

// A stream whose writes all fail, as on a full disk.
class TFullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(HeadlessRun, OutputThatCannotBeWrittenFailsTheRun) {
  TFullBuffer full;
  std::ostream csv(&full);
  THeadlessRun run;
  run.world.meshPath = Hull().Path();
  run.duration = 0.1;
  try {
    RunHeadless(run, std::vector<TDriveEvent>{}, csv);
    ADD_FAILURE() << "the run succeeded";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("cannot write the output", 0), 0u) << e.what();
  }
}

TEST(HeadlessRun, ALongRunTellsHowFarItIs) {
  std::ostringstream progress, csv;
  THeadlessRun run;
  run.world.meshPath = Hull().Path();
  run.duration = 0.1;
  run.progress = &progress;
  run.progressEvery = 0;  // every frame
  RunHeadless(run, std::vector<TDriveEvent>{}, csv);
  EXPECT_NE(progress.str().find("\rvorlix-sim: frame 1 of 6 (16%)"), std::string::npos) << progress.str();
  EXPECT_NE(progress.str().find("\rvorlix-sim: frame 6 of 6 (100%)\n"), std::string::npos) << progress.str();
  EXPECT_EQ(csv.str().find("vorlix-sim"), std::string::npos);

  std::ostringstream quiet;
  run.progressEvery = 60;  // a run shorter than the period says nothing
  run.progress = &quiet;
  RunHeadless(run, std::vector<TDriveEvent>{}, csv);
  EXPECT_EQ(quiet.str(), "");
}

}  // namespace
