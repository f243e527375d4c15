#pragma once
// The test bench's world: the physics world, the ground, pillar and ball bodies made from their
// scene objects, the test robot, the per-frame driving and physics clock, and "Reset world".
// Plain code without a window: the main window, the headless runner, the tests and the
// benchmarks all drive the bench through this class.
#include <glm/mat4x4.hpp>
#include <memory>
#include <string>

#include "world/KeyboardDrive.h"
#include "world/RobotDescription.h"

struct NewtonWorld;
struct NewtonBody;
class TGLScene;
class TGLCube;
class TGLCylinder;
class TGLSphere;
class TKVXFreeFormRobot;

class TTestWorld {
 public:
  // Creates the physics world (the window's FormCreate).
  TTestWorld();
  // Frees the robot, then destroys the world with the bodies left in it (the window's FormDestroy).
  ~TTestWorld();
  TTestWorld(const TTestWorld&) = delete;
  TTestWorld& operator=(const TTestWorld&) = delete;

  // Builds the static ground and pillar and the ball under weight from their scene objects, whose
  // parent must have the identity transform.
  void CreateWorldBodies(TGLCube& ground, TGLCylinder& pillar, TGLSphere& ball);
  // Builds the test robot in scene from the hull mesh at meshPath (relative to the current
  // directory). Throws what the robot throws (a missing mesh file: "File not found(robot3.3ds)");
  // the robot then stays unbuilt and the frame and "Reset world" leave it alone.
  void CreateRobot(TGLScene& scene, const std::string& meshPath = "robot3.3ds");
  // Builds the robot a description gives (a robot file's, or the stock one); throws what
  // BuildRobot throws, and the robot then stays unbuilt as above.
  void CreateRobot(TGLScene& scene, const TRobotDescription& description);
  // The description the robot was made from (the stock one until CreateRobot).
  const TRobotDescription& RobotDescription() const { return FRobotDescription; }

  // One frame of deltaTime seconds of real time: the wheel commands from keys, then the physics
  // clock (5 x deltaTime of simulated time in steps of at most 0.01 s). Throws vorlix::Exception
  // naming the body when, after the frame's steps, a body's pose or velocity is not finite.
  void Progress(double deltaTime, const TKeyDownTable& keys);
  // The same frame with the wheel commands given (fractions of the maximum wheel speed; 0 brakes).
  void Progress(double deltaTime, const TMotorSpeeds& commands);
  // simulatedSeconds of simulated time with the wheel commands given, in steps of 0.01 s and one
  // shorter last step; no frame cap. Nothing happens for 0. Throws as Progress does.
  void Advance(double simulatedSeconds, const TMotorSpeeds& commands);
  // Puts the robot back at the origin and the ball at its start pose; velocities stay.
  void ResetWorld();

  NewtonWorld* World() const { return FWorld; }
  NewtonBody* BallBody() const { return FBallBody; }
  // The robot once CreateRobot has made it (built or not), else null.
  TKVXFreeFormRobot* Robot() const { return FRobot.get(); }
  // True when the robot exists and was built completely.
  bool RobotReady() const;
  float LeftSpeed() const { return FLeftSpeed; }
  float RightSpeed() const { return FRightSpeed; }
  // Seconds of simulated time the frames have advanced the world by.
  double SimulatedTime() const { return FSimulatedTime; }

 private:
  void SetCommands(const TMotorSpeeds& commands);
  void Step(float step);
  void CheckStatesFinite() const;

  NewtonBody* FBallBody = nullptr;
  glm::mat4 FBallInitialMatrix{1.0f};
  NewtonWorld* FWorld = nullptr;
  float FLeftSpeed = 0;
  float FRightSpeed = 0;
  double FSimulatedTime = 0;
  std::unique_ptr<TKVXFreeFormRobot> FRobot;
  TRobotDescription FRobotDescription = StockRobotDescription();
};
