#include "RobotReport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLObjects.h"
#include "scene/GLScene.h"
#include "world/RobotDescription.h"
#include "world/TestWorld.h"
#include "world/UrdfRobotFile.h"

namespace {

using TJson = nlohmann::ordered_json;

// Six significant digits, as `vorlix-sim mesh` gives its figures.
TJson Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  const double rounded = std::strtod(text, nullptr);
  if (!std::isfinite(rounded)) return nullptr;
  if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) return static_cast<std::int64_t>(rounded);
  return rounded;
}

TJson Vector(const glm::vec3& v) { return TJson::array({Number(v.x), Number(v.y), Number(v.z)}); }

void CountPoint(NewtonBody*, int count, const float* v, void* points) {
  for (int i = 0; i < count; ++i)
    static_cast<std::set<std::tuple<float, float, float>>*>(points)->emplace(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
}

float BodyMass(const NewtonBody* body) {
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  return mass;
}

TJson Report(const TUrdfRobot& read) {
  const TRobotDescription& d = read.description;
  TGLScene scene;
  TTestWorld world;
  world.CreateRobot(scene, d);
  const TKVXFreeFormRobot& robot = *world.Robot();
  TJson casters = TJson::array();
  for (const auto& caster : robot.Casters()) {
    float m[16];
    NewtonBodyGetMatrix(caster->Body(), m);
    casters.push_back({{"position", Vector({m[12], m[13], m[14]})},
                       {"radius", Number(caster->Sphere()->Radius())},
                       {"mass", Number(BodyMass(caster->Body()))}});
  }
  std::set<std::tuple<float, float, float>> points;
  NewtonBodyForEachPolygonDo(robot.ChassisBody(), CountPoint, &points);
  float low[3], high[3];
  NewtonBodyGetAABB(robot.ChassisBody(), low, high);
  const float wheelMass = BodyMass(robot.Wheels()[0].Body);
  float casterMass = 0;
  for (const auto& caster : robot.Casters()) casterMass += BodyMass(caster->Body());
  const float chassisMass = BodyMass(robot.ChassisBody());
  TJson guesses = TJson::array();
  for (const TUrdfGuess& guess : read.guesses) guesses.push_back({{"link", guess.link}, {"guess", guess.guess}});
  return {{"wheels",
           {{"radius", Number(robot.WheelsRadius())},
            {"width", Number(robot.WheelsWidth())},
            {"mass", Number(wheelMass)},
            {"position", Number(robot.WheelsPosition())},
            {"distance", Number(robot.WheelsDistance())},
            {"max_speed", Number(robot.MaxWheelSpeed())},
            {"torque", Number(robot.MotorTorque())}}},
          {"casters", std::move(casters)},
          {"hull",
           {{"file", d.hullFile},
            {"points", points.size()},
            {"bbox_min", Vector({low[0], low[1], low[2]})},
            {"bbox_max", Vector({high[0], high[1], high[2]})}}},
          {"masses",
           {{"chassis", Number(chassisMass)},
            {"wheels", Number(2 * wheelMass)},
            {"casters", Number(casterMass)},
            {"total", Number(chassisMass + 2 * wheelMass + casterMass)}}},
          {"centre_of_mass", Vector(d.centreOfMass)},
          {"guesses", std::move(guesses)}};
}

// On one line with ", " and ": " between items, as `vorlix-sim mesh` writes.
std::string OneLine(const TJson& json) {
  const std::string pretty = json.dump(0, ' ', false, TJson::error_handler_t::replace);
  std::string line;
  for (char c : pretty) {
    if (c != '\n')
      line += c;
    else if (!line.empty() && line.back() == ',')
      line += ' ';
  }
  return line;
}

}  // namespace

std::string RobotReport(const std::string& path, bool& ok) {
  TJson report = {{"file", path}};
  try {
    const TUrdfRobot read =
        IsUrdfPath(path) ? LoadUrdfRobot(path, RobotPackagePaths()) : TUrdfRobot{LoadRobotDescription(path), {}};
    report.update(Report(read));
    ok = true;
  } catch (const std::exception& e) {
    report["error"] = e.what();
    ok = false;
  }
  return OneLine(report);
}
