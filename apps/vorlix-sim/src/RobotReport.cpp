/*
 * Loads a robot from a file, builds it in a temporary scene and world, and reports the result as
 * one line of JSON. RobotReport picks the loader by path and turns a failure into an error field;
 * Report builds the robot and measures it. Radii, masses and boxes are read back from the built
 * robot, while the hull's file, the centre of mass and the guesses are copied from what was
 * loaded.
 */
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

#include "ReportJson.h"

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLObjects.h"
#include "scene/GLScene.h"
#include "world/RobotDescription.h"
#include "world/TestWorld.h"
#include "world/UrdfRobotFile.h"

namespace {

using TJson = TReportJson;

// Called once per hull face with its corners as packed x, y, z triples. Neighbouring faces repeat
// their shared corners, so the set keeps one of each: six four-cornered faces of a box pass 24
// corners and leave 8 points.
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
  // A reference into world, so everything is measured and copied into JSON before the function
  // returns.
  const TKVXFreeFormRobot& robot = *world.Robot();
  TJson casters = TJson::array();
  for (const auto& caster : robot.Casters()) {
    float m[16];
    NewtonBodyGetMatrix(caster->Body(), m);
    casters.push_back({{"position", ReportVector({m[12], m[13], m[14]})},
                       {"radius", ReportNumber(caster->Sphere()->Radius())},
                       {"mass", ReportNumber(BodyMass(caster->Body()))}});
  }
  std::set<std::tuple<float, float, float>> points;
  NewtonBodyForEachPolygonDo(robot.ChassisBody(), CountPoint, &points);
  float low[3], high[3];
  NewtonBodyGetAABB(robot.ChassisBody(), low, high);
  // One wheel stands for both: its mass is doubled below, which holds only while the two wheels
  // weigh the same.
  const float wheelMass = BodyMass(robot.Wheels()[0].Body);
  float casterMass = 0;
  for (const auto& caster : robot.Casters()) casterMass += BodyMass(caster->Body());
  // The sums are made from unrounded masses and rounded once, so the printed total can differ in
  // its last digit from the sum of the printed parts.
  const float chassisMass = BodyMass(robot.ChassisBody());
  TJson guesses = TJson::array();
  for (const TUrdfGuess& guess : read.guesses) guesses.push_back({{"link", guess.link}, {"guess", guess.guess}});
  return {{"wheels",
           {{"radius", ReportNumber(robot.WheelsRadius())},
            {"width", ReportNumber(robot.WheelsWidth())},
            {"mass", ReportNumber(wheelMass)},
            {"position", ReportNumber(robot.WheelsPosition())},
            {"distance", ReportNumber(robot.WheelsDistance())},
            {"max_speed", ReportNumber(robot.MaxWheelSpeed())},
            {"torque", ReportNumber(robot.MotorTorque())}}},
          {"casters", std::move(casters)},
          {"hull",
           {{"file", d.hullFile},
            {"points", points.size()},
            {"bbox_min", ReportVector({low[0], low[1], low[2]})},
            {"bbox_max", ReportVector({high[0], high[1], high[2]})}}},
          {"masses",
           {{"chassis", ReportNumber(chassisMass)},
            {"wheels", ReportNumber(2 * wheelMass)},
            {"casters", ReportNumber(casterMass)},
            {"total", ReportNumber(chassisMass + 2 * wheelMass + casterMass)}}},
          {"centre_of_mass", ReportVector(d.centreOfMass)},
          {"guesses", std::move(guesses)}};
}

}  // namespace

std::string RobotReport(const std::string& path, bool& ok) {
  TJson report = {{"file", path}};
  try {
    // Both branches give a TUrdfRobot, so Report has one input type; a file that is not URDF comes
    // with an empty list of guesses.
    const TUrdfRobot read =
        IsUrdfPath(path) ? LoadUrdfRobot(path, RobotPackagePaths()) : TUrdfRobot{LoadRobotDescription(path), {}};
    // Report finishes before update changes anything, so a throw leaves only "file" beside
    // "error".
    report.update(Report(read));
    ok = true;
  } catch (const std::exception& e) {
    report["error"] = e.what();
    ok = false;
  }
  return OneLineJson(report);
}
