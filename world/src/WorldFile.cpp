// World files: the scene description with a Body on any object, and the world's material pairs,
// robots and seed beside it.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <set>
#include <utility>

#include "SceneObjectClasses.h"
#include "SceneSettingValue.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"
#include "scene/GLFreeForm.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"
#include "world/WorldModel.h"

// The bytes of fVorlix.scene.json, compiled in by the build.
std::string_view StoredSceneText();

namespace {

// Texts of the failures reported through FailAt; FormatMessage fills the {} of those that have
// one.
constexpr char SNoShape[] = "a {} has no collision shape (bodies are TGLCube, TGLSphere, TGLCylinder or TGLFreeForm)";
constexpr char STyreGroup[] = "\"tyre\" is the group of the robots' tyres alone";
constexpr char SStaticOrMass[] = "give exactly one of \"Static\": true or a \"Mass\"";
constexpr char SColumnClash[] = "its CSV column {} is also another's (give it another \"Log\" or name)";
constexpr char STooManyBodies[] = "more than {} bodies in one world";
constexpr char SNoBodyInGroup[] = "no body is in group \"{}\"";
constexpr char SSecondRobot[] = "a second robot is named \"{}\"";
constexpr char SSecondBody[] = "a second body logs as \"{}\"";
constexpr char SNotALogName[] = "\"{}\" is not a column prefix (letters, digits and _, not starting with a digit)";

// Bounds of what a world file gives its bodies, far beyond any world the bench drives in (the
// sample worlds are at most 500 across with bodies of 0.2 to 2) and within what a 32-bit float
// places finely: at 100000 from the origin its step is 0.008.
constexpr double kLeastBodySize = 0.01;
constexpr double kMostBodySize = 1e5;
constexpr double kMostBodyReach = 1e5;  // along each axis from the world's origin
// The masses the robot's own parts keep within (its chassis 1 to 1000, its wheels from 0.01).
constexpr double kLeastBodyMass = 0.01;
constexpr double kMostBodyMass = 1e4;
// These bound each moment that a file gives as "Inertia". A moment worked out from shape and mass
// is not held to them.
constexpr double kLeastInertia = 1e-6;
constexpr double kMostInertia = 1e12;
// A friction coefficient: rubber on concrete is about 1, the tyres' own 2.
constexpr double kMostFriction = 100;

constexpr char SMeshReach[] = "its vertices reach {} from its origin, more than {}";

// A body's shape within the bounds of a body's size; objectWhere: "SOURCE: NAME".
void CheckBodySize(const TGLBaseSceneObject& object, TBodyShape shape, const std::string& objectWhere) {
  // The key is appended to the place, so a failure names the very field, such as "SOURCE:
  // NAME.CubeWidth".
  const auto size = [&](const char* key, float value) {
    CheckWithin(value, kLeastBodySize, kMostBodySize, objectWhere + "." + key);
  };
  switch (shape) {
    case TBodyShape::kBox: {
      const auto& cube = static_cast<const TGLCube&>(object);
      size("CubeWidth", cube.CubeWidth());
      size("CubeHeight", cube.CubeHeight());
      size("CubeDepth", cube.CubeDepth());
      break;
    }
    case TBodyShape::kSphere:
      size("Radius", static_cast<const TGLSphere&>(object).Radius());
      break;
    case TBodyShape::kCylinder:
      size("TopRadius", static_cast<const TGLCylinder&>(object).TopRadius());
      size("Height", static_cast<const TGLCylinder&>(object).Height());
      break;
    case TBodyShape::kMesh: {
      // The largest coordinate of any vertex along any axis, regardless of sign. A mesh has only
      // this upper bound; the least size is not applied to it.
      float reach = 0;
      for (const TMeshObject& part : static_cast<const TGLFreeForm&>(object).MeshObjects())
        for (const glm::vec3& v : part.Vertices())
          reach = std::max({reach, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
      if (reach > kMostBodySize)
        FailAt(objectWhere + ".MeshFile", FormatMessage(SMeshReach, FigureText(reach), FigureText(kMostBodySize)));
      break;
    }
  }
  // The absolute position is checked, so the offsets of an object's parents count towards the
  // reach, even though the message names the object's own Position.
  const glm::vec3 place = object.AbsolutePosition();
  for (int i = 0; i < 3; ++i)
    CheckWithin(place[i], -kMostBodyReach, kMostBodyReach, objectWhere + ".Position[" + std::to_string(i) + "]");
}

// Column prefixes are names of CSV columns and Python fields.
bool IsColumnName(const std::string& name) {
  // The empty name is refused before name[0] is looked at. The casts to unsigned char matter
  // because the character tests are undefined for negative values, which a plain char can hold.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The single place where an object's class becomes a shape. Code that later casts the object by
// its shape depends on this answer, so a new shape needs a case here and in every switch over
// TBodyShape.
std::optional<TBodyShape> ShapeOf(const TGLBaseSceneObject& object) {
  if (dynamic_cast<const TGLCube*>(&object)) return TBodyShape::kBox;
  if (dynamic_cast<const TGLSphere*>(&object)) return TBodyShape::kSphere;
  if (dynamic_cast<const TGLCylinder*>(&object)) return TBodyShape::kCylinder;
  if (dynamic_cast<const TGLFreeForm*>(&object)) return TBodyShape::kMesh;
  return std::nullopt;
}

// className: the object's Class, as the file names it.
TBodyModel ReadBody(TGLBaseSceneObject& object, const std::string& className, const TSceneJson& body,
                    const std::string& where) {
  CheckFields(body, {"Static", "Mass", "Inertia", "Group", "Log"}, where);
  // Looks up a field and carries its place along, so that a wrong value is reported at
  // "...Body.Mass" and not just at the body.
  const auto value = [&](const char* key) { return TSettingValue(SettingAt(body, key), where + "." + key); };
  TBodyModel model;
  model.name = object.Name();
  model.object = &object;
  const std::optional<TBodyShape> shape = ShapeOf(object);
  if (!shape) FailAt(where, FormatMessage(SNoShape, className));
  model.shape = *shape;
  // Sizes belong to the object and not to its Body, so the ending is cut from the place: "SOURCE:
  // Crate.Body" becomes "SOURCE: Crate". rfind takes the last ".Body", which leaves an earlier one
  // in a file or object name alone.
  CheckBodySize(object, model.shape, where.substr(0, where.rfind(".Body")));
  // "Static": false does not mean a moving body; the next check refuses it, so that a moving body
  // is declared in one way only, by its Mass.
  const bool isStatic = body.contains("Static") && value("Static").Flag();
  if (body.contains("Static") && !isStatic) FailAt(where + ".Static", "only true is allowed; a moving body has a Mass");
  // The two flags are equal exactly in the wrong cases: both true when Static and Mass are given
  // together, both false when neither is.
  if (isStatic == body.contains("Mass")) FailAt(where, SStaticOrMass);
  model.isStatic = isStatic;
  if (!isStatic) {
    model.mass = value("Mass").Positive();
    CheckWithin(model.mass, kLeastBodyMass, kMostBodyMass, where + ".Mass");
  }
  if (body.contains("Inertia")) {
    if (isStatic) FailAt(where + ".Inertia", "a static body has no inertia");
    const glm::vec3 inertia = value("Inertia").Vector();
    for (int i = 0; i < 3; ++i) {
      const std::string at = where + ".Inertia[" + std::to_string(i) + "]";
      // Written as a negation so that a NaN fails too. It runs before the range check to give zero
      // and negative values the plainer message.
      if (!(inertia[i] > 0)) FailAt(at, "must be > 0");
      CheckWithin(inertia[i], kLeastInertia, kMostInertia, at);
    }
    model.inertia = inertia;
  }
  if (body.contains("Group")) model.group = value("Group").Name();
  // The pairs of "tyre" are set on each robot's wheels, so a body in it would take none of them.
  if (model.group == kTyreGroup) FailAt(where + ".Group", STyreGroup);
  // A body without a Log writes its columns under its object's name, which then has to meet the
  // rules of a column prefix itself. Static bodies have no columns, so their names are free.
  model.log = body.contains("Log") ? value("Log").Name() : model.name;
  if (!isStatic && !IsColumnName(model.log))
    FailAt(where + (body.contains("Log") ? ".Log" : ""), FormatMessage(SNotALogName, model.log));
  return model;
}

TContactModel ReadContact(const TSceneJson& contact, const std::string& where) {
  CheckFields(contact, {"Groups", "StaticFriction", "KineticFriction", "Elasticity", "Softness"}, where);
  TContactModel model;
  const TSceneJson& groups = SettingAt(contact, "Groups");
  // Exactly two names are needed, but they may be equal: a group can be paired with itself.
  if (!groups.is_array() || groups.size() != 2) FailAt(where + ".Groups", "expected a list of two group names");
  for (int i = 0; i < 2; ++i)
    model.groups[i] = TSettingValue(groups[std::size_t(i)], where + ".Groups[" + std::to_string(i) + "]").Name();
  // A field the file leaves out keeps the default that TContactModel gave it.
  const auto read = [&](const char* key, float& field) {
    if (contact.contains(key)) field = TSettingValue(contact[key], where + "." + key).Size();
  };
  read("StaticFriction", model.staticFriction);
  read("KineticFriction", model.kineticFriction);
  read("Elasticity", model.elasticity);
  read("Softness", model.softness);
  // The limits are tested after all fields are read, so they hold for defaults as well as for
  // given values.
  CheckWithin(model.staticFriction, 0, kMostFriction, where + ".StaticFriction");
  CheckWithin(model.kineticFriction, 0, kMostFriction, where + ".KineticFriction");
  if (model.elasticity > 1) FailAt(where + ".Elasticity", "must lie in 0..1");
  if (model.softness > 1) FailAt(where + ".Softness", "must lie in 0..1");
  return model;
}

// Relative paths in a world file count from that file's folder: "worlds" and "hull.json" give
// "worlds/hull.json". Absolute paths, and any path when the folder is empty, stay as they are.
std::string PathIn(const std::string& folder, const std::string& path) {
  if (folder.empty() || std::filesystem::path(path).is_absolute()) return path;
  return (std::filesystem::path(folder) / path).string();
}

TRobotModel ReadRobot(const TSceneJson& robot, const std::string& where, const std::string& folder, size_t index) {
  CheckFields(robot, {"Name", "File", "Position", "TurnAngle", "Controller"}, where);
  const auto value = [&](const char* key) { return TSettingValue(SettingAt(robot, key), where + "." + key); };
  TRobotModel model;
  // Unnamed robots are numbered by their place in the list, counting from 1: index 0 is "robot",
  // index 1 is "robot2".
  model.name =
      robot.contains("Name") ? value("Name").Name() : (index == 0 ? "robot" : "robot" + std::to_string(index + 1));
  if (!IsColumnName(model.name)) FailAt(where + ".Name", FormatMessage(SNotALogName, model.name));
  if (robot.contains("File")) {
    const std::string path = PathIn(folder, value("File").Name());
    try {
      model.description = LoadRobotDescription(path);
    } catch (const vorlix::Exception& e) {
      // The failure is raised again with the place in the world file in front, since the loader
      // knows only the robot file.
      FailAt(where + ".File", e.what());
    }
  } else {
    // The stock robot's hull lies beside the programs, as it always has.
    model.description = StockRobotDescription();
  }
  if (robot.contains("Position")) {
    model.position = value("Position").Vector();
    for (int i = 0; i < 3; ++i)
      CheckWithin(model.position[i], -kMostBodyReach, kMostBodyReach, where + ".Position[" + std::to_string(i) + "]");
  }
  if (robot.contains("TurnAngle")) model.turnAngle = value("TurnAngle").Number();
  if (robot.contains("Controller")) {
    model.controllerPath = PathIn(folder, value("Controller").Name());
    try {
      // Checked while the world is read, so a bad path is reported against the Controller field
      // that gave it.
      RequireFile(model.controllerPath);
    } catch (const vorlix::Exception& e) {
      FailAt(where + ".Controller", e.what());
    }
  }
  return model;
}

// Every column of the run's CSV must be one body's or one robot's alone.
void CheckColumns(const TWorldModel& world, const std::map<std::string, std::string>& whereOfBody,
                  const std::vector<std::string>& whereOfRobot) {
  // Names are compared on their own because the column check can miss a repeat: the first robot's
  // columns carry no prefix, so two robots named "robot" would own "chassis_x" and
  // "robot_chassis_x" without a clash.
  std::set<std::string> robotNames;
  for (size_t i = 0; i < world.robots.size(); ++i)
    if (!robotNames.insert(world.robots[i].name).second)
      FailAt(whereOfRobot[i] + ".Name", FormatMessage(SSecondRobot, world.robots[i].name));
  std::map<std::string, std::string> owner;  // column -> where its owner is
  // emplace leaves an existing owner in place and reports false, so the failure is placed at the
  // later claimant.
  const auto claim = [&](const std::vector<std::string>& columns, const std::string& where) {
    for (const std::string& column : columns) {
      if (!owner.emplace(column, where).second) FailAt(where, FormatMessage(SColumnClash, column));
    }
  };
  // Claimed before the others, so a body or robot column can never take the name of the time
  // column.
  claim({"time"}, world.sourceName);
  for (size_t i = 0; i < world.robots.size(); ++i)
    claim(WorldColumnNames({i == 0 ? std::string() : world.robots[i].name}, {}), whereOfRobot[i]);
  // Two bodies with the same Log would clash as columns anyway; testing the prefix first gives a
  // message that names the Log. A body logging as "chassis" passes here but fails below, because
  // its "chassis_x" is already the first robot's.
  std::set<std::string> logs;
  for (const TBodyModel& body : world.bodies) {
    if (body.isStatic) continue;
    // at() relies on ReadWorldModel having entered every body here under its object's name.
    const std::string& where = whereOfBody.at(body.name);
    if (!logs.insert(body.log).second) FailAt(where, FormatMessage(SSecondBody, body.log));
    claim(WorldColumnNames({}, {body.log}), where);
  }
}

void CheckGroups(const TWorldModel& world, const std::string& where) {
  // These two groups need no body: "default" is the engine's own and "tyre" belongs to the robots.
  // Any other name in a contact must be the group of at least one body, which catches a misspelt
  // pair that would otherwise do nothing.
  std::set<std::string> groups = {std::string(kDefaultGroup), std::string(kTyreGroup)};
  for (const TBodyModel& body : world.bodies) groups.insert(body.group);
  for (size_t i = 0; i < world.contacts.size(); ++i)
    for (int g = 0; g < 2; ++g)
      if (!groups.count(world.contacts[i].groups[g]))
        FailAt(where + "[" + std::to_string(i) + "].Groups[" + std::to_string(g) + "]",
               FormatMessage(SNoBodyInGroup, world.contacts[i].groups[g]));
}

}  // namespace

// The turn is applied first, about the robot's own vertical axis, and the move after it, so
// turning a robot at (5, 0, 0) by 90 degrees leaves it at (5, 0, 0). turnAngle is in degrees.
glm::mat4 TRobotModel::StartMatrix() const {
  const glm::mat4 placed = glm::translate(glm::mat4(1.0f), position);
  return turnAngle == 0 ? placed : glm::rotate(placed, glm::radians(turnAngle), glm::vec3(0, 1, 0));
}

// Robots come first, then bodies, each in the order given. An empty robot name yields bare
// columns. For {"", "robot2"} and {"crate"} that is 11 + 11 + 3 = 25 columns, from "chassis_x"
// through "robot2_chassis_x" to "crate_z".
std::vector<std::string> WorldColumnNames(const std::vector<std::string>& robotNames,
                                          const std::vector<std::string>& bodyLogs) {
  static const char* const kRobotColumns[] = {"chassis_x",    "chassis_y", "chassis_z", "chassis_yaw",
                                              "chassis_tilt", "wheel0_x",  "wheel0_y",  "wheel0_z",
                                              "wheel1_x",     "wheel1_y",  "wheel1_z"};
  std::vector<std::string> columns;
  for (const std::string& robot : robotNames)
    for (const char* column : kRobotColumns) columns.push_back(robot.empty() ? column : robot + "_" + column);
  for (const std::string& log : bodyLogs)
    for (const char* axis : {"_x", "_y", "_z"}) columns.push_back(log + axis);
  return columns;
}

// Reads the scene first, collecting bodies on the way, then contacts, robots and seed, and checks
// last what depends on several of them. sourceName begins the places in messages; folder is where
// relative paths start. Failures leave by exception, so no half-read world is returned.
TWorldModel ReadWorldModel(std::string_view json, const std::string& sourceName, const std::string& folder) {
  const TSceneJson document = ParseJsonText(json, sourceName, kDeepestWorldFileNesting);
  TWorldModel world;
  world.sourceName = sourceName;
  std::map<std::string, std::string> whereOfBody;
  TSceneReadOptions options;
  options.folder = folder;
  options.topFields = {"Contacts", "Robots", "Seed"};
  options.objectFields = {"Body"};
  // Called for objects while the scene is being read. The lambda holds references to world and
  // whereOfBody, so options must not be used beyond this function.
  options.onObject = [&](TGLBaseSceneObject& object, const TSceneJson& settings, const std::string& where) {
    if (!settings.contains("Body")) return;
    // Tested before the body is added, so a world may hold exactly kMostWorldBodies.
    if (world.bodies.size() == kMostWorldBodies)
      FailAt(where + ".Body", FormatMessage(STooManyBodies, kMostWorldBodies));
    const TSceneJson& body = settings["Body"];
    world.bodies.push_back(ReadBody(object, settings["Class"].get<std::string>(), body, where + ".Body"));
    // A clash of columns is the Log's, or the name's when the body logs under its name.
    whereOfBody[object.Name()] = where + ".Body" + (body.is_object() && body.contains("Log") ? ".Log" : "");
  };
  // world.bodies is filled during this call, and its entries point at objects of the scene
  // returned here. Scene and bodies therefore belong together and have to stay in one world.
  world.scene = ReadSceneDescription(document, sourceName, options);

  if (document.contains("Contacts")) {
    const TSceneJson& contacts = document["Contacts"];
    if (!contacts.is_array()) FailAt(sourceName + ": Contacts", "expected a list");
    for (size_t i = 0; i < contacts.size(); ++i)
      world.contacts.push_back(ReadContact(contacts[i], sourceName + ": Contacts[" + std::to_string(i) + "]"));
  }
  std::vector<std::string> whereOfRobot;
  if (document.contains("Robots")) {
    const TSceneJson& robots = document["Robots"];
    // An empty list is refused, whereas leaving "Robots" out altogether gives the world one stock
    // robot.
    if (!robots.is_array() || robots.empty()) FailAt(sourceName + ": Robots", "expected a list of at least one robot");
    for (size_t i = 0; i < robots.size(); ++i) {
      // Kept index for index with world.robots, which CheckColumns relies on to place its
      // messages.
      whereOfRobot.push_back(sourceName + ": Robots[" + std::to_string(i) + "]");
      world.robots.push_back(ReadRobot(robots[i], whereOfRobot.back(), folder, i));
    }
  } else {
    TRobotModel stock;
    stock.name = "robot";
    stock.description = StockRobotDescription();
    world.robots.push_back(stock);
    // There is no Robots entry to point at, so messages about the stock robot name the file alone.
    whereOfRobot.push_back(sourceName);
  }
  if (document.contains("Seed")) {
    const TSceneJson& seed = document["Seed"];
    // The parser may hold a whole number as signed or unsigned, so both are accepted as long as it
    // is not negative. -1, 1.5 and "7" are all refused.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<std::int64_t>() >= 0))
      FailAt(sourceName + ": Seed", FormatMessage("expected a whole number of 0 or more, found {}", JsonKind(seed)));
    world.seed = seed.get<std::uint64_t>();
  }
  // Both checks need the complete lists of bodies, robots and contacts, so they come after
  // everything has been read.
  CheckColumns(world, whereOfBody, whereOfRobot);
  CheckGroups(world, sourceName + ": Contacts");
  return world;
}

namespace {

// kind: what the file is called in a message about its size.
TWorldModel LoadWorldFile(const std::string& path, const char* kind) {
  // The view passed on below only borrows these bytes, so they have to stay alive until
  // ReadWorldModel returns.
  const std::vector<std::uint8_t> bytes = ReadBoundedFile(path, kMaxWorldFileBytes, kind);
  // The file's own folder becomes the base for its relative paths. A bare file name has an empty
  // parent, and PathIn then leaves paths relative to the working directory.
  return ReadWorldModel(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path,
                        std::filesystem::path(path).parent_path().string());
}

}  // namespace

TWorldModel LoadWorldModel(const std::string& path) {
  return path.empty() ? BuiltInWorldModel() : LoadWorldFile(path, "world file");
}

TWorldModel BuiltInWorldModel() {
  // The source name is needed for messages during reading and cleared afterwards, so a built-in
  // world is returned with an empty sourceName. Its empty folder leaves relative paths unchanged.
  TWorldModel world = ReadWorldModel(StoredSceneText(), "fVorlix.scene.json", "");
  world.sourceName.clear();
  return world;
}

// Loads a scene that may say nothing of bodies and, if so, gives its objects the bodies of the
// built-in world.
TWorldModel LoadSceneAsWorld(const std::string& path) {
  if (path.empty()) return BuiltInWorldModel();
  TWorldModel world = LoadWorldFile(path, "scene description");
  // A single Body in the file is enough to make the file's own bodies the whole set; stock bodies
  // are not mixed in.
  if (!world.bodies.empty()) return world;
  // The bodies the bench always made of these three objects, as the built-in world gives them.
  const TWorldModel builtIn = BuiltInWorldModel();
  for (const TBodyModel& stock : builtIn.bodies) {
    TGLBaseSceneObject* object = world.scene->FindObject(stock.name);
    // A stock body is carried over only to an object of the same name and the same kind of shape.
    // Otherwise it is left out without an error.
    if (!object || ShapeOf(*object) != stock.shape) continue;
    // The copy keeps the stock mass, group and log, but its pointer still leads into the built-in
    // scene, which is local to this function. It has to be turned to this world's object before
    // the body is stored.
    TBodyModel body = stock;
    body.object = object;
    world.bodies.push_back(body);
  }
  return world;
}
