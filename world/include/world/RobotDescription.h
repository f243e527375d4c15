#pragma once
// A robot described in a file: its characteristics under their own names and its hull mesh, as
// JSON in the style of the stored scene:
//
//   {"Robot": {"Mass": 15, "WheelsRadius": 5, "WheelsWidth": 2, "WheelsMass": 0.2,
//              "WheelsPosition": 3, "WheelsDistance": 25, "CasterPosition": -10,
//              "MaxWheelSpeed": 5, "MotorTorque": 1000,
//              "Hull": {"File": "robot3.3ds", "Scale": 1, "Up": "+Y"}}}
//
// Reading checks the file's own rules (known fields, numbers that are numbers and finite, a mass
// above 0, a hull file that exists); building checks the robot's rules (wheel geometry above 0),
// with the robot's own texts. Every message begins with the robot file and the field. Plain
// functions of a path or text: the window, vorlix-sim, the tests and other callers all use them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "robot/KVXDiffWheelRobot.h"
#include "scene/MeshOrientation.h"

struct NewtonWorld;
class TGLScene;
class TKVXFreeFormRobot;

// Larger robot files are refused before they are read.
inline constexpr std::uintmax_t kMaxRobotFileSize = 1u << 20;
// Objects and lists nested deeper than this are refused while parsing (the format needs 3).
inline constexpr int kDeepestRobotFileNesting = 8;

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
  // The hull mesh's path: relative to the robot file's folder in the file, and resolved against
  // it here (so relative to the current directory, like the stock robot's "robot3.3ds").
  std::string hullFile;
  TMeshOrientation hullOrientation;

  bool operator==(const TRobotDescription&) const = default;
};

// The bench's test robot, with the hull mesh at meshPath (relative to the current directory).
TRobotDescription StockRobotDescription(const std::string& meshPath = "robot3.3ds");

// Reads a robot file's text. sourceName names it in messages; folder is where its hull path is
// taken from (empty: the current directory). Throws vorlix::Exception "SOURCE: Robot.FIELD: ...".
TRobotDescription ReadRobotDescription(std::string_view json, const std::string& sourceName, const std::string& folder);
// Reads the robot file at path (at most kMaxRobotFileSize bytes); its messages name the path.
TRobotDescription LoadRobotDescription(const std::string& path);

// Sets the characteristics and the hull of a robot fresh from Create, then initialises it. For a
// robot file, what fails (a characteristic out of range, a hull that cannot be loaded or has no
// volume) throws vorlix::Exception naming the file and the field; the stock robot throws what the
// robot throws (a missing mesh: "File not found(robot3.3ds)"). The robot is then left unbuilt.
void BuildRobot(TKVXFreeFormRobot& robot, const TRobotDescription& description);
// Creates the robot on world and scene and builds it.
std::unique_ptr<TKVXFreeFormRobot> MakeRobot(NewtonWorld* world, TGLScene& scene, const TRobotDescription& description);
