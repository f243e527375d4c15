// Reading a run's CSV back: columns found by name, each robot's and moving body's track found
// among them, bad input named by its line.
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

TRunTable Read(const std::string& csv) {
  std::istringstream in(csv);
  return ReadRunCsv(in);
}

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

// The value of a track's column at a row, by the table's index of the column.
double At(const TRunTable& table, std::size_t column, std::size_t row) { return table.Column(column)[row]; }

TEST(RunCsv, ReadsThePlanePositionsAndAngles) {
  const TRunTable table = Read(std::string(kHeader) +
                               "0.01667,-0.1,2.9,0.2,-1.5,0.3,1.1,5,-12.5,1.2,5,12.5,40,10,0.5\n"
                               "0.03333,-0.2,2.9,0.3,-1.6,0.4,1.0,5,-12.5,1.1,5,12.5,40,10,0.6\n");
  ASSERT_EQ(table.Rows(), 2u);
  ASSERT_EQ(table.Robots().size(), 1u);
  ASSERT_EQ(table.Bodies().size(), 1u);
  const TRunRobot& robot = table.Robots()[0];
  const TRunBody& ball = table.Bodies()[0];
  EXPECT_EQ(robot.name, "");
  EXPECT_EQ(ball.name, "ball");
  EXPECT_EQ(table.Time()[0], 0.01667);
  EXPECT_EQ(At(table, robot.chassisX, 0), -0.1);
  EXPECT_EQ(At(table, robot.chassisZ, 0), 0.2);
  EXPECT_EQ(At(table, robot.yaw, 0), -1.5);
  EXPECT_EQ(At(table, robot.tilt, 0), 0.3);
  EXPECT_EQ(At(table, robot.wheel0X, 0), 1.1);
  EXPECT_EQ(At(table, robot.wheel0Z, 0), -12.5);
  EXPECT_EQ(At(table, robot.wheel1X, 0), 1.2);
  EXPECT_EQ(At(table, robot.wheel1Z, 1), 12.5);
  EXPECT_EQ(At(table, ball.x, 1), 40);
  EXPECT_EQ(At(table, ball.z, 1), 0.6);
  // Heights are not kept: hours of frames take the memory of what is drawn.
  EXPECT_EQ(table.Find("chassis_y"), nullptr);
  ASSERT_NE(table.Find("ball_z"), nullptr);
  EXPECT_EQ((*table.Find("ball_z"))[1], 0.6);
}

TEST(RunCsv, FindsColumnsByNameInAnyOrder) {
  const TRunTable table = Read(
      "ball_z,wheel1_y,ball_x,wheel1_z,wheel1_x,wheel0_z,extra,wheel0_y,wheel0_x,chassis_tilt,chassis_yaw,ball_y,"
      "chassis_z,chassis_y,chassis_x,time\n"
      "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n");
  ASSERT_EQ(table.Rows(), 1u);
  const TRunRobot& robot = table.Robots().at(0);
  EXPECT_EQ(table.Time()[0], 16);
  EXPECT_EQ(At(table, robot.chassisX, 0), 15);
  EXPECT_EQ(At(table, robot.chassisZ, 0), 13);
  EXPECT_EQ(At(table, robot.yaw, 0), 11);
  EXPECT_EQ(At(table, robot.wheel0X, 0), 9);
  EXPECT_EQ(At(table, robot.wheel1Z, 0), 4);
  ASSERT_EQ(table.Bodies().size(), 1u);
  EXPECT_EQ(At(table, table.Bodies()[0].x, 0), 3);
  EXPECT_EQ(At(table, table.Bodies()[0].z, 0), 1);
}

// Further robots by the prefix of their columns, moving bodies by their triples; a prefix without
// all of a robot's columns is no robot (its triples are bodies' then), a pair is no body.
// Further robots by the prefix of their columns, with or without their heights; moving bodies by
// their triples. A prefix without all of a robot's columns is no robot (its triples are bodies'
// then), a pair is no body.
TEST(RunCsv, FindsEveryRobotAndMovingBodyByItsColumns) {
  const char* const written[] = {"chassis_x", "chassis_y", "chassis_z", "chassis_yaw", "chassis_tilt", "wheel0_x",
                                 "wheel0_y",  "wheel0_z",  "wheel1_x",  "wheel1_y",    "wheel1_z"};
  std::vector<std::string> header{"time"};
  for (const char* prefix : {"", "scout_"})
    for (const char* column : written) header.push_back(prefix + std::string(column));
  for (std::string_view column : TRunTable::kRobotColumns) header.push_back("robot_2_" + std::string(column));
  for (const char* column : {"ball_x", "ball_y", "ball_z", "half_chassis_x", "half_chassis_y", "half_chassis_z",
                             "flat_x", "flat_z", "crate1_x", "crate1_y", "crate1_z"})
    header.push_back(column);
  // Each cell holds the number of its column, to see which column a track reads.
  std::string csv, row;
  for (std::size_t c = 0; c < header.size(); ++c) {
    csv += (c ? "," : "") + header[c];
    row += (c ? "," : "") + std::to_string(c);
  }
  const TRunTable table = Read(csv + "\n" + row + "\n");
  auto headerColumn = [&](std::size_t column) { return std::size_t(table.Column(column)[0]); };

  // Where a robot's columns are after its chassis_x, as vorlix-sim writes them and without heights.
  const std::size_t withHeights[] = {0, 2, 3, 4, 5, 7, 8, 10}, withoutHeights[] = {0, 1, 2, 3, 4, 5, 6, 7};
  const struct {
    const char* name;
    std::size_t chassisX;  // the robot's first column in the header
    const std::size_t* offsets;
  } robots[] = {{"", 1, withHeights}, {"scout", 12, withHeights}, {"robot_2", 23, withoutHeights}};
  ASSERT_EQ(table.Robots().size(), 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    const TRunRobot& robot = table.Robots()[r];
    EXPECT_EQ(robot.name, robots[r].name);
    const std::size_t columns[] = {robot.chassisX, robot.chassisZ, robot.yaw,     robot.tilt,
                                   robot.wheel0X,  robot.wheel0Z,  robot.wheel1X, robot.wheel1Z};
    for (std::size_t i = 0; i < 8; ++i)
      EXPECT_EQ(headerColumn(columns[i]), robots[r].chassisX + robots[r].offsets[i])
          << robot.name << " " << TRunTable::kRobotColumns[i];
  }
  const struct {
    const char* name;
    std::size_t x;
  } bodies[] = {{"ball", 31}, {"half_chassis", 34}, {"crate1", 39}};
  ASSERT_EQ(table.Bodies().size(), 3u);
  for (std::size_t b = 0; b < 3; ++b) {
    const TRunBody& body = table.Bodies()[b];
    EXPECT_EQ(body.name, bodies[b].name);
    EXPECT_EQ(headerColumn(body.x), bodies[b].x) << body.name;
    EXPECT_EQ(headerColumn(body.z), bodies[b].x + 2) << body.name;
  }
}

TEST(RunCsv, BadInputIsAnErrorWithItsLine) {
  const std::string h = kHeader;
  std::string noWheel1Z = h;
  noWheel1Z.replace(noWheel1Z.find("wheel1_z"), 8, "wheel1_w");
  const struct {
    std::string csv;
    const char* error;
  } cases[] = {
      {"", "line 1: expected the header of a run's CSV"},
      {"time,chassis_x\n1,2\n", "line 1: no column \"chassis_z\""},
      {h.substr(5), "line 1: no column \"time\""},
      {noWheel1Z, "line 1: no column \"wheel1_z\""},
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
