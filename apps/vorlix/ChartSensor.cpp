#include "ChartSensor.h"

#include <cmath>

#include "ChartHistory.h"

std::vector<TChartedSensor> ChartableSensorValues(const std::vector<TSensorDescription>& sensors) {
  std::vector<TChartedSensor> values;
  for (size_t i = 0; i < sensors.size(); ++i) {
    const TSensorDescription& d = sensors[i];
    const auto add = [&](size_t value, const char* what) {
      values.push_back({i, value, what[0] ? d.name + " " + what : d.name});
    };
    switch (d.type) {
      case TSensorType::kRange:
        add(0, "distance");
        break;
      case TSensorType::kLidar:
        // The middle of the fan: the centre beam of an odd count, one of the two beside it of an even one.
        add(size_t(d.beams) / 2, "middle beam");
        break;
      case TSensorType::kBumper:
        add(0, "");
        break;
      case TSensorType::kImu:
        // A robot on the ground turns about its up axis (gyro y) and feels the ground's push along it
        // (accel y: gravity at rest, bumps and tilts on top).
        add(1, "gyro y");
        add(4, "accel y");
        add(6, "heading");
        break;
      case TSensorType::kEncoders:
        add(0, "left ticks");
        add(1, "right ticks");
        break;
      case TSensorType::kCamera:
        break;  // a picture, not a value to chart
    }
  }
  return values;
}

float SensorChartValue(const TSensorReading& reading, size_t value) {
  if (reading.index < 0 || value >= reading.values.size() || !std::isfinite(reading.values[value]))
    return kNoChartValue;
  return float(reading.values[value]);
}
