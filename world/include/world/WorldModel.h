#pragma once
// A world as data: the scene its objects are drawn from, the physics body each object may carry,
// the material pairs of their groups, the robots that start in it and the seed of its randomness.
// Read from a world file or the built-in world; TTestWorld builds and steps it. A world file is the
// stored scene's description with a "Body" on any object, and "Contacts", "Robots" and "Seed" beside
// "Scene":
//
//   {"Scene": {"Objects": [
//      {"Name": "Crate1", "Class": "TGLCube", "CubeWidth": 10, "CubeHeight": 10, "CubeDepth": 10,
//       "Position": [60, 5, 20], "TurnAngle": 30, "Body": {"Mass": 2, "Group": "wood", "Log": "crate1"}},
//      ...]},
//    "Contacts": [{"Groups": ["tyre", "wood"], "StaticFriction": 0.9, "KineticFriction": 0.5,
//                  "Elasticity": 0, "Softness": 0.1}],
//    "Robots": [{"Name": "robot", "File": "robots/stock.json", "Position": [0, 0, 0], "TurnAngle": 0,
//                "Controller": "go.py"}],
//    "Seed": 0}
//
// Every failure names the file and the field ("worlds/x.json: Crate1.Body.Mass: must be > 0"), and
// nothing of a world that fails to read is kept.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "world/RobotDescription.h"
#include "world/SceneDescription.h"

class TGLBaseSceneObject;

// The collision shape of a body follows its object's class.
enum class TBodyShape {
  kBox,       // TGLCube: CubeWidth x CubeHeight x CubeDepth
  kSphere,    // TGLSphere: Radius
  kCylinder,  // TGLCylinder: TopRadius, Height, upright along the object's Y axis
  kMesh,      // TGLFreeForm: its triangles when static, their convex hull when moving
};

// The material group every body without one is in, the ground's.
inline constexpr std::string_view kDefaultGroup = "default";
// The group of every robot's tyres.
inline constexpr std::string_view kTyreGroup = "tyre";

struct TBodyModel {
  std::string name;                      // the object's Name
  TGLBaseSceneObject* object = nullptr;  // the object it moves or stands as; the model's scene owns it
  TBodyShape shape = TBodyShape::kBox;
  bool isStatic = true;
  float mass = 0;                      // above 0 for a moving body
  std::optional<glm::vec3> inertia{};  // principal moments about its own axes; none: from the shape
  std::string group{kDefaultGroup};
  std::string log{};  // a moving body's CSV columns are LOG_x, LOG_y, LOG_z
};

// A material pair: how contacts between a body of one group and a body of the other behave.
struct TContactModel {
  std::string groups[2];
  float staticFriction = 0.9f;
  float kineticFriction = 0.5f;
  float elasticity = 0.4f;
  float softness = 0.1f;
};

struct TRobotModel {
  std::string name;  // the first robot's columns carry no prefix, the others' NAME_
  TRobotDescription description;
  glm::vec3 position{0.0f};      // of the robot frame's origin (on the ground under the chassis)
  float turnAngle = 0;           // degrees about +Y
  std::string controllerPath{};  // a Python controller's file, or empty
  // Where the robot starts and where "Reset world" puts it back.
  glm::mat4 StartMatrix() const;
};

// The most bodies a world file may give.
inline constexpr std::size_t kMostWorldBodies = 10000;
// World files are read up to this size (the stored scene's reader's bound) and nesting.
inline constexpr std::uintmax_t kMaxWorldFileBytes = kMaxSceneDescriptionBytes;
inline constexpr int kDeepestWorldFileNesting = 32;

struct TWorldModel {
  // The world file as messages name it; empty for the built-in world.
  std::string sourceName;
  std::unique_ptr<TStoredScene> scene;
  std::vector<TBodyModel> bodies;  // in the scene's order (a parent before its children)
  std::vector<TContactModel> contacts;
  std::vector<TRobotModel> robots;  // at least one
  std::uint64_t seed = 0;
};

// Reads a world file's text. sourceName names it in messages; folder is where its relative paths
// (meshes, robot files, controllers) are taken from (empty: the current directory). Throws
// vorlix::Exception "SOURCE: PLACE: PROBLEM".
TWorldModel ReadWorldModel(std::string_view json, const std::string& sourceName, const std::string& folder);
// Reads the world file at path (at most kMaxWorldFileBytes); empty path: the built-in world.
TWorldModel LoadWorldModel(const std::string& path);
// The stored scene with its ground, pillar and ball as bodies and the stock robot at the origin.
TWorldModel BuiltInWorldModel();
// A scene description of the earlier kind, without bodies or robots: its GLGround, GLCylinder1 and
// GLSphere1, when it has them, become the built-in world's ground, pillar and ball, and the stock
// robot starts at the origin. A file that carries bodies or robots reads as a world file.
TWorldModel LoadSceneAsWorld(const std::string& path);

// The columns of a run's CSV that a world's robots and moving bodies make, in order, after "time".
std::vector<std::string> WorldColumnNames(const std::vector<std::string>& robotNames,
                                          const std::vector<std::string>& bodyLogs);
