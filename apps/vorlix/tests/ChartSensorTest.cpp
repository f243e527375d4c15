/*
 * Tests which sensor values are offered for a chart and how a reading's value becomes a chart
 * point. The first step works from sensor descriptions alone and yields a sensor index, a value
 * index and a label; the second takes a reading and such a value index, and answers NaN where
 * there is nothing finite to draw.
 */
#include "ChartSensor.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TSensorDescription Sensor(const char* name, TSensorType type, int beams = 1) {
  TSensorDescription d;
  d.name = name;
  d.type = type;
  d.beams = beams;
  return d;
}

TEST(ChartSensor, ListsOneValueOfEachSensorOrTheChosenOnesInTheSensorsOrder) {
  const std::vector<TSensorDescription> sensors = {
      Sensor("front", TSensorType::kRange),   Sensor("scan", TSensorType::kLidar, 9),
      Sensor("even", TSensorType::kLidar, 4), Sensor("bump", TSensorType::kBumper),
      Sensor("imu", TSensorType::kImu),       Sensor("ticks", TSensorType::kEncoders),
  };
  // A lidar is charted by the beam at count / 2: 9 beams give index 4, and 4 beams, which have no
  // exact middle, give 2.
  const struct {
    size_t sensor, value;
    const char* label;
  } expected[] = {
      {0, 0, "front distance"}, {1, 4, "scan middle beam"}, {2, 2, "even middle beam"},
      {3, 0, "bump"},           {4, 1, "imu gyro y"},       {4, 4, "imu accel y"},
      {4, 6, "imu heading"},    {5, 0, "ticks left ticks"}, {5, 1, "ticks right ticks"},
  };
  const std::vector<TChartedSensor> values = ChartableSensorValues(sensors);
  ASSERT_EQ(values.size(), std::size(expected));
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i].sensor, expected[i].sensor) << expected[i].label;
    EXPECT_EQ(values[i].value, expected[i].value) << expected[i].label;
    EXPECT_EQ(values[i].label, expected[i].label);
    EXPECT_LT(values[i].value, sensors[values[i].sensor].ValueCount()) << expected[i].label;
  }
  EXPECT_TRUE(ChartableSensorValues({}).empty());
}

// An infinity or a reading not yet taken is a gap in the chart, never a point at its edge.
TEST(ChartSensor, ChartsFiniteValuesOnlyAndLeavesAGapForTheRest) {
  TSensorReading reading;
  reading.index = 2;
  reading.values = {12.5, kNoReturn, kTooClose, -3};
  EXPECT_EQ(SensorChartValue(reading, 0), 12.5f);
  EXPECT_EQ(SensorChartValue(reading, 3), -3.0f);
  EXPECT_TRUE(std::isnan(SensorChartValue(reading, 1)));
  EXPECT_TRUE(std::isnan(SensorChartValue(reading, 2)));
  EXPECT_TRUE(std::isnan(SensorChartValue(reading, 4))) << "past the values";
  // values[0] still holds the 12.5 that was charted above, so the NaN here comes from the negative
  // index alone.
  reading.index = -1;
  EXPECT_TRUE(std::isnan(SensorChartValue(reading, 0))) << "before the first reading";
}

}  // namespace
