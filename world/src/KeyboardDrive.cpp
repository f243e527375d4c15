#include "world/KeyboardDrive.h"

#include <cmath>

namespace {

constexpr double kCommandRate = 500;  // command units per second of frame time

struct TDriveRow {
  char key;
  float* left;   // null when the row leaves the left command alone
  float* right;  // null when the row leaves the right command alone
  float target;
};

}  // namespace

// A rate of infinity (deltaTime 0) moves the command by 500 x 0; a rate that is not a number
// (0 / 0) jumps to the target, as the comparison with 500 fails.
void ApproachSpeed(float& value, float target, double deltaTime) {
  const float rate = float((double(target) - double(value)) / deltaTime);
  if (std::fabs(rate) > kCommandRate) {
    const int sign = rate < 0 ? -1 : 1;
    value = float(double(value) + sign * (kCommandRate * deltaTime));
  } else {
    value = target;
  }
}

TMotorSpeeds DriveCommands(const TKeyDownTable& keys, double deltaTime) {
  float left = 0, right = 0;
  const TDriveRow rows[] = {
      {'A', &left, nullptr, -1},  {'Q', &left, nullptr, +1}, {'E', nullptr, &right, -1},
      {'D', nullptr, &right, +1}, {'Z', &left, &right, -1},  {'S', &left, &right, +1},
  };
  for (const TDriveRow& row : rows) {
    if (!keys[size_t(row.key)]) continue;
    if (row.left) ApproachSpeed(*row.left, row.target, deltaTime);
    if (row.right) ApproachSpeed(*row.right, row.target, deltaTime);
  }
  return MakeMotorSpeeds(left, right);
}

bool AnyDrivingKey(const TKeyDownTable& keys) {
  for (char key : {'A', 'Q', 'E', 'D', 'Z', 'S'})
    if (keys[size_t(key)]) return true;
  return false;
}
