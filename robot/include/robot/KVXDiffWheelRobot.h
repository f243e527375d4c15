#pragma once
// The differential-wheel robot: a chassis body with its visual, two motorised wheels on hinges and
// ball casters on ball joints (three unless the owner places others), built in one physics world and one scene.
//
// Life of a robot: create it with Create<T>(world, scene) (which runs the concrete class's
// CreateMaterials once construction is complete), set each characteristic once, Initialize, then
// place it with SetMatrix and drive it with SetMotorSpeeds. Destroy it before the world and scene.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "base/Errors.h"

struct NewtonWorld;
struct NewtonBody;
struct NewtonJoint;
struct NewtonCollision;
struct NewtonHingeSliderUpdateDesc;
class TGLScene;
class TGLSphere;
class TGLCylinder;
class TGLBaseSceneObject;

inline constexpr std::string_view SRobotCharacteristicsSetOnce = "Robot characteristics can be set once only";
inline constexpr std::string_view SInvalidMass = "Invalid mass (must be > 0)";
inline constexpr std::string_view SWheelsNotInitialized = "Wheels not ptoperly initialized";
inline constexpr std::string_view SInvalidWheelsRadius = "Invalid wheels radius (must be > 0)";
inline constexpr std::string_view SInvalidWheelsDistance = "Invalid wheels distance (must be > 0)";
inline constexpr std::string_view SInvalidWheelsPosition = "Invalid wheels position (must be > 0)";
inline constexpr std::string_view SInvalidWheelsWidth = "Invalid wheels width (must be > 0)";
inline constexpr std::string_view SInvalidWheelsMass = "Invalid wheels mass (must be > 0)";
inline constexpr std::string_view SInvalidMaxWheelSpeed = "Invalid max wheel speed (must be > 0)";
inline constexpr std::string_view SInvalidMotorTorque = "Invalid motor torque (must be > 0)";

// Wheel speed (rad/s of simulated time) of a command of 1, unless the owner sets another.
inline constexpr float kDefaultMaxWheelSpeed = 5.0f;
// The most torque a wheel's motor gives, unless the owner sets another. On the test robot the tyre
// grips with mu 2 under about 58 of the robot's weight, so it can pass on about 580 at radius 5:
// from 700 up the tyre, not the motor, limits the robot (95% of R x w in 1.67 s; in place 112.9 of
// 114.6 degrees/s); 500 turned in place 5% slow, 300 20% slow and took 3.3 s to speed up.
inline constexpr float kDefaultMotorTorque = 1000.0f;

// Wheel commands: index 0 the left wheel (at -Z), index 1 the right wheel (at +Z), each a fraction
// of the robot's maximum wheel speed (nominally -1 to 1, not clamped).
using TMotorSpeeds = std::array<float, 2>;
TMotorSpeeds MakeMotorSpeeds(float ALeft, float ARight);

// One ball caster as the owner places it: the ball's centre in the robot frame, its radius and mass.
struct TCasterSpec {
  glm::vec3 position{0, 1, 0};
  float radius = 1;
  float mass = 0.01f;
  bool operator==(const TCasterSpec&) const = default;
};

// The tyres' contact with the ground (the default material group): rubber on a hard floor grips
// with mu about 1, the test robot's tyres with 2, and they do not bounce.
struct TTyreGrip {
  float staticFriction = 2.0f;
  float kineticFriction = 1.8f;
  float softness = 1.0f;
  bool operator==(const TTyreGrip&) const = default;
};

struct TRobotWheel {
  NewtonBody* Body = nullptr;
  NewtonJoint* Hinge = nullptr;
};

// One caster: its body, its ball joint to the chassis and its visual sphere, all owned.
class TBallCaster {
 public:
  TBallCaster(NewtonBody* ABody, NewtonJoint* AJoint, TGLSphere* ASphere);
  // Destroys the joint, then the body, then frees the sphere.
  ~TBallCaster();
  TBallCaster(const TBallCaster&) = delete;
  TBallCaster& operator=(const TBallCaster&) = delete;

  NewtonBody* Body() const { return FBody; }
  NewtonJoint* Joint() const { return FJoint; }
  TGLSphere* Sphere() const { return FSphere; }

 private:
  NewtonBody* FBody;
  NewtonJoint* FJoint;
  TGLSphere* FSphere;
};

class TKVXDifferentialWheelRobot {
 protected:
  // Only Create can make one, so that CreateMaterials always runs on the finished object.
  class TConstructionKey {
    friend class TKVXDifferentialWheelRobot;
    TConstructionKey() = default;
  };

 public:
  // Constructs a T on the world and scene (neither may be null), then runs its CreateMaterials.
  template <class T>
  static std::unique_ptr<T> Create(NewtonWorld* AWorld, TGLScene* AScene) {
    auto robot = std::make_unique<T>(TConstructionKey{}, AWorld, AScene);
    static_cast<TKVXDifferentialWheelRobot*>(robot.get())->CreateMaterials();
    return robot;
  }

  TKVXDifferentialWheelRobot(TConstructionKey, NewtonWorld* AWorld, TGLScene* AScene);
  // Releases every body, joint, visual and material the robot created.
  virtual ~TKVXDifferentialWheelRobot();
  TKVXDifferentialWheelRobot(const TKVXDifferentialWheelRobot&) = delete;
  TKVXDifferentialWheelRobot& operator=(const TKVXDifferentialWheelRobot&) = delete;

  // Characteristics. A value of exactly 0 means "not set"; the set-once setters refuse to overwrite
  // a value that is set. Lengths in the robot frame: Y up, axle along Z, rolling along X.
  float CasterPosition() const { return FCasterPosition; }
  void SetCasterPosition(float value);
  float Mass() const { return FMass; }
  // Must be > 0; may change at any time (the chassis' mass model follows).
  void SetMass(float value);
  float WheelsDistance() const { return FWheelsDistance; }
  void SetWheelsDistance(float value);
  float WheelsMass() const { return FWheelsMass; }
  void SetWheelsMass(float value);
  float WheelsPosition() const { return FWheelsPosition; }
  void SetWheelsPosition(float value);
  float WheelsRadius() const { return FWheelsRadius; }
  void SetWheelsRadius(float value);
  float WheelsWidth() const { return FWheelsWidth; }
  void SetWheelsWidth(float value);

  // The casters; empty (the default): one on the centre line at CasterPosition and two beside the
  // wheels, each of radius 1. Before Initialize.
  void SetCasters(std::vector<TCasterSpec> casters);
  // Lets WheelsPosition take any sign (0 included): the axle anywhere along the robot, for a robot
  // whose casters are given. Before Initialize.
  void SetWheelsPositionAnySign(bool value);
  // Principal moments of the chassis about its centre of mass along the robot's axes; all 0 (the
  // default): a box's over the hull's bounds. Before Initialize.
  void SetChassisInertia(const glm::vec3& value);
  // Where the chassis' centre of mass sits in the robot frame (the default: its origin). The robot
  // frame stays the chassis' pose. Before Initialize.
  void SetCentreOfMass(const glm::vec3& value);
  // Principal moments of each wheel (X, Y the axle, Z of the wheel body); all 0 (the default): a
  // solid cylinder's. Before Initialize.
  void SetWheelsInertia(const glm::vec3& value);
  // The tyres against the ground. Before Initialize.
  void SetTyreGrip(const TTyreGrip& value);
  const TTyreGrip& TyreGrip() const { return FTyreGrip; }

  // Builds chassis, wheels and casters around the world origin. A second call does nothing.
  void Initialize();
  // Places the chassis at M, wheels and casters carried along; velocities are kept. After Initialize.
  void SetMatrix(const float* M);
  // Spins each wheel about its axle at FMaxWheelSpeed x its command (rad/s), and until the next call
  // its motor holds that spin relative to the chassis in every engine step, with a bounded torque; a
  // command of exactly 0 brakes that wheel at its angle instead. After Initialize.
  void SetMotorSpeeds(const TMotorSpeeds& speeds);

  // The chassis visual (null before Initialize); the robot owns it.
  TGLBaseSceneObject* VisualObject() const { return FVisualObject; }
  bool Initialized() const { return FInitialized; }
  NewtonBody* ChassisBody() const { return FChassisBody; }
  const std::array<TRobotWheel, 2>& Wheels() const { return FWheels; }
  const std::vector<std::unique_ptr<TBallCaster>>& Casters() const { return FCasters; }
  // Radians per second of simulated time, as last commanded.
  const std::array<float, 2>& WheelSpeeds() const { return FWheelSpeeds; }
  float MaxWheelSpeed() const { return FMaxWheelSpeed; }
  // Wheel speed (rad/s) of a command of 1; 5 unless set. Must be > 0; before Initialize.
  void SetMaxWheelSpeed(float value);
  // The most torque a wheel's motor gives; 1000 unless set. Must be > 0; before Initialize.
  float MotorTorque() const { return FMotorTorque; }
  void SetMotorTorque(float value);

 protected:
  // Runs once when construction is complete. The base does nothing.
  virtual void CreateMaterials() {}
  // Principal moments of one wheel about the wheel body's local X, Y (the axle) and Z axes.
  virtual void GetWheelInertia(float& Ixx, float& Iyy, float& Izz);
  // Creates the chassis visual in FScene; the robot owns it.
  virtual TGLBaseSceneObject* GetRobotVisualObject() = 0;
  // Creates the chassis collision shape (FVisualObject is set by then); the caller releases it.
  virtual NewtonCollision* GetRobotCollision() = 0;
  // Runs at the end of Initialize. The base does nothing.
  virtual void AfterInitialize() {}

  NewtonWorld* World() const { return FWorld; }
  TGLScene* Scene() const { return FScene; }

 private:
  void SetOnce(float& field, float value);
  NewtonBody* CreateChassisBody();
  void UpdateChassisMassMatrix();
  void CreateWheels();
  NewtonCollision* CreateWheelCollision();
  TGLCylinder* CreateWheelVisual(const glm::vec4& colour);
  void CreateCasters();
  void AddCaster(NewtonCollision* sphere, const TCasterSpec& caster, float inertia);

  static unsigned WheelHingeCallback(NewtonJoint* hinge, NewtonHingeSliderUpdateDesc* desc);
  static void FreeWheelVisual(NewtonBody* body);

  float FCasterPosition = 0;
  std::vector<TCasterSpec> FCasterSpecs;
  bool FWheelsPositionAnySign = false;
  glm::vec3 FChassisInertia{0, 0, 0};
  glm::vec3 FCentreOfMass{0, 0, 0};
  glm::vec3 FWheelsInertia{0, 0, 0};
  TTyreGrip FTyreGrip;
  NewtonBody* FChassisBody = nullptr;
  std::vector<std::unique_ptr<TBallCaster>> FCasters;
  TGLScene* FScene = nullptr;
  float FMass = 0;
  float FMaxWheelSpeed = 0;
  float FMotorTorque = 0;
  NewtonWorld* FWorld = nullptr;
  bool FInitialized = false;
  TGLBaseSceneObject* FVisualObject = nullptr;
  std::array<TRobotWheel, 2> FWheels{};
  float FWheelsDistance = 0;
  float FWheelsMass = 0;
  std::array<float, 2> FWheelSpeeds{0, 0};
  float FWheelsPosition = 0;
  float FWheelsRadius = 0;
  float FWheelsWidth = 0;
};
