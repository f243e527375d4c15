#pragma once
// The sensor values the live charts can show: one value of each sensor of a robot, the one that
// says most over time (a Range's distance, a Bumper, a Lidar's middle beam), or a few chosen ones
// (an Imu's gyro y, accel y and heading, the Encoders' left and right ticks). Plain data, tested
// without a window.
#include <string>
#include <vector>

#include "world/RobotSensors.h"

struct TChartedSensor {
  size_t sensor = 0;  // index in the robot's sensors
  size_t value = 0;   // index in its readings' values
  std::string label;  // "NAME distance", "NAME gyro y", ...: what the control lists and the plot's title
};

// The values of sensors that the charts can show, in the sensors' order.
std::vector<TChartedSensor> ChartableSensorValues(const std::vector<TSensorDescription>& sensors);

// What the charts plot of reading's value: kNoChartValue (a gap) before the sensor's first reading
// and for a beam's no-return or too-close (an infinity has no place on a plot).
float SensorChartValue(const TSensorReading& reading, size_t value);
