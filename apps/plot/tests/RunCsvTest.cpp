// Reading a run's CSV back: columns found by name, bad input named by its line.
#include <gtest/gtest.h>

#include <sstream>

#include "plot/RunCsv.h"

namespace {

// Tests of ReadRunCsv, which turns the text of a run into samples or throws an exception that says
// what is wrong. Good input is parsed from a string stream and its fields compared with the cells;
// bad input goes through ErrorOf, which turns the exception into its message so that tables of
// cases can compare exact wording. Most cases build on the fifteen-column header below, so a row
// added to them needs fifteen cells.
const char kHeader[] =
    "time,chassis_x,chassis_y,chassis_z,chassis_yaw,chassis_tilt,wheel0_x,wheel0_y,wheel0_z,"
    "wheel1_x,wheel1_y,wheel1_z,ball_x,ball_y,ball_z\n";

// Gives an empty string when nothing is thrown, so a case whose bad input is accepted fails
// against its non-empty message.
std::string ErrorOf(const std::string& csv, const TLineLimits& limits = kRunCsvLimits) {
  std::istringstream in(csv);
  try {
    ReadRunCsv(in, limits);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(RunCsv, ReadsThePlanePositionsAndAngles) {
  std::istringstream in(std::string(kHeader) +
                        "0.01667,-0.1,2.9,0.2,-1.5,0.3,1.1,5,-12.5,1.2,5,12.5,40,10,0.5\n"
                        "0.03333,-0.2,2.9,0.3,-1.6,0.4,1.0,5,-12.5,1.1,5,12.5,40,10,0.6\n");
  const auto samples = ReadRunCsv(in);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].time, 0.01667);
  EXPECT_EQ(samples[0].chassis.x, -0.1);
  EXPECT_EQ(samples[0].chassis.z, 0.2);
  EXPECT_EQ(samples[0].yaw, -1.5);
  EXPECT_EQ(samples[0].tilt, 0.3);
  EXPECT_EQ(samples[0].wheel0.z, -12.5);
  EXPECT_EQ(samples[0].wheel1.x, 1.2);
  EXPECT_EQ(samples[1].ball.z, 0.6);
}

// The header leaves out the y columns and adds an unknown one, and the row ends in CR LF. Each
// cell holds its own position, so chassis.x == 10 shows that the tenth column was read.
TEST(RunCsv, FindsColumnsByNameInAnyOrder) {
  std::istringstream in(
      "ball_z,ball_x,wheel1_z,wheel1_x,wheel0_z,wheel0_x,chassis_tilt,chassis_yaw,chassis_z,chassis_x,time,extra\n"
      "1,2,3,4,5,6,7,8,9,10,11,12\r\n");
  const auto samples = ReadRunCsv(in);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].time, 11);
  EXPECT_EQ(samples[0].chassis.x, 10);
  EXPECT_EQ(samples[0].ball.z, 1);
}

TEST(RunCsv, BadInputIsAnErrorWithItsLine) {
  const std::string h = kHeader;
  const struct {
    std::string csv;
    const char* error;
  } cases[] = {
      {"", "line 1: expected the header of a run's CSV"},
      {"time,chassis_x\n1,2\n", "line 1: no column \"chassis_z\""},
      {h, "the run has no rows"},
      {h + "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n1,0,0,0,0,0,0,0,0,0,0,0,0,0\n", "line 3: 14 cells where the header has 15"},
      {h + "0,0,0,0,0,0,0,0,0,0,0,0,0,0,zero\n", "line 2: \"zero\" is not a number"},
      {h + "0,0,0,0,0,0,0,0,0,0,0,0,,0,0\n", "line 2: \"\" is not a number"},
      {h + "0,nan,0,0,0,0,0,0,0,0,0,0,0,0,0\n", "line 2: \"nan\" is not a number"},
      {h + "0,1x,0,0,0,0,0,0,0,0,0,0,0,0,0\n", "line 2: \"1x\" is not a number"},
      {h + "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n0.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n", "line 3: times must not go back"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.csv), c.error) << c.csv;
}

// A CSV that goes on for ever (a device, an endless pipe) stops at the bounds.
TEST(RunCsv, ACsvBeyondItsBoundsIsRefused) {
  const std::string h = kHeader, row = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
  const struct {
    // In order: bytes in a line, lines, bytes in all. Each of the first three cases passes just
    // one of them: a header and three rows make 4 lines against 3.
    TLineLimits limits;
    std::string csv;
    std::string error;
  } cases[] = {
      {{4096, 3, 1 << 20}, h + row + row + row, "more than 3 lines, the most a run's CSV may hold"},
      {{4096, 100, h.size() + row.size()},
       h + row + row,
       "larger than " + std::to_string(h.size() + row.size()) + " bytes, the most a run's CSV may hold"},
      {{100, 100, 1 << 20}, h, "line 1: longer than 100 bytes"},
      {{4096, 100, 1 << 20}, h + "0,0\x01,0\n", "line 2: not text (byte 0x01 at column 4)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.csv, c.limits), c.error) << c.error;
}

}  // namespace
