#include "world/SensorDescription.h"

#include <cmath>
#include <numbers>

std::string_view SensorTypeName(TSensorType type) {
  switch (type) {
    case TSensorType::kRange:
      return "Range";
    case TSensorType::kLidar:
      return "Lidar";
    case TSensorType::kBumper:
      return "Bumper";
    case TSensorType::kImu:
      return "Imu";
    case TSensorType::kEncoders:
      return "Encoders";
    case TSensorType::kCamera:
      return "Camera";
  }
  return "";
}

size_t TSensorDescription::ValueCount() const {
  switch (type) {
    case TSensorType::kLidar:
      return size_t(beams);
    case TSensorType::kImu:
      return 7;
    case TSensorType::kEncoders:
      return 2;
    case TSensorType::kCamera:
      return 0;  // its picture is the reading's image and depth
    default:
      return 1;
  }
}

std::vector<double> TSensorDescription::BeamAngles() const {
  if (type != TSensorType::kLidar || beams <= 1) return {0.0};
  const double fov = fieldOfView * std::numbers::pi / 180;
  const bool fullTurn = fieldOfView >= 360;
  std::vector<double> angles(static_cast<size_t>(beams));
  for (int i = 0; i < beams; ++i)
    angles[size_t(i)] =
        fullTurn ? -std::numbers::pi + i * (2 * std::numbers::pi / beams) : -fov / 2 + i * fov / (beams - 1);
  return angles;
}

// The period in steps, exact when it is a whole number of them (0.05 / 0.01 is 5.000000000000001).
bool SampleDue(std::int64_t step, double period, std::int64_t* index) {
  if (step < 0 || !(period > 0)) return false;
  double steps = period / kSensorStep;
  if (std::fabs(steps - std::round(steps)) < 1e-9) steps = std::round(steps);
  if (steps <= 1) {
    if (index) *index = step;
    return true;
  }
  // Sample k lands on step floor(k x steps + 1/2): the one k with k x steps in [step - 1/2, step + 1/2).
  const double k = std::ceil((double(step) - 0.5) / steps);
  if (!(k * steps < double(step) + 0.5) || std::floor(k * steps + 0.5) != double(step)) return false;
  if (index) *index = std::int64_t(k);
  return true;
}
