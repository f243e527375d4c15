#include "world/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

#include "WorldBodies.h"
#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/PhysicsClock.h"
#include "world/WorldModel.h"

namespace {

// Takes the kind of body first, then the time as ready-made text.
constexpr char SStateNotFinite[] = "The {}'s state is not finite at {} s of simulated time";

// Pose, velocity and angular velocity are all finite numbers.
bool StateIsFinite(const NewtonBody* body) {
  // 16 numbers of the matrix, then 3 of velocity from index 16 and 3 of angular velocity from
  // index 19: 22 in all.
  float state[22];
  NewtonBodyGetMatrix(body, state);
  NewtonBodyGetVelocity(body, state + 16);
  NewtonBodyGetOmega(body, state + 19);
  return std::all_of(std::begin(state), std::end(state), [](float v) { return std::isfinite(v); });
}

}  // namespace

bool TWorldRobot::Ready() const { return robot && robot->Initialized(); }

TTestWorld::TTestWorld() : FWorld(NewtonCreate(nullptr, nullptr)) {}

TTestWorld::~TTestWorld() {
  FRobots.clear();
  NewtonDestroy(FWorld);
}

void TTestWorld::CreateWorldBodies(const TWorldModel& model) {
  TMaterialGroups groups(FWorld, FGroupIds);
  for (const TBodyModel& body : model.bodies)
    if (body.isStatic) FStaticBodies.push_back(CreateStaticBody(FWorld, body, groups.Id(body.group)));
  for (const TBodyModel& body : model.bodies) {
    if (body.isStatic) continue;
    NewtonBody* moving = CreateMovingBody(FWorld, body, groups.Id(body.group));
    FMovingBodies.push_back({body.name, body.log, moving, body.object->AbsoluteMatrix()});
  }
}

void TTestWorld::CreateRobots(const TWorldModel& model, TGLScene& scene) {
  // Every robot exists before any is built, so that a failed build leaves the rest unbuilt, not missing.
  const size_t first = FRobots.size();
  for (const TRobotModel& robot : model.robots)
    FRobots.push_back({robot.name, robot.description, robot.StartMatrix(), TKVXFreeFormRobot::Create(FWorld, &scene)});
  FSeed = model.seed;
  for (size_t i = first; i < FRobots.size(); ++i) {
    TWorldRobot& robot = FRobots[i];
    BuildRobot(*robot.robot, robot.description);
    if (robot.startMatrix != glm::mat4(1.0f)) robot.robot->SetMatrix(glm::value_ptr(robot.startMatrix));
    StartSensors(robot);
  }
  std::vector<int> tyreGroups;
  for (const TWorldRobot& robot : FRobots)
    if (robot.Ready()) tyreGroups.push_back(NewtonBodyGetMaterialGroupID(robot.robot->Wheels()[0].Body));
  TMaterialGroups groups(FWorld, FGroupIds);
  SetContactPairs(FWorld, model, groups, tyreGroups);
}

void TTestWorld::CreateRobot(TGLScene& scene, const TRobotDescription& description, const std::string& name,
                             const glm::mat4& startMatrix) {
  FRobots.push_back({name, description, startMatrix, TKVXFreeFormRobot::Create(FWorld, &scene)});
  TWorldRobot& robot = FRobots.back();
  BuildRobot(*robot.robot, description);
  if (startMatrix != glm::mat4(1.0f)) robot.robot->SetMatrix(glm::value_ptr(startMatrix));
  StartSensors(robot);
}

// A robot with sensors puts the world on the fixed clock, and its sensors take their first
// readings at once: at time 0 for a world made with them.
void TTestWorld::StartSensors(TWorldRobot& robot) {
  if (robot.description.sensors.empty() || !robot.Ready()) return;
  robot.sensors = std::make_unique<TRobotSensors>(FWorld, *robot.robot, robot.name, robot.description.sensors, FSeed);
  robot.sensors->SetCameraSampler(FCameraSampler);
  if (!FFixedClock) {
    UseFixedClock();
    return;
  }
  const size_t index = size_t(&robot - FRobots.data());
  robot.sensors->AfterStep(FSteps, [&](size_t sensor) {
    if (FSensorListener) FSensorListener(index, sensor, robot.sensors->Reading(sensor));
  });
}

void TTestWorld::SetCameraSampler(TCameraSampler* sampler) {
  FCameraSampler = sampler;
  for (TWorldRobot& robot : FRobots)
    if (robot.sensors) robot.sensors->SetCameraSampler(sampler);
}

bool TTestWorld::HasSensors() const {
  return std::any_of(FRobots.begin(), FRobots.end(), [](const TWorldRobot& r) { return r.sensors != nullptr; });
}

void TTestWorld::UseFixedClock() {
  if (FFixedClock) return;
  FFixedClock = true;
  FSteps = std::llround(FSimulatedTime / kSensorStep);
  FSimulatedTime = double(FSteps) / kStepsPerSecond;
  // The first step gives every motor its commands, as the first frame always did.
  for (TWorldRobot& robot : FRobots) robot.applied = {std::nanf(""), std::nanf("")};
  SampleSensors();
}

void TTestWorld::SampleSensors() {
  if (FSampledStep == FSteps) return;
  FSampledStep = FSteps;
  for (size_t index = 0; index < FRobots.size(); ++index) {
    TWorldRobot& robot = FRobots[index];
    if (!robot.sensors) continue;
    robot.sensors->AfterStep(FSteps, [&](size_t sensor) {
      if (FSensorListener) FSensorListener(index, sensor, robot.sensors->Reading(sensor));
    });
  }
}

// The steps are counted in whole hundredths of the time given and carried, so that a run splits
// into the same steps whatever its frames; the remainder is kept in double precision and stays
// below a step.
void TTestWorld::FixedSteps(double simulatedSeconds, const std::function<void()>& afterStep) {
  const double total = simulatedSeconds + FCarried;
  const double whole = std::floor(total / kSensorStep + 1e-9);
  FCarried = std::max(0.0, total - whole * kSensorStep);
  for (double i = 0; i < whole; ++i) {
    SampleSensors();
    if (FInstantHook) FInstantHook(FSteps);
    ApplyCommands();
    NewtonUpdate(FWorld, float(kSensorStep));
    ++FSteps;
    FSimulatedTime = double(FSteps) / kStepsPerSecond;
    SampleSensors();
    if (afterStep) afterStep();
  }
}

void TTestWorld::CreateRobot(TGLScene& scene, const std::string& meshPath) {
  CreateRobot(scene, StockRobotDescription(meshPath));
}

int TTestWorld::RobotIndex(const std::string& name) const {
  for (size_t i = 0; i < FRobots.size(); ++i)
    if (FRobots[i].name == name) return int(i);
  return -1;
}

TGLBaseSceneObject* TTestWorld::RobotVisualObject(size_t robot) const {
  return robot < FRobots.size() && FRobots[robot].robot ? FRobots[robot].robot->VisualObject() : nullptr;
}

const TRobotDescription& TTestWorld::RobotDescription() const {
  static const TRobotDescription stock = StockRobotDescription();
  return FRobots.empty() ? stock : FRobots[0].description;
}

void TTestWorld::Progress(double deltaTime, const TKeyDownTable& keys, size_t driven) {
  Progress(deltaTime, DriveCommands(keys, deltaTime), driven);
}

void TTestWorld::Progress(double deltaTime, const TMotorSpeeds& commands, size_t driven,
                          const std::function<void()>& afterStep) {
  SetCommands(driven, commands);
  if (FFixedClock) {
    const double frame = deltaTime > 0 ? std::fmin(deltaTime, kLongestFrame) : 0;
    FixedSteps(frame * kTimeScale, afterStep);
    CheckStatesFinite();
    return;
  }
  ApplyCommands();
  for (float step : PhysicsSteps(deltaTime)) {
    Step(step);
    if (afterStep) afterStep();
  }
  CheckStatesFinite();
}

// The steps are counted in whole hundredths, so that a long advance does not drift by the
// rounding of a remaining time kept in single precision.
void TTestWorld::Advance(double simulatedSeconds, const TMotorSpeeds& commands, size_t driven,
                         const std::function<void()>& afterStep) {
  VX_ASSERT_MSG(simulatedSeconds >= 0, "An advance of the world goes forward");
  SetCommands(driven, commands);
  if (FFixedClock) {
    FixedSteps(simulatedSeconds, afterStep);
    CheckStatesFinite();
    return;
  }
  ApplyCommands();
  const double fullSteps = std::floor(simulatedSeconds / kLongestStep + 1e-9);
  for (double i = 0; i < fullSteps; ++i) {
    Step(float(kLongestStep));
    if (afterStep) afterStep();
  }
  const double rest = simulatedSeconds - fullSteps * kLongestStep;
  if (rest > 1e-9) {
    Step(float(rest));
    if (afterStep) afterStep();
  }
  CheckStatesFinite();
}

void TTestWorld::SetCommands(size_t robot, const TMotorSpeeds& commands) {
  if (robot >= FRobots.size()) return;
  FRobots[robot].leftSpeed = commands[0];
  FRobots[robot].rightSpeed = commands[1];
}

// Every robot's motors get their commands again at each frame, as the window's frame gives them.
// On the fixed clock a robot's motors get its commands only when they change: giving them sets the
// wheels' spin at once, which must not depend on how often frames come.
void TTestWorld::ApplyCommands() {
  for (TWorldRobot& each : FRobots) {
    if (!each.Ready()) continue;
    const TMotorSpeeds commands = MakeMotorSpeeds(each.leftSpeed, each.rightSpeed);
    if (FFixedClock && commands == each.applied) continue;
    each.robot->SetMotorSpeeds(commands);
    each.applied = commands;
  }
}

void TTestWorld::Step(float step) {
  NewtonUpdate(FWorld, step);
  // A frame of no length still makes one step of 0, which leaves the clock where it is.
  if (step > 0) FSimulatedTime += step;
}

// A body whose state has turned into infinities or NaN would spread them to every body it touches:
// the frame stops there and says which body went and when.
void TTestWorld::CheckStatesFinite() const {
  std::vector<std::pair<const NewtonBody*, std::string>> bodies;
  for (const TWorldRobot& each : FRobots) {
    if (!each.Ready()) continue;
    const TKVXFreeFormRobot& robot = *each.robot;
    // The first robot's parts are named as they always were; the others' carry the robot's name.
    const std::string owner = &each == &FRobots[0] ? "" : each.name + " ";
    bodies.emplace_back(robot.ChassisBody(), owner + "chassis");
    bodies.emplace_back(robot.Wheels()[0].Body, owner + "left wheel");
    bodies.emplace_back(robot.Wheels()[1].Body, owner + "right wheel");
    for (size_t i = 0; i < robot.Casters().size(); ++i)
      bodies.emplace_back(robot.Casters()[i]->Body(), owner + "caster " + std::to_string(i + 1));
  }
  for (const TMovingBody& moving : FMovingBodies) bodies.emplace_back(moving.body, moving.log);
  for (const auto& [body, kind] : bodies) {
    if (StateIsFinite(body)) continue;
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", FSimulatedTime);
    throw vorlix::Exception(FormatMessage(SStateNotFinite, kind, time));
  }
}

void TTestWorld::ResetWorld() {
  for (TWorldRobot& robot : FRobots)
    if (robot.Ready()) robot.robot->SetMatrix(glm::value_ptr(robot.startMatrix));
  for (const TMovingBody& moving : FMovingBodies) NewtonBodySetMatrix(moving.body, glm::value_ptr(moving.startMatrix));
  for (TWorldRobot& robot : FRobots)
    if (robot.sensors) robot.sensors->AfterReset();
}
