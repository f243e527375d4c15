#pragma once
// A robot described in a file: its characteristics under their own names and its hull mesh, as
// JSON in the style of the stored scene:
//
//   {"Robot": {"Mass": 15, "WheelsRadius": 5, "WheelsWidth": 2, "WheelsMass": 0.2,
//              "WheelsPosition": 3, "WheelsDistance": 25, "CasterPosition": -10,
//              "MaxWheelSpeed": 5, "MotorTorque": 1000,
//              "Hull": {"File": "robot3.3ds", "Scale": 1, "Up": "+Y"}}}
//
// and, for a robot of another shape, "Casters" (each ball's Position, Radius and Mass), "CentreOfMass", "Inertia" and
// "WheelsInertia" (principal moments), "Tyre" (StaticFriction, KineticFriction, Softness) and
// "Hull.Position"; a WheelsPosition of any sign. Building refuses a robot that cannot stand: its
// centre of mass outside the polygon of its wheels' and casters' ground contacts.
//
// Reading checks the file's own rules (known fields given once, numbers that are numbers and
// finite, each characteristic given above 0 where the robot needs it and within the bounds below, a
// hull file that exists); building checks the robot's rules again (wheel geometry above 0), with
// the robot's own texts, for what the file left out. Every message begins with the robot file and the field. Plain
// functions of a path or text: the window, vorlix-sim, the tests and other callers all use them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <vector>
#include "robot/KVXDiffWheelRobot.h"
#include "scene/MeshOrientation.h"
#include "world/SensorDescription.h"

struct NewtonWorld;
class TGLScene;
class TKVXFreeFormRobot;

// Larger robot files are refused before they are read.
inline constexpr std::uintmax_t kMaxRobotFileSize = 1u << 20;
// Objects and lists nested deeper than this are refused while parsing (the format needs 3).
inline constexpr int kDeepestRobotFileNesting = 8;

// Where a characteristic of a robot file must lie: from least to most (-most to most for one of
// either sign), in unit; why is the physics the bound comes from, as the message says it (may be empty).
struct TBound {
  double least;
  double most;
  std::string_view unit;
  std::string_view why;
};

// The engine holds every speed of a jointed body (the chassis along each axis, each wheel on its
// hinge, each caster) within 100 units/s or rad/s per step. The stock robot, driven forward, in a
// pivot and in place on a large slab, keeps its speeds up to 100 rad/s and is held at a chassis
// speed of 100 from a rim speed of 100 up (MaxWheelSpeed 40: half its R x w); from 120 rad/s it
// flips over (tilt 176 degrees, chassis thrown 33 up; at 1e9, 415 up). Half the cap leaves room for
// a turn's and a caster's speed on top of the wheels'.
inline constexpr TBound kMaxWheelSpeedBound{0, 50, " rad/s", "the engine holds a joint's speed within 100 rad/s"};
// WheelsRadius x MaxWheelSpeed, the robot's speed forward, at most (units/s).
inline constexpr float kMostRimSpeed = 50;
// The motor's torque only caps what the hinge may give to reach its speed: the stock robot drove
// alike from 100 up to 1e12 at 5, 10 and 20 rad/s. The bound is 1000 times the stock robot's.
inline constexpr TBound kMotorTorqueBound{0, 1e6, "", "the stock robot's is 1000"};
// Measured on the stock robot with wheels of 0.2: a chassis of 0.5 reached 31% of R x w in 15 s, of
// 1 all of it; of 1000 (torque 1e6) 99%, of 10000 36%: the solver loses the wheels under a chassis
// thousands of times heavier.
inline constexpr TBound kRobotMassBound{1, 1000, "",
                                        "outside it the solver no longer drives the chassis on its wheels"};
// Wheels of 0.001 under the stock chassis reached 75% of R x w, of 0.01 all of it.
inline constexpr TBound kWheelsMassBound{0.01, 1000, "", "outside it the solver no longer turns the wheels"};
// Lengths in the robot's frame (the stock robot is about 30 long): wheels of radius 0.1 to 100
// drove at their R x w, and a world is a few hundred across. A small robot in metres (wheels of
// 0.033 and 0.018 wide, 0.16 apart, a caster of radius 0.015, data/robots/burger.urdf) drives at
// 99.9% of R x w, turns in place at 99.8% of 2 R w / D and stands level. Below 0.01 a part is
// smaller than the hull's contact margin (0.01).
inline constexpr TBound kRobotLengthBound{0.01, 1000, "", ""};
// Principal moments of a chassis or a wheel: the world file's bodies' bounds.
inline constexpr TBound kRobotInertiaBound{1e-6, 1e12, "", ""};
// A caster's ball: the stock robot's weighs 0.01; a ball of 0.001 under it still rolled. Under a small
// chassis in metres (1 kg, burger.urdf) a ball of 0.005 sank 5.5 mm into the ground, one of 0.05 did not.
inline constexpr TBound kCasterMassBound{0.001, 1000, "", ""};
// A friction coefficient: rubber on concrete is about 1, the stock tyres' 2.
inline constexpr TBound kTyreFrictionBound{0, 100, "", ""};
// A hull from millimetres to metres and back.
inline constexpr TBound kHullScaleBound{0.001, 1000, "", ""};

struct TRobotDescription {
  // The robot file as messages name it; empty for the stock robot built in.
  std::string sourceName;
  // Characteristics; 0 means not set (WheelsMass then defaults to Mass / 20; CasterPosition to 0).
  float mass = 0;
  float wheelsRadius = 0;
  float wheelsWidth = 0;
  float wheelsMass = 0;
  float wheelsPosition = 0;
  float wheelsDistance = 0;
  float casterPosition = 0;
  float maxWheelSpeed = kDefaultMaxWheelSpeed;
  float motorTorque = kDefaultMotorTorque;
  // Set when a robot file gives WheelsPosition: then it may be of any sign (the axle anywhere).
  bool wheelsPositionAnySign = false;
  // Empty: the stock robot's three casters (CasterPosition and beside the wheels).
  std::vector<TCasterSpec> casters;
  // The chassis' centre of mass in the robot frame; the robot frame stays the chassis' pose
  // everywhere (states, sensors, the hull), only the engine's body turns about this point.
  glm::vec3 centreOfMass{0, 0, 0};
  // All 0: the robot's default (a box's over the hull's bounds, a solid cylinder's).
  glm::vec3 chassisInertia{0, 0, 0};
  glm::vec3 wheelsInertia{0, 0, 0};
  TTyreGrip tyre;
  // Where the hull file's origin sits in the robot frame.
  glm::vec3 hullPosition{-2, 3, 0};
  // The hull mesh's path: relative to the robot file's folder in the file, and resolved against
  // it here (so relative to the current directory, like the stock robot's "robot3.3ds").
  std::string hullFile;
  TMeshOrientation hullOrientation;
  // Without a hull file: the hull's points in the robot frame (moved by hullPosition), whose convex
  // hull collides and is drawn; a robot read from primitives (boxes, cylinders) has no mesh file.
  std::vector<glm::vec3> hullPoints;
  // The robot's sensors, in the file's order.
  std::vector<TSensorDescription> sensors;
  // Seconds of simulated time between calls of the robot's controller; 0: the controller's own
  // PERIOD, else the default.
  double controllerPeriod = 0;

  bool operator==(const TRobotDescription&) const = default;
};

// The bench's test robot, with the hull mesh at meshPath (relative to the current directory).
TRobotDescription StockRobotDescription(const std::string& meshPath = "robot3.3ds");

// Reads a robot file's text. sourceName names it in messages; folder is where its hull path is
// taken from (empty: the current directory). Throws vorlix::Exception "SOURCE: Robot.FIELD: ...".
TRobotDescription ReadRobotDescription(std::string_view json, const std::string& sourceName, const std::string& folder);
// Reads the robot file at path (at most kMaxRobotFileSize bytes); its messages name the path. A path
// ending in ".urdf" (any case) is read as URDF (world/UrdfRobotFile.h), and what its reader guessed
// is written to standard error, once per path in a process.
TRobotDescription LoadRobotDescription(const std::string& path);

// Sets the characteristics and the hull of a robot fresh from Create, then initialises it. For a
// robot file, what fails (a characteristic out of range, a hull that cannot be loaded or has no
// volume) throws vorlix::Exception naming the file and the field; the stock robot throws what the
// robot throws (a missing mesh: "File not found(robot3.3ds)"). The robot is then left unbuilt.
void BuildRobot(TKVXFreeFormRobot& robot, const TRobotDescription& description);
// Creates the robot on world and scene and builds it.
std::unique_ptr<TKVXFreeFormRobot> MakeRobot(NewtonWorld* world, TGLScene& scene, const TRobotDescription& description);
