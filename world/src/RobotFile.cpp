#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "SceneSettingValue.h"
#include "SensorFile.h"
#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/RobotDescription.h"
#include "world/UrdfRobotFile.h"

namespace {

using TJson = nlohmann::json;

constexpr char SRimSpeedBeyondBound[] =
    "WheelsRadius x MaxWheelSpeed must be at most {} units/s (found {}): the engine holds a jointed body's speed "
    "within 100";

[[noreturn]] void Fail(const std::string& where, const std::string& problem) { FailAt(where, problem); }

// A number that a 32-bit float holds: JSON's 1e39 would become an infinite characteristic.
float Number(const TJson& value, const std::string& where) { return TSettingValue(value, where).Number(); }

std::string Text(const TJson& value, const std::string& where) {
  if (!value.is_string()) Fail(where, FormatMessage("expected a text, found {}", JsonKind(value)));
  return value.get<std::string>();
}

// The characteristics in the order the robot's setters take them; each optional in the file.
// Each given one is checked where it is read: above 0 where the robot needs it (with the robot's
// own text), and within the bounds the engine keeps sane.
struct TCharacteristicField {
  std::string_view name;
  float TRobotDescription::*field;
  std::string_view notPositive;  // the robot's text for a value not above 0; empty: any sign
  TBound bound;
};
constexpr TCharacteristicField kCharacteristics[] = {
    {"Mass", &TRobotDescription::mass, SInvalidMass, kRobotMassBound},
    {"WheelsRadius", &TRobotDescription::wheelsRadius, SInvalidWheelsRadius, kRobotLengthBound},
    {"WheelsWidth", &TRobotDescription::wheelsWidth, SInvalidWheelsWidth, kRobotLengthBound},
    {"WheelsMass", &TRobotDescription::wheelsMass, SInvalidWheelsMass, kWheelsMassBound},
    // Any sign in a file: with the casters placed freely the axle may lie anywhere along the robot.
    {"WheelsPosition", &TRobotDescription::wheelsPosition, "", kRobotLengthBound},
    {"WheelsDistance", &TRobotDescription::wheelsDistance, SInvalidWheelsDistance, kRobotLengthBound},
    {"CasterPosition", &TRobotDescription::casterPosition, "", kRobotLengthBound},
    {"MaxWheelSpeed", &TRobotDescription::maxWheelSpeed, SInvalidMaxWheelSpeed, kMaxWheelSpeedBound},
    {"MotorTorque", &TRobotDescription::motorTorque, SInvalidMotorTorque, kMotorTorqueBound},
};

void CheckBound(float value, const TBound& bound, const std::string& where, bool anySign) {
  CheckWithin(value, anySign ? -bound.most : bound.least, bound.most, where, bound.unit, bound.why);
}

// Three finite numbers, each within -most..most.
glm::vec3 Place(const TJson& value, const std::string& where) {
  const glm::vec3 place = TSettingValue(value, where).Vector();
  for (int i = 0; i < 3; ++i) CheckBound(place[i], kRobotLengthBound, where + "[" + std::to_string(i) + "]", true);
  return place;
}

// Principal moments: each above 0 and within bounds, and each at most the sum of the other two, as
// the moments of any real body are (a rod's largest equals the sum).
glm::vec3 Inertia(const TJson& value, const std::string& where) {
  const glm::vec3 inertia = TSettingValue(value, where).Vector();
  for (int i = 0; i < 3; ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!(inertia[i] > 0)) Fail(at, "must be > 0");
    CheckBound(inertia[i], kRobotInertiaBound, at, false);
  }
  for (int i = 0; i < 3; ++i) {
    const float others = inertia[(i + 1) % 3] + inertia[(i + 2) % 3];
    if (inertia[i] > others * 1.0001f)
      Fail(where, FormatMessage("no body has these moments: {} is more than the sum of the other two ({})",
                                FigureText(inertia[i]), FigureText(others)));
  }
  return inertia;
}

constexpr size_t kMostCasters = 64;

std::vector<TCasterSpec> ReadCasters(const TJson& list, const std::string& where) {
  if (!list.is_array()) Fail(where, FormatMessage("expected a list, found {}", JsonKind(list)));
  if (list.empty()) Fail(where, "expected at least one caster (leave the field out for the stock three)");
  if (list.size() > kMostCasters)
    Fail(where,
         FormatMessage("at most {} casters (found {})", std::to_string(kMostCasters), std::to_string(list.size())));
  std::vector<TCasterSpec> casters;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    const TJson& entry = list[i];
    CheckFields(entry, {"Position", "Radius", "Mass"}, at);
    if (!entry.contains("Position")) Fail(at, "no \"Position\" (the ball's centre)");
    if (!entry.contains("Radius")) Fail(at, "no \"Radius\"");
    TCasterSpec caster;
    caster.position = Place(entry["Position"], at + ".Position");
    caster.radius = Number(entry["Radius"], at + ".Radius");
    if (!(caster.radius > 0)) Fail(at + ".Radius", "must be > 0");
    CheckBound(caster.radius, kRobotLengthBound, at + ".Radius", false);
    if (entry.contains("Mass")) {
      caster.mass = Number(entry["Mass"], at + ".Mass");
      if (!(caster.mass > 0)) Fail(at + ".Mass", "must be > 0");
      CheckBound(caster.mass, kCasterMassBound, at + ".Mass", false);
    }
    casters.push_back(caster);
  }
  return casters;
}

TTyreGrip ReadTyre(const TJson& tyre, const std::string& where) {
  CheckFields(tyre, {"StaticFriction", "KineticFriction", "Softness"}, where);
  TTyreGrip grip;
  const auto read = [&](const char* key, float& field, double most) {
    if (!tyre.contains(key)) return;
    const std::string at = where + "." + key;
    field = Number(tyre[key], at);
    if (field < 0) Fail(at, "must be >= 0");
    CheckWithin(field, 0, most, at);
  };
  read("StaticFriction", grip.staticFriction, kTyreFrictionBound.most);
  read("KineticFriction", grip.kineticFriction, kTyreFrictionBound.most);
  read("Softness", grip.softness, 1);
  return grip;
}

void ReadHull(const TJson& hull, const std::string& where, const std::string& folder, TRobotDescription& robot) {
  CheckFields(hull, {"File", "Scale", "Up", "Position"}, where);
  if (hull.contains("Position")) robot.hullPosition = Place(hull["Position"], where + ".Position");
  if (!hull.contains("File")) Fail(where, "no \"File\"");
  const std::string file = Text(hull["File"], where + ".File");
  if (file.empty()) Fail(where + ".File", "empty path");
  const std::filesystem::path path(file);
  robot.hullFile = path.is_absolute() || folder.empty() ? file : (std::filesystem::path(folder) / path).string();
  try {
    RequireFile(robot.hullFile);
  } catch (const vorlix::Exception& e) {
    Fail(where + ".File", e.what());
  }
  if (hull.contains("Scale")) {
    robot.hullOrientation.scale = Number(hull["Scale"], where + ".Scale");
    // A negative scale would mirror the hull and turn its faces inside out.
    if (!(robot.hullOrientation.scale > 0)) Fail(where + ".Scale", "must be > 0");
    CheckBound(robot.hullOrientation.scale, kHullScaleBound, where + ".Scale", false);
  }
  if (hull.contains("Up")) {
    const std::optional<TMeshUpAxis> up = ParseMeshUpAxis(Text(hull["Up"], where + ".Up"));
    if (!up) Fail(where + ".Up", "expected one of +Y, +Z, -Y, -Z, +X, -X");
    robot.hullOrientation.up = *up;
  }
}

// Which field a failed check of the robot's Initialize is about, by the robot's own text.
std::string FieldOfRobotMessage(const std::string& message) {
  static const std::pair<std::string_view, std::string_view> kFields[] = {
      {SInvalidMass, "Mass"},
      {SInvalidWheelsRadius, "WheelsRadius"},
      {SInvalidWheelsDistance, "WheelsDistance"},
      {SInvalidWheelsPosition, "WheelsPosition"},
      {SInvalidWheelsWidth, "WheelsWidth"},
      {SInvalidMaxWheelSpeed, "MaxWheelSpeed"},
      {SInvalidMotorTorque, "MotorTorque"},
      {SInvalidWheelsMass, "WheelsMass"},
  };
  for (const auto& [text, field] : kFields)
    if (message.rfind(text, 0) == 0) return std::string(field);
  return "Hull";  // the rest of Initialize is the hull: its mesh and its collision shape
}

}  // namespace

TRobotDescription StockRobotDescription(const std::string& meshPath) {
  // Sets no sourceName, which tells BuildRobot to pass errors on as they are. The maximum wheel
  // speed and motor torque keep the defaults of the description.
  TRobotDescription robot;
  robot.mass = 15;
  robot.wheelsRadius = 5;
  robot.wheelsWidth = 2;
  robot.wheelsMass = 0.2f;
  robot.wheelsPosition = 3;
  robot.wheelsDistance = 25;
  robot.casterPosition = -10;
  robot.hullFile = meshPath;
  return robot;
}

TRobotDescription ReadRobotDescription(std::string_view json, const std::string& sourceName,
                                       const std::string& folder) {
  const TJson document = ParseJsonText(json, sourceName, kDeepestRobotFileNesting);
  CheckFields(document, {"Robot"}, sourceName);
  if (!document.contains("Robot")) Fail(sourceName, "the file has no \"Robot\"");

  const std::string where = sourceName + ": Robot";
  const TJson& fields = document["Robot"];
  std::vector<std::string> known = {"Hull",    "ControllerPeriod", "Sensors", "Casters",
                                    "Inertia", "WheelsInertia",    "Tyre",    "CentreOfMass"};
  for (const TCharacteristicField& characteristic : kCharacteristics) known.emplace_back(characteristic.name);
  CheckFields(fields, known, where);

  TRobotDescription robot;
  robot.sourceName = sourceName;
  if (!fields.contains("Mass")) Fail(where, "no \"Mass\"");
  for (const TCharacteristicField& characteristic : kCharacteristics) {
    const std::string key(characteristic.name);
    if (!fields.contains(key)) continue;
    const std::string at = where + "." + key;
    const float value = Number(fields[key], at);
    // The robot's own rule, said as early as the file is read (a WheelsMass of 0 is not "left out").
    if (!characteristic.notPositive.empty() && !(value > 0)) Fail(at, std::string(characteristic.notPositive));
    CheckBound(value, characteristic.bound, at, characteristic.notPositive.empty());
    robot.*characteristic.field = value;
  }
  robot.wheelsPositionAnySign = fields.contains("WheelsPosition");
  if (fields.contains("Casters")) {
    // CasterPosition places only the stock casters: beside a caster list it would be dropped silently.
    if (fields.contains("CasterPosition"))
      Fail(where + ".CasterPosition", "the casters are placed by \"Casters\": give one or the other");
    robot.casters = ReadCasters(fields["Casters"], where + ".Casters");
  }
  if (fields.contains("CentreOfMass")) robot.centreOfMass = Place(fields["CentreOfMass"], where + ".CentreOfMass");
  if (fields.contains("Inertia")) robot.chassisInertia = Inertia(fields["Inertia"], where + ".Inertia");
  if (fields.contains("WheelsInertia"))
    robot.wheelsInertia = Inertia(fields["WheelsInertia"], where + ".WheelsInertia");
  if (fields.contains("Tyre")) robot.tyre = ReadTyre(fields["Tyre"], where + ".Tyre");
  // The engine holds the chassis' speed along each axis within 100 units/s: a robot that rolls
  // faster than that would be held back by it without a word.
  const float rimSpeed = robot.wheelsRadius * robot.maxWheelSpeed;
  if (rimSpeed > kMostRimSpeed)
    Fail(where + ".MaxWheelSpeed",
         FormatMessage(SRimSpeedBeyondBound, FigureText(kMostRimSpeed), FigureText(rimSpeed)));
  if (!fields.contains("Hull")) Fail(where, "no \"Hull\"");
  ReadHull(fields["Hull"], where + ".Hull", folder, robot);
  if (fields.contains("ControllerPeriod"))
    robot.controllerPeriod = ReadSamplePeriod(fields["ControllerPeriod"], where + ".ControllerPeriod");
  if (fields.contains("Sensors")) robot.sensors = ReadSensors(fields["Sensors"], where + ".Sensors");
  return robot;
}

TRobotDescription LoadRobotDescription(const std::string& path) {
  if (IsUrdfPath(path)) {
    TUrdfRobot urdf = LoadUrdfRobot(path, RobotPackagePaths());
    // Said once per file: a world of several robots from one URDF, or a sweep, loads it again.
    static std::mutex mutex;
    static std::set<std::string> told;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!urdf.guesses.empty() && told.insert(path).second)
      for (const TUrdfGuess& guess : urdf.guesses)
        std::cerr << path << ": link \"" << guess.link << "\": " << guess.guess << '\n';
    return std::move(urdf.description);
  }
  const std::vector<std::uint8_t> bytes = ReadBoundedFile(path, kMaxRobotFileSize, "robot file");
  const std::string text(bytes.begin(), bytes.end());
  return ReadRobotDescription(text, path, std::filesystem::path(path).parent_path().string());
}

namespace {

// The box of all the robot's bodies as built, about the world origin: the robot's own frame then.
std::array<float, 6> RobotBox(const TKVXFreeFormRobot& robot) {
  std::vector<const NewtonBody*> bodies{robot.ChassisBody(), robot.Wheels()[0].Body, robot.Wheels()[1].Body};
  for (const auto& caster : robot.Casters()) bodies.push_back(caster->Body());
  std::array<float, 6> box{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
  for (const NewtonBody* body : bodies) {
    float low[3], high[3];
    NewtonBodyGetAABB(body, low, high);
    for (int i = 0; i < 3; ++i) {
      box[size_t(i)] = std::min(box[size_t(i)], low[i]);
      box[size_t(i) + 3] = std::max(box[size_t(i) + 3], high[i]);
    }
  }
  return box;
}

using TGroundPoint = std::array<double, 2>;  // (x, z) in the robot frame

double Cross(const TGroundPoint& o, const TGroundPoint& a, const TGroundPoint& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// The convex hull, counter-clockwise in (x, z), by the monotone chain; collinear points left out.
std::vector<TGroundPoint> ConvexHull(std::vector<TGroundPoint> points) {
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  std::vector<TGroundPoint> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  hull.resize(k - 1);
  return hull;
}

double DistanceToSegment(const TGroundPoint& p, const TGroundPoint& a, const TGroundPoint& b) {
  const double dx = b[0] - a[0], dz = b[1] - a[1];
  const double length2 = dx * dx + dz * dz;
  const double t = length2 > 0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dz);
}

// How far p lies outside the polygon (0 on its edge; below 0 inside, by its distance to the edge).
double DistanceOutside(const TGroundPoint& p, const std::vector<TGroundPoint>& polygon) {
  double nearest = 1e300;
  bool inside = polygon.size() >= 3;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const TGroundPoint& a = polygon[i];
    const TGroundPoint& b = polygon[(i + 1) % polygon.size()];
    nearest = std::min(nearest, DistanceToSegment(p, a, b));
    if (Cross(a, b, p) <= 0) inside = false;
  }
  return inside ? -nearest : nearest;
}

// Standing needs the robot's centre of mass over the polygon of its ground contacts: elsewhere
// gravity tips it onto its hull. The wheels touch the ground under their centres, a caster under
// its ball's; the centre of mass is the bodies' as built.
void CheckStanding(const TKVXFreeFormRobot& robot, const std::string& sourceName) {
  std::vector<const NewtonBody*> supports{robot.Wheels()[0].Body, robot.Wheels()[1].Body};
  for (const auto& caster : robot.Casters()) supports.push_back(caster->Body());
  std::vector<TGroundPoint> contacts;
  double mass = 0, x = 0, z = 0;
  const auto add = [&](const NewtonBody* body, bool supporting) {
    float m[16], bodyMass, ixx, iyy, izz, c[3];
    NewtonBodyGetMatrix(body, m);
    NewtonBodyGetMassMatrix(body, &bodyMass, &ixx, &iyy, &izz);
    NewtonBodyGetCentreOfMass(body, c);
    mass += bodyMass;
    x += bodyMass * (m[12] + m[0] * c[0] + m[4] * c[1] + m[8] * c[2]);
    z += bodyMass * (m[14] + m[2] * c[0] + m[6] * c[1] + m[10] * c[2]);
    if (supporting) contacts.push_back({m[12], m[14]});
  };
  add(robot.ChassisBody(), false);
  for (const NewtonBody* body : supports) add(body, true);
  const TGroundPoint centre{x / mass, z / mass};
  const std::vector<TGroundPoint> polygon = ConvexHull(contacts);
  const double outside = DistanceOutside(centre, polygon);
  if (outside < 0) return;
  std::string corners;
  for (const TGroundPoint& corner : polygon)
    corners += (corners.empty() ? "" : ", ") + FormatMessage("({}, {})", FigureText(corner[0]), FigureText(corner[1]));
  Fail(sourceName + ": Robot",
       FormatMessage("cannot stand: its centre of mass (x, z) = ({}, {}) lies {} outside the polygon of its wheels "
                     "and casters ({})",
                     FigureText(centre[0]), FigureText(centre[1]), FigureText(outside), corners));
}

void CheckSensorPlacement(const TRobotDescription& description, const std::array<float, 6>& box) {
  CheckSensorPlacement(description, box.data(), box.data() + 3);
}

}  // namespace

void BuildRobot(TKVXFreeFormRobot& robot, const TRobotDescription& description) {
  const auto build = [&] {
    robot.SetMass(description.mass);
    robot.SetWheelsRadius(description.wheelsRadius);
    robot.SetWheelsWidth(description.wheelsWidth);
    robot.SetWheelsMass(description.wheelsMass);
    robot.SetWheelsPosition(description.wheelsPosition);
    robot.SetWheelsDistance(description.wheelsDistance);
    robot.SetCasterPosition(description.casterPosition);
    robot.SetMaxWheelSpeed(description.maxWheelSpeed);
    robot.SetMotorTorque(description.motorTorque);
    robot.SetWheelsPositionAnySign(description.wheelsPositionAnySign);
    robot.SetCasters(description.casters);
    robot.SetChassisInertia(description.chassisInertia);
    robot.SetCentreOfMass(description.centreOfMass);
    robot.SetWheelsInertia(description.wheelsInertia);
    robot.SetTyreGrip(description.tyre);
    robot.SetHullOffset(description.hullPosition);
    robot.SetMeshOrientation(description.hullOrientation);
    if (description.hullFile.empty() && !description.hullPoints.empty())
      robot.SetHullPoints(description.hullPoints);
    else
      robot.SetMeshFilePath(description.hullFile);
    robot.Initialize();
  };
  if (description.sourceName.empty()) return build();
  try {
    build();
  } catch (const std::exception& e) {
    const std::string field = FieldOfRobotMessage(e.what());
    Fail(description.sourceName + ": Robot." + field, e.what());
  }
  CheckStanding(robot, description.sourceName);
  if (!description.sensors.empty()) CheckSensorPlacement(description, RobotBox(robot));
}

std::unique_ptr<TKVXFreeFormRobot> MakeRobot(NewtonWorld* world, TGLScene& scene,
                                             const TRobotDescription& description) {
  // If BuildRobot throws, the half-built robot is freed on the way out and the caller gets
  // nothing.
  auto robot = TKVXFreeFormRobot::Create(world, &scene);
  BuildRobot(*robot, description);
  return robot;
}
