/*
 * Simulates a fixed ground and pillar, a ball and a robot in one Newton world, which lives from
 * the constructor to the destructor. Wheel commands, read from held keys or given directly, go to
 * the motors first; the time is then cut into engine steps, and afterwards the moving bodies are
 * checked for finite numbers. The ball and the robot are optional: stepping, checking and
 * resetting leave out whichever has not been created. The scene objects are tied to their bodies
 * by address, so they must stay in place while the world steps.
 */
#include "world/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/MessageFormat.h"

#include "physics/Newton.h"
#include "robot/BodyCallbacks.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"
#include "world/PhysicsClock.h"

namespace {

// Takes the kind of body first, then the time as ready-made text.
constexpr char SStateNotFinite[] = "The {}'s state is not finite at {} s of simulated time";

constexpr float kBallMass = 0.2f;
// Rotation of 90 degrees about Z: the engine's cylinder axis (local X) stands up along Y.
constexpr float kUpright[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The body gets no mass, which is what keeps it fixed in Newton. It takes over the caller's
// reference to the shape and releases it once the body holds its own, so pass a freshly created
// shape.
NewtonBody* MakeStaticBody(NewtonWorld* world, NewtonCollision* shape, TGLBaseSceneObject& visual) {
  NewtonBody* body = NewtonCreateBody(world, shape);
  NewtonBodySetUserData(body, &visual);
  NewtonBodySetMatrix(body, glm::value_ptr(visual.AbsoluteMatrix()));
  NewtonReleaseCollision(world, shape);
  return body;
}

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

TTestWorld::TTestWorld() : FWorld(NewtonCreate(nullptr, nullptr)) {}

TTestWorld::~TTestWorld() {
  // The robot was built inside FWorld, so it has to go while the world still exists; left to the
  // member's own destruction it would go after NewtonDestroy.
  FRobot.reset();
  NewtonDestroy(FWorld);
}

void TTestWorld::CreateWorldBodies(TGLCube& ground, TGLCylinder& pillar, TGLSphere& ball) {
  MakeStaticBody(FWorld, NewtonCreateBox(FWorld, ground.CubeWidth(), ground.CubeHeight(), ground.CubeDepth(), nullptr),
                 ground);
  MakeStaticBody(FWorld, NewtonCreateCylinder(FWorld, pillar.TopRadius(), pillar.Height(), kUpright), pillar);

  const float radius = ball.Radius();
  NewtonCollision* shape = NewtonCreateSphere(FWorld, radius, radius, radius, nullptr);
  // Kept for ResetWorld, because the visual's own matrix is no record of the start once the ball
  // has moved.
  FBallInitialMatrix = ball.AbsoluteMatrix();
  FBallBody = NewtonCreateBody(FWorld, shape);
  // Converted to the base class before it becomes a void pointer, so that the ball's user data has
  // the same type as that of the static bodies.
  NewtonBodySetUserData(FBallBody, static_cast<TGLBaseSceneObject*>(&ball));
  NewtonBodySetMatrix(FBallBody, glm::value_ptr(ball.AbsoluteMatrix()));
  // A solid sphere's 2/5 m r², with the mass of 0.2 written as the division by 5: radius 1 gives
  // 0.08. A change of kBallMass has to be carried over here by hand.
  const float inertia = float(0.4 * double(radius) * double(radius) / 5);
  NewtonBodySetMassMatrix(FBallBody, kBallMass, inertia, inertia, inertia);
  NewtonReleaseCollision(FWorld, shape);
  NewtonBodySetTransformCallback(FBallBody, SetBodyTransform);
  NewtonBodySetForceAndTorqueCallback(FBallBody, ApplyGravity);
}

void TTestWorld::CreateRobot(TGLScene& scene, const std::string& meshPath) {
  CreateRobot(scene, StockRobotDescription(meshPath));
}

void TTestWorld::CreateRobot(TGLScene& scene, const TRobotDescription& description) {
  FRobotDescription = description;
  FRobot = TKVXFreeFormRobot::Create(FWorld, &scene);
  BuildRobot(*FRobot, description);
}

// CreateRobot sets FRobot before BuildRobot has run, so the pointer alone does not show that the
// robot can be used.
bool TTestWorld::RobotReady() const { return FRobot && FRobot->Initialized(); }

void TTestWorld::Progress(double deltaTime, const TKeyDownTable& keys) {
  Progress(deltaTime, DriveCommands(keys, deltaTime));
}

void TTestWorld::Progress(double deltaTime, const TMotorSpeeds& commands) {
  SetCommands(commands);
  // The steps add up to simulated time, not to the frame's own: a frame of 0.016 s gives eight
  // steps of 0.01 s.
  for (float step : PhysicsSteps(deltaTime)) Step(step);
  CheckStatesFinite();
}

// The steps are counted in whole hundredths, so that a long advance does not drift by the
// rounding of a remaining time kept in single precision.
void TTestWorld::Advance(double simulatedSeconds, const TMotorSpeeds& commands) {
  VX_ASSERT_MSG(simulatedSeconds >= 0, "An advance of the world goes forward");
  SetCommands(commands);
  // The small allowance keeps a quotient that rounding left just under a whole number from losing
  // a step. An advance of 0.025 s gives 2 full steps and a rest of 0.005 s.
  const double fullSteps = std::floor(simulatedSeconds / kLongestStep + 1e-9);
  for (double i = 0; i < fullSteps; ++i) Step(float(kLongestStep));
  const double rest = simulatedSeconds - fullSteps * kLongestStep;
  // Where the allowance rounded up, the rest is zero or a hair below it; this test drops it
  // instead of handing the engine a negative step.
  if (rest > 1e-9) Step(float(rest));
  CheckStatesFinite();
}

void TTestWorld::SetCommands(const TMotorSpeeds& commands) {
  // The speeds are kept even when there is no robot to take them; index 0 is left, 1 is right.
  FLeftSpeed = commands[0];
  FRightSpeed = commands[1];
  if (RobotReady()) FRobot->SetMotorSpeeds(MakeMotorSpeeds(FLeftSpeed, FRightSpeed));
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
  if (RobotReady()) {
    bodies.emplace_back(FRobot->ChassisBody(), "chassis");
    bodies.emplace_back(FRobot->Wheels()[0].Body, "left wheel");
    bodies.emplace_back(FRobot->Wheels()[1].Body, "right wheel");
    for (size_t i = 0; i < FRobot->Casters().size(); ++i)
      bodies.emplace_back(FRobot->Casters()[i]->Body(), "caster " + std::to_string(i + 1));
  }
  if (FBallBody) bodies.emplace_back(FBallBody, "ball");
  for (const auto& [body, kind] : bodies) {
    if (StateIsFinite(body)) continue;
    char time[32];
    // The first bad body in the order of the list is the one named, so the chassis comes before a
    // wheel that failed in the same frame.
    std::snprintf(time, sizeof time, "%.2f", FSimulatedTime);
    throw vorlix::Exception(FormatMessage(SStateNotFinite, kind, time));
  }
}

// Puts poses back and nothing else: the simulated time, the stored commands and the ball's
// velocity carry on.
void TTestWorld::ResetWorld() {
  if (RobotReady()) {
    // The robot's parts are built around the identity, so placing it there brings back the build
    // pose.
    const glm::mat4 identity(1.0f);
    FRobot->SetMatrix(glm::value_ptr(identity));
  }
  if (FBallBody) NewtonBodySetMatrix(FBallBody, glm::value_ptr(FBallInitialMatrix));
}
