/*
 * Takes a snapshot of a test world: the values of a run row, the simulated time, the chassis
 * velocities and hinge readings from Newton, and the two speed commands.
 */
#include "world/RobotState.h"

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/TestWorld.h"

TRobotState RobotState(double time, const TTestWorld& world) {
  TRobotState state;
  // RunCsvValues asserts that the robot is built, so it runs before world.Robot() is dereferenced
  // below.
  state.row = RunCsvValues(time, world);
  state.simTime = world.SimulatedTime();
  const TKVXFreeFormRobot& robot = *world.Robot();
  float v[3];
  NewtonBodyGetVelocity(robot.ChassisBody(), v);
  for (int i = 0; i < 3; ++i) state.chassisVelocity[i] = v[i];
  NewtonBodyGetOmega(robot.ChassisBody(), v);
  for (int i = 0; i < 3; ++i) state.chassisOmega[i] = v[i];
  for (int i = 0; i < 2; ++i) {
    state.wheelAngle[i] = NewtonHingeGetJointAngle(robot.Wheels()[i].Hinge);
    state.wheelSpeed[i] = NewtonHingeGetJointOmega(robot.Wheels()[i].Hinge);
  }
  state.commands = {world.LeftSpeed(), world.RightSpeed()};
  return state;
}
