#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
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
    {"WheelsPosition", &TRobotDescription::wheelsPosition, SInvalidWheelsPosition, kRobotLengthBound},
    {"WheelsDistance", &TRobotDescription::wheelsDistance, SInvalidWheelsDistance, kRobotLengthBound},
    {"CasterPosition", &TRobotDescription::casterPosition, "", kRobotLengthBound},
    {"MaxWheelSpeed", &TRobotDescription::maxWheelSpeed, SInvalidMaxWheelSpeed, kMaxWheelSpeedBound},
    {"MotorTorque", &TRobotDescription::motorTorque, SInvalidMotorTorque, kMotorTorqueBound},
};

void CheckBound(float value, const TBound& bound, const std::string& where, bool anySign) {
  CheckWithin(value, anySign ? -bound.most : bound.least, bound.most, where, bound.unit, bound.why);
}

void ReadHull(const TJson& hull, const std::string& where, const std::string& folder, TRobotDescription& robot) {
  CheckFields(hull, {"File", "Scale", "Up"}, where);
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
  std::vector<std::string> known = {"Hull", "ControllerPeriod", "Sensors"};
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
    robot.SetMeshOrientation(description.hullOrientation);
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
  if (!description.sensors.empty()) CheckSensorPlacement(description, RobotBox(robot));
}

std::unique_ptr<TKVXFreeFormRobot> MakeRobot(NewtonWorld* world, TGLScene& scene,
                                             const TRobotDescription& description) {
  auto robot = TKVXFreeFormRobot::Create(world, &scene);
  BuildRobot(*robot, description);
  return robot;
}
