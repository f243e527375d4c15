/*
 * Takes a snapshot of one robot: the state table's fields, the motion of its chassis and wheels
 * from the engine, its commanded speeds and its sensors' latest readings. The caller's time goes
 * to the table alone; the rest is read from the world as it stands at the call. The index must
 * name one of the world's robots.
 */
#include "world/RobotState.h"

#include "base/Errors.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/StateTable.h"
#include "world/TestWorld.h"

// Searches by exact name, the first match winning; an unknown name trips the assertion.
double TRobotState::Field(const std::string& name) const {
  for (const auto& [field, value] : fields)
    if (field == name) return value;
  VX_ASSERT_MSG(false, "A robot's state has no such field");
  return 0;
}

// Builds a table for this one call; the overload below lets several calls share one.
TRobotState RobotState(double time, const TTestWorld& world, size_t robot) {
  return RobotState(time, world, TStateTable(world), robot);
}

TRobotState RobotState(double time, const TTestWorld& world, const TStateTable& table, size_t robot) {
  TRobotState state;
  state.fields = table.RobotFields(robot, table.Values(time));
  state.simTime = world.SimulatedTime();
  const TWorldRobot& owner = world.Robots()[robot];
  const TKVXFreeFormRobot& built = *owner.robot;
  float v[3];
  NewtonBodyGetVelocity(built.ChassisBody(), v);
  for (int i = 0; i < 3; ++i) state.chassisVelocity[i] = v[i];
  NewtonBodyGetOmega(built.ChassisBody(), v);
  for (int i = 0; i < 3; ++i) state.chassisOmega[i] = v[i];
  // Reads wheels 0 and 1, so the robot must have both.
  for (int i = 0; i < 2; ++i) {
    state.wheelAngle[i] = NewtonHingeGetJointAngle(built.Wheels()[i].Hinge);
    state.wheelSpeed[i] = NewtonHingeGetJointOmega(built.Wheels()[i].Hinge);
  }
  state.commands = {owner.leftSpeed, owner.rightSpeed};
  state.sensors = RobotSensorReadings(world, robot);
  return state;
}

// A robot without sensors gives an empty list. A sensor not sampled yet still gets its entry, with
// zero values.
std::vector<TRobotState::TSensor> RobotSensorReadings(const TTestWorld& world, size_t robot) {
  std::vector<TRobotState::TSensor> readings;
  const TWorldRobot& owner = world.Robots()[robot];
  if (!owner.sensors) return readings;
  for (size_t i = 0; i < owner.sensors->Descriptions().size(); ++i) {
    const TSensorDescription& sensor = owner.sensors->Descriptions()[i];
    const TSensorReading& reading = owner.sensors->Reading(i);
    readings.push_back({sensor.name, sensor.type, reading.time, reading.values, sensor.width, sensor.height,
                        sensor.depth, reading.image, reading.depth});
  }
  return readings;
}
