// Placeholder until the sampling lands: readings are stamped and sized, their values 0.
#include "world/RobotSensors.h"

TRobotSensors::TRobotSensors(NewtonWorld* world, const TKVXFreeFormRobot& robot, std::string robotName,
                             std::vector<TSensorDescription> sensors, std::uint64_t seed)
    : FWorld(world), FRobot(robot), FRobotName(std::move(robotName)), FSensors(std::move(sensors)), FSeed(seed) {
  FReadings.resize(FSensors.size());
}

void TRobotSensors::AfterStep(std::int64_t step, const std::function<void(size_t sensor)>& sampled) {
  for (size_t i = 0; i < FSensors.size(); ++i) {
    std::int64_t k = 0;
    if (!SampleDue(step, FSensors[i].period, &k)) continue;
    FReadings[i].index = k;
    FReadings[i].time = double(step) / kStepsPerSecond;
    FReadings[i].values.assign(FSensors[i].ValueCount(), 0.0);
    if (sampled) sampled(i);
  }
}

void TRobotSensors::AfterReset() {}

int TRobotSensors::SensorIndex(const std::string& name) const {
  for (size_t i = 0; i < FSensors.size(); ++i)
    if (FSensors[i].name == name) return int(i);
  return -1;
}
