// Keyboard driving: the keys held in a frame and the frame's time give the two wheel commands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "world/KeyboardDrive.h"

namespace {

TKeyDownTable Keys(const std::string& letters) {
  TKeyDownTable keys{};
  for (char c : letters) keys[size_t(c)] = true;
  return keys;
}

struct TDriveCase {
  std::string keys;
  double deltaTime;
  float left, right;
};

class Drive : public ::testing::TestWithParam<TDriveCase> {};

TEST_P(Drive, KeysGiveTheFramesCommands) {
  const TDriveCase& c = GetParam();
  const TMotorSpeeds speeds = DriveCommands(Keys(c.keys), c.deltaTime);
  EXPECT_NEAR(speeds[0], c.left, 1e-6f);
  EXPECT_NEAR(speeds[1], c.right, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(KeyTable, Drive,
                         ::testing::Values(TDriveCase{"", 0.016, 0, 0}, TDriveCase{"Q", 0.016, 1, 0},
                                           TDriveCase{"A", 0.016, -1, 0}, TDriveCase{"D", 0.016, 0, 1},
                                           TDriveCase{"E", 0.016, 0, -1}, TDriveCase{"S", 0.016, 1, 1},
                                           TDriveCase{"Z", 0.016, -1, -1},
                                           TDriveCase{"A", 0.001, -0.5f, 0},  // 500 units a second reach only half
                                           TDriveCase{"QASZ", 0.0, 0, 0},     // no time, no change
                                           TDriveCase{"AQ", 0.004, 1, 0},     // a later row wins
                                           TDriveCase{"ZS", 0.004, 1, 1}, TDriveCase{"QZ", 0.004, -1, -1},
                                           TDriveCase{"AS", 0.004, 1, 1}, TDriveCase{"AE", 0.004, -1, -1},
                                           TDriveCase{"ED", 0.003, 0, 0.5f},  // -1, then back by 500 x 0.003
                                           TDriveCase{"Sq", 0.016, 1, 1}),    // only capital letters are key codes
                         [](const auto& info) {
                           std::string name =
                               (info.param.keys.empty() ? std::string("NoKey") : "Keys" + info.param.keys) + "Frame" +
                               std::to_string(int(std::lround(info.param.deltaTime * 1000))) + "ms";
                           return name;
                         });

TEST(ApproachSpeed, MovesAtMostFiveHundredUnitsASecond) {
  float value = 0;
  ApproachSpeed(value, 1, 0.001);
  EXPECT_FLOAT_EQ(value, 0.5f);
  ApproachSpeed(value, 1, 0.001);
  EXPECT_FLOAT_EQ(value, 1.0f);
  ApproachSpeed(value, -1, 0.002);
  EXPECT_FLOAT_EQ(value, 0.0f);
  ApproachSpeed(value, 1, 0.0);  // an infinite rate moves by 500 x 0
  EXPECT_FLOAT_EQ(value, 0.0f);
  ApproachSpeed(value, 0, 0.0);  // 0 / 0 is not a number: the target, which it already is
  EXPECT_FLOAT_EQ(value, 0.0f);
}

}  // namespace
