#pragma once
// The test bench's world: the physics world, one body for every object of the world model that
// carries one, the robots at their start poses, the per-frame driving and physics clock, and
// "Reset world". Plain code without a window: the main window, the headless runner, the Python
// package, the tests and the benchmarks all drive the bench through this class.
#include <cstdint>
#include <functional>
#include <glm/mat4x4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "world/KeyboardDrive.h"
#include "world/RobotDescription.h"
#include "world/RobotSensors.h"

struct NewtonWorld;
struct NewtonBody;
class TGLScene;
class TGLBaseSceneObject;
class TKVXFreeFormRobot;
class TCameraSampler;
struct TWorldModel;

// A body that moves: its place in the run's CSV and where "Reset world" puts it.
struct TMovingBody {
  std::string name;  // its object's
  std::string log;   // its CSV columns are LOG_x, LOG_y, LOG_z
  NewtonBody* body = nullptr;
  glm::mat4 startMatrix{1.0f};
};

// A robot of the world with the wheel commands it holds until they change.
struct TWorldRobot {
  std::string name;
  TRobotDescription description;
  glm::mat4 startMatrix{1.0f};
  std::unique_ptr<TKVXFreeFormRobot> robot;  // built or not (a failed build leaves it unbuilt)
  float leftSpeed = 0;
  float rightSpeed = 0;
  // Its sensors at work once it is built with some; null: none.
  std::unique_ptr<TRobotSensors> sensors = nullptr;
  // What its motors were last given on the fixed clock, which gives them only what changed.
  TMotorSpeeds applied{0, 0};

  bool Ready() const;
};

class TTestWorld {
 public:
  // Creates the physics world (the window's FormCreate).
  TTestWorld();
  // Frees the robots, then destroys the world with the bodies left in it (the window's FormDestroy).
  ~TTestWorld();
  TTestWorld(const TTestWorld&) = delete;
  TTestWorld& operator=(const TTestWorld&) = delete;

  // Builds a body for every object of model that carries one: the static ones first, then the
  // moving ones under weight, each in the model's order. Their objects' parents must not move.
  void CreateWorldBodies(const TWorldModel& model);
  // Builds model's robots in scene, each at its start pose, then sets the model's material pairs.
  // Throws what building a robot throws; the robots built before it stay, and it and those after
  // it stay unbuilt.
  void CreateRobots(const TWorldModel& model, TGLScene& scene);
  // Adds one robot to the world, built from description at startMatrix; throws what BuildRobot
  // throws, and the robot then stays unbuilt (the frame and "Reset world" leave it alone).
  void CreateRobot(TGLScene& scene, const TRobotDescription& description, const std::string& name = "robot",
                   const glm::mat4& startMatrix = glm::mat4(1.0f));
  // The stock robot with the hull mesh at meshPath, at the origin.
  void CreateRobot(TGLScene& scene, const std::string& meshPath = "robot3.3ds");

  // One frame of deltaTime seconds of real time: robot driven's wheel commands from keys (the
  // others keep theirs), then the physics clock (5 x deltaTime of simulated time in steps of at
  // most 0.01 s). Throws vorlix::Exception naming the body when, after the frame's steps, a body's
  // pose or velocity is not finite.
  void Progress(double deltaTime, const TKeyDownTable& keys, size_t driven = 0);
  // The same frame with robot driven's wheel commands given (fractions of the maximum wheel speed;
  // 0 brakes). afterStep, when given, is called after each step: what it throws ends the frame
  // there, the world left where it got to (the caller stops a long one so, as Python's Ctrl-C does).
  void Progress(double deltaTime, const TMotorSpeeds& commands, size_t driven = 0,
                const std::function<void()>& afterStep = nullptr);
  // simulatedSeconds of simulated time with robot driven's wheel commands given, in steps of 0.01 s
  // and one shorter last step; no frame cap. Nothing happens for 0. Throws as Progress does, and
  // calls afterStep as Progress does.
  void Advance(double simulatedSeconds, const TMotorSpeeds& commands, size_t driven = 0,
               const std::function<void()>& afterStep = nullptr);
  // Sets the commands robot holds from the next frame on (nothing for a robot the world has not).
  void SetCommands(size_t robot, const TMotorSpeeds& commands);
  // Puts every robot and every moving body back at its start pose; velocities stay.
  void ResetWorld();

  // The fixed clock, which every world with sensors or a controller runs on: the physics advances
  // in whole steps of kSensorStep and a frame's remainder is carried into the next frame; the
  // motors get a robot's commands at the step they change; after every step the sensors due then
  // sample, and at every instant (a step's start: time Steps() x kSensorStep) the instant hook is
  // called before the step, with the sensors due at that instant sampled. Without it a frame
  // advances by its own simulated time in steps of at most 0.01 s and the motors get every robot's
  // commands once per frame, as the window's frame always gave them. Once on, it stays on.
  void UseFixedClock();
  bool FixedClock() const { return FFixedClock; }
  // Steps of the fixed clock taken so far (its simulated time is Steps() / 100, exactly).
  std::int64_t Steps() const { return FSteps; }
  // Called at each instant of the fixed clock with the step about to be taken (null: nothing).
  // What it throws ends the frame there, as afterStep's does.
  void SetInstantHook(std::function<void(std::int64_t step)> hook) { FInstantHook = std::move(hook); }
  // Called for every reading a sensor takes, as it is taken (null: nothing).
  using TSensorListener = std::function<void(size_t robot, size_t sensor, const TSensorReading& reading)>;
  void SetSensorListener(TSensorListener listener) { FSensorListener = std::move(listener); }
  // The seed of the sensors' noise of robots made from now on (a world model's own by default).
  void SetSeed(std::uint64_t seed) { FSeed = seed; }
  std::uint64_t Seed() const { return FSeed; }
  // What draws every robot's cameras, those built already and those built from now on (borrowed:
  // it must outlive the world or be set to null first; null: none, and cameras read empty pictures).
  // Set before the robots are built, their first pictures at time 0 are drawn too.
  void SetCameraSampler(TCameraSampler* sampler);
  // True when some robot has sensors.
  bool HasSensors() const;

  NewtonWorld* World() const { return FWorld; }
  const std::vector<TWorldRobot>& Robots() const { return FRobots; }
  const std::vector<TMovingBody>& MovingBodies() const { return FMovingBodies; }
  // The static bodies in the order they were made, and the objects they stand as.
  const std::vector<NewtonBody*>& StaticBodies() const { return FStaticBodies; }
  // The index of the robot of that name, or -1.
  int RobotIndex(const std::string& name) const;
  // The scene object that draws robot's hull (what the window's camera aims at when the keys drive
  // it), or null when there is no such robot or it is not built. The world's scene owns it.
  TGLBaseSceneObject* RobotVisualObject(size_t robot) const;
  // The first robot once one is made (built or not), else null.
  TKVXFreeFormRobot* Robot() const { return FRobots.empty() ? nullptr : FRobots[0].robot.get(); }
  // True when the first robot exists and was built completely.
  bool RobotReady() const { return !FRobots.empty() && FRobots[0].Ready(); }
  // The description the first robot was made from (the stock one until a robot is made).
  const TRobotDescription& RobotDescription() const;
  // The first robot's commands.
  float LeftSpeed() const { return FRobots.empty() ? 0.0f : FRobots[0].leftSpeed; }
  float RightSpeed() const { return FRobots.empty() ? 0.0f : FRobots[0].rightSpeed; }
  // Seconds of simulated time the frames have advanced the world by.
  double SimulatedTime() const { return FSimulatedTime; }

 private:
  void ApplyCommands();
  void Step(float step);
  void CheckStatesFinite() const;
  void StartSensors(TWorldRobot& robot);
  // The fixed clock's whole steps for simulatedSeconds more (with what earlier frames carried).
  void FixedSteps(double simulatedSeconds, const std::function<void()>& afterStep);
  void SampleSensors();

  NewtonWorld* FWorld = nullptr;
  std::vector<NewtonBody*> FStaticBodies;
  std::vector<TMovingBody> FMovingBodies;
  std::vector<TWorldRobot> FRobots;
  std::map<std::string, int> FGroupIds;  // the engine's ids of the bodies' material groups
  double FSimulatedTime = 0;
  bool FFixedClock = false;
  std::int64_t FSteps = 0;
  std::int64_t FSampledStep = -1;  // the last step the sensors were given
  double FCarried = 0;             // simulated seconds short of a whole step, for the next frame
  std::function<void(std::int64_t)> FInstantHook;
  TSensorListener FSensorListener;
  std::uint64_t FSeed = 0;
  TCameraSampler* FCameraSampler = nullptr;
};
