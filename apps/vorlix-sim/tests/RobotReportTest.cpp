// `vorlix-sim robot`: one line of JSON per robot file, URDF or JSON alike.
#include "RobotReport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "testing/TempDir.h"

namespace {

const std::string kRobots = VORLIX_ROBOTS_DIR;

nlohmann::json Report(const std::string& path, bool& ok) {
  const std::string line = RobotReport(path, ok);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  return nlohmann::json::parse(line);
}

// The burger's URDF and its robot file build the same robot; only the URDF's reader has a hull of
// points (no file) and a centre of mass off the origin.
TEST(RobotReport, TheBurgerFromUrdfAndFromItsRobotFileAgree) {
  bool ok = false;
  nlohmann::json urdf = Report(kRobots + "/burger.urdf", ok);
  ASSERT_TRUE(ok) << urdf.dump();
  nlohmann::json json = Report(kRobots + "/burger.json", ok);
  ASSERT_TRUE(ok) << json.dump();
  EXPECT_EQ(urdf["wheels"], nlohmann::json::parse(R"({"radius": 0.033, "width": 0.018, "mass": 0.028,
      "position": -0.032, "distance": 0.16, "max_speed": 6.5, "torque": 1.5})"));
  EXPECT_EQ(urdf["casters"], json["casters"]);
  EXPECT_EQ(urdf["masses"], json["masses"]);
  EXPECT_EQ(urdf["hull"]["points"], json["hull"]["points"]);
  EXPECT_EQ(urdf["hull"]["bbox_min"], json["hull"]["bbox_min"]);
  EXPECT_EQ(urdf["hull"]["file"], "");
  EXPECT_EQ(urdf["centre_of_mass"], nlohmann::json::parse("[0, 0.105, 0]"));
  EXPECT_EQ(urdf["guesses"], nlohmann::json::array());
  EXPECT_EQ(json["guesses"], nlohmann::json::array());
}

TEST(RobotReport, ListsTheGuessesByLink) {
  bool ok = false;
  const nlohmann::json rover = Report(kRobots + "/rover.urdf", ok);
  ASSERT_TRUE(ok) << rover.dump();
  EXPECT_EQ(rover["casters"].size(), 4u);
  EXPECT_EQ(rover["masses"]["chassis"], 20.5) << "the sensor mount's 0.5 joins the chassis";
  bool mount = false;
  for (const auto& guess : rover["guesses"]) mount = mount || guess["link"] == "lidar_mount";
  EXPECT_TRUE(mount) << rover["guesses"].dump();
}

TEST(RobotReport, ABadFileIsAnErrorNamingIt) {
  TTempDir dir;
  const std::string path = dir.PathOf("bad.urdf");
  std::ofstream(path) << "<robot name=\"r\"><link name=\"a\"/></robot>";
  bool ok = true;
  const nlohmann::json report = Report(path, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(report["error"].get<std::string>().rfind(path + ": not a two-wheeled differential drive", 0), 0u)
      << report.dump();
}

}  // namespace
