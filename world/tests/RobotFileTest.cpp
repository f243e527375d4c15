// Robot files: what the reader refuses and how it says so, the stock robot's file, hull meshes that
// give the same hull whatever their format, and the sample robots driving at their own R x w.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLScene.h"
#include "testing/TempDir.h"
#include "tools/MeshWriters.h"
#include "tools/RobotHull.h"
#include "tools/SampleRobots.h"
#include "world/PhysicsClock.h"
#include "world/RobotDescription.h"
#include "world/TestWorld.h"
#include "world/WorldModel.h"

namespace {

// The build must define VORLIX_ROBOTS_DIR as a string literal. It has no trailing slash to rely
// on, so users of this path add "/" themselves.
const std::string kRobots = VORLIX_ROBOTS_DIR;

std::string RobotJson(const std::string& fields) { return "{\"Robot\": {" + fields + "}}"; }

// A valid robot's fields before the hull; cases append to them or replace them.
const std::string kWheels =
    "\"WheelsRadius\": 5, \"WheelsWidth\": 2, \"WheelsPosition\": 3, \"WheelsDistance\": 25, \"CasterPosition\": -10";

// The same without CasterPosition, for robots that list their casters.
const std::string kAxle = "\"WheelsRadius\": 5, \"WheelsWidth\": 2, \"WheelsPosition\": 3, \"WheelsDistance\": 25";

// A robot file and its hull beside it, read and built.
class RobotFile : public ::testing::Test {
 protected:
  // Runs anew for each test, so no test sees files that another one wrote.
  RobotFile() {
    FDir.Write("hull.3ds", MakeRobotHull3DS());
    // All four corners have y = 0, so the two triangles form a flat unit square. The file reads as
    // a proper mesh and fails only when a hull with volume is needed.
    FDir.Write("flat.stl",
               Bytes(WriteAsciiStl({"flat", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 1, 2}, {1, 3, 2}}})));
    // The name ends in .stl like a mesh, so that being a directory is the only thing wrong with
    // it.
    std::filesystem::create_directory(FDir.PathOf("folder.stl"));
  }

  // The file lies beside the hulls, so cases can name those by bare file name. The path returned
  // is what error messages are expected to begin with.
  std::string WriteRobot(const std::string& text) { return FDir.Write("robot.json", Bytes(text)); }

  // Reads and builds the robot file; the message of what failed, or "" when it was built.
  std::string BuildError(const std::string& path) {
    // Reading and building share one try, so a refusal by the reader and one by the robot itself
    // come back the same way. Exceptions of other types are not caught here and fail the test.
    try {
      TGLScene scene;  // outlives the robot, whose visuals are in it
      // Locals are destroyed in reverse order, so declaring the world after the scene makes the
      // robot go first. Swapping the two lines would break that.
      TTestWorld world;
      world.CreateRobot(scene, LoadRobotDescription(path));
      // "not built" covers a robot that isn't ready although nothing was thrown. It fails both
      // kinds of test: it isn't empty, and it doesn't begin with the file's path.
      return world.RobotReady() ? "" : "not built";
    } catch (const vorlix::Exception& e) {
      return e.what();
    }
  }

  TTempDir FDir;
};

struct TBadRobot {
  const char* name;
  std::string text;
  // Empty when the message goes straight from the file to the problem, as for text that isn't JSON
  // or a misspelt top level.
  std::string field;    // what the message names after the file
  std::string problem;  // a part of the message
};

// The first exception thrown is the only one reported, so a row with two faults would test just
// one of them. A new row should differ from a good robot in one way, or fail before its other gaps
// matter.
TEST_F(RobotFile, EveryBadFileIsAnErrorNamingTheFileAndTheField) {
  const std::string hull = "\"Hull\": {\"File\": \"hull.3ds\"}";
  // Some rows turn on their numbers. 1e39 fits a double but not a float, so it is refused as a
  // field, while 1e999 fits neither and stops the parser. A speed of 20 is under the 50 rad/s cap,
  // but with radius 5 the rim runs at 5 x 20 = 100, over 50 units/s. Inertia [1, 1, 5] fails since
  // 5 > 1 + 1. Twenty brackets inside two objects nest 22 deep, over 8.
  const std::vector<TBadRobot> cases = {
      {"misspelt radius", RobotJson("\"Mass\": 15, \"WheelRadius\": 5, " + kWheels + ", " + hull), "Robot",
       "unknown field \"WheelRadius\""},
      {"mass as text", RobotJson("\"Mass\": \"15\", " + kWheels + ", " + hull), "Robot.Mass", "expected a number"},
      {"negative mass", RobotJson("\"Mass\": -1, " + kWheels + ", " + hull), "Robot.Mass",
       "Invalid mass (must be > 0)"},
      {"infinite mass", RobotJson("\"Mass\": 1e39, " + kWheels + ", " + hull), "Robot.Mass", "not a finite number"},
      {"no mass", RobotJson(kWheels + ", " + hull), "Robot", "no \"Mass\""},
      {"no hull", RobotJson("\"Mass\": 15, " + kWheels), "Robot", "no \"Hull\""},
      {"missing hull file", RobotJson("\"Mass\": 15, " + kWheels + ", \"Hull\": {\"File\": \"gone.stl\"}"),
       "Robot.Hull.File", "File not found("},
      {"hull is a folder", RobotJson("\"Mass\": 15, " + kWheels + ", \"Hull\": {\"File\": \"folder.stl\"}"),
       "Robot.Hull.File", "folder.stl: is a directory"},
      {"unknown hull field",
       RobotJson("\"Mass\": 15, " + kWheels + ", \"Hull\": {\"File\": \"hull.3ds\", \"Size\": 2}"), "Robot.Hull",
       "unknown field \"Size\""},
      {"unknown up axis",
       RobotJson("\"Mass\": 15, " + kWheels + ", \"Hull\": {\"File\": \"hull.3ds\", \"Up\": \"Z+\"}"), "Robot.Hull.Up",
       "expected one of +Y, +Z, -Y, -Z, +X, -X"},
      {"mirroring scale", RobotJson("\"Mass\": 15, " + kWheels + ", \"Hull\": {\"File\": \"hull.3ds\", \"Scale\": -1}"),
       "Robot.Hull.Scale", "must be > 0"},
      {"zero radius (the robot's rule)",
       RobotJson(
           "\"Mass\": 15, \"WheelsRadius\": 0, \"WheelsWidth\": 2, \"WheelsPosition\": 3, \"WheelsDistance\": 25, " +
           hull),
       "Robot.WheelsRadius", "Invalid wheels radius (must be > 0)"},
      {"no wheels distance (the robot's rule)",
       RobotJson("\"Mass\": 15, \"WheelsRadius\": 5, \"WheelsWidth\": 2, \"WheelsPosition\": 3, " + hull),
       "Robot.WheelsDistance", "Invalid wheels distance (must be > 0)"},
      {"zero motor torque", RobotJson("\"Mass\": 15, \"MotorTorque\": 0, " + kWheels + ", " + hull),
       "Robot.MotorTorque", "Invalid motor torque (must be > 0)"},
      {"flat hull", RobotJson("\"Mass\": 15, " + kWheels + ", \"Hull\": {\"File\": \"flat.stl\"}"), "Robot.Hull",
       "Mesh without volume"},
      {"not JSON", "{\"Robot\": {\"Mass\": 15,", "", "line 1"},
      {"number beyond a double", RobotJson("\"Mass\": 1e999, " + hull), "", "line 1: number overflow parsing '1e999'"},
      {"top level misspelt", "{\"Robots\": {}}", "", "unknown field \"Robots\""},
      {"nested too deep", RobotJson("\"Mass\": 15, \"Hull\": " + std::string(20, '[') + std::string(20, ']')), "",
       "nested deeper than 8 levels"},
      // A key given twice would keep its last value without a word.
      {"robot given twice", "{\"Robot\": {}, \"Robot\": {\"Mass\": 15, " + kWheels + ", " + hull + "}}", "",
       "\"Robot\" is given twice (again on line 1)"},
      {"mass given twice", RobotJson("\"Mass\": 15, " + kWheels + ",\n\"Mass\": 1, " + hull), "Robot",
       "\"Mass\" is given twice (again on line 2)"},
      {"hull file given twice",
       RobotJson("\"Mass\": 15, " + kWheels + ", \"Hull\": {\"File\": \"hull.3ds\",\n\n\"File\": \"flat.stl\"}"),
       "Robot.Hull", "\"File\" is given twice (again on line 3)"},
      // Each characteristic given is checked as it is read, with its own field and bound.
      {"zero wheels mass", RobotJson("\"Mass\": 15, \"WheelsMass\": 0, " + kWheels + ", " + hull), "Robot.WheelsMass",
       "Invalid wheels mass (must be > 0)"},
      {"negative wheels mass", RobotJson("\"Mass\": 15, \"WheelsMass\": -1, " + kWheels + ", " + hull),
       "Robot.WheelsMass", "Invalid wheels mass (must be > 0)"},
      {"wheels of no mass to speak of", RobotJson("\"Mass\": 15, \"WheelsMass\": 1e-30, " + kWheels + ", " + hull),
       "Robot.WheelsMass", "must lie in 0.01..1000 (found 1e-30)"},
      {"wheel speed beyond the engine's", RobotJson("\"Mass\": 15, \"MaxWheelSpeed\": 1e9, " + kWheels + ", " + hull),
       "Robot.MaxWheelSpeed", "must be at most 50 rad/s (found 1e+09)"},
      {"rim speed beyond the engine's", RobotJson("\"Mass\": 15, \"MaxWheelSpeed\": 20, " + kWheels + ", " + hull),
       "Robot.MaxWheelSpeed", "WheelsRadius x MaxWheelSpeed must be at most 50 units/s (found 100)"},
      {"torque beyond the bound", RobotJson("\"Mass\": 15, \"MotorTorque\": 1e9, " + kWheels + ", " + hull),
       "Robot.MotorTorque", "must be at most 1e+06 (found 1e+09)"},
      {"mass beyond the bound", RobotJson("\"Mass\": 1e9, " + kWheels + ", " + hull), "Robot.Mass",
       "must lie in 1..1000 (found 1e+09)"},
      {"radius of no size",
       RobotJson("\"Mass\": 15, \"WheelsRadius\": 1e-9, \"WheelsWidth\": 2, \"WheelsPosition\": 3, "
                 "\"WheelsDistance\": 25, " +
                 hull),
       "Robot.WheelsRadius", "must lie in 0.01..1000 (found 1e-09)"},
      {"caster far behind",
       RobotJson("\"Mass\": 15, \"WheelsRadius\": 5, \"WheelsWidth\": 2, \"WheelsPosition\": 3, "
                 "\"WheelsDistance\": 25, \"CasterPosition\": -1e5, " +
                 hull),
       "Robot.CasterPosition", "must lie in -1000..1000 (found -100000)"},
      {"hull scale beyond the bound",
       RobotJson("\"Mass\": 15, " + kWheels + ", \"Hull\": {\"File\": \"hull.3ds\", \"Scale\": 1e6}"),
       "Robot.Hull.Scale", "must lie in 0.001..1000 (found 1e+06)"},
      // The robot's shape beyond the stock one: casters, inertias, tyres, the hull's place.
      {"casters not a list", RobotJson("\"Mass\": 15, " + kAxle + ", \"Casters\": {}, " + hull), "Robot.Casters",
       "expected a list, found an object"},
      {"caster placed twice",
       RobotJson("\"Mass\": 15, " + kWheels + ", \"Casters\": [{\"Position\": [-10, 1, 0], \"Radius\": 1}], " + hull),
       "Robot.CasterPosition", "the casters are placed by \"Casters\""},
      {"no casters", RobotJson("\"Mass\": 15, " + kAxle + ", \"Casters\": [], " + hull), "Robot.Casters",
       "expected at least one caster"},
      {"caster without a place", RobotJson("\"Mass\": 15, " + kAxle + ", \"Casters\": [{\"Radius\": 1}], " + hull),
       "Robot.Casters[0]", "no \"Position\""},
      {"caster misspelt",
       RobotJson("\"Mass\": 15, " + kAxle +
                 ", \"Casters\": [{\"Position\": [-10, 1, 0], \"Radius\": 1, \"Weight\": 1}], " + hull),
       "Robot.Casters[0]", "unknown field \"Weight\""},
      {"caster of no radius",
       RobotJson(
           "\"Mass\": 15, " + kAxle +
           ", \"Casters\": [{\"Position\": [-10, 1, 0], \"Radius\": 1}, {\"Position\": [9, 1, 0], \"Radius\": 0}], " +
           hull),
       "Robot.Casters[1].Radius", "must be > 0"},
      {"caster of negative mass",
       RobotJson("\"Mass\": 15, " + kAxle +
                 ", \"Casters\": [{\"Position\": [-10, 1, 0], \"Radius\": 1, \"Mass\": -1}], " + hull),
       "Robot.Casters[0].Mass", "must be > 0"},
      {"caster far away",
       RobotJson("\"Mass\": 15, " + kAxle + ", \"Casters\": [{\"Position\": [-10, 1, 1e5], \"Radius\": 1}], " + hull),
       "Robot.Casters[0].Position[2]", "must lie in -1000..1000 (found 100000)"},
      {"caster place of two numbers",
       RobotJson("\"Mass\": 15, " + kAxle + ", \"Casters\": [{\"Position\": [-10, 1], \"Radius\": 1}], " + hull),
       "Robot.Casters[0].Position", "three"},
      {"axle far ahead",
       RobotJson("\"Mass\": 15, \"WheelsRadius\": 5, \"WheelsWidth\": 2, \"WheelsPosition\": -1e5, "
                 "\"WheelsDistance\": 25, " +
                 hull),
       "Robot.WheelsPosition", "must lie in -1000..1000 (found -100000)"},
      {"chassis inertia of 0", RobotJson("\"Mass\": 15, " + kWheels + ", \"Inertia\": [1, 0, 1], " + hull),
       "Robot.Inertia[1]", "must be > 0"},
      {"chassis inertia of no body", RobotJson("\"Mass\": 15, " + kWheels + ", \"Inertia\": [1, 1, 5], " + hull),
       "Robot.Inertia", "5 is more than the sum of the other two (2)"},
      {"wheels inertia beyond the bound",
       RobotJson("\"Mass\": 15, " + kWheels + ", \"WheelsInertia\": [1e13, 1e13, 1e13], " + hull),
       "Robot.WheelsInertia[0]", "must lie in 1e-06..1e+12"},
      {"tyre sliding backwards",
       RobotJson("\"Mass\": 15, " + kWheels + ", \"Tyre\": {\"StaticFriction\": -1}, " + hull),
       "Robot.Tyre.StaticFriction", "must be >= 0"},
      {"tyre of glue", RobotJson("\"Mass\": 15, " + kWheels + ", \"Tyre\": {\"KineticFriction\": 1e3}, " + hull),
       "Robot.Tyre.KineticFriction", "must be at most 100 (found 1000)"},
      {"tyre too soft", RobotJson("\"Mass\": 15, " + kWheels + ", \"Tyre\": {\"Softness\": 2}, " + hull),
       "Robot.Tyre.Softness", "must be at most 1 (found 2)"},
      {"tyre misspelt", RobotJson("\"Mass\": 15, " + kWheels + ", \"Tyre\": {\"Friction\": 1}, " + hull), "Robot.Tyre",
       "unknown field \"Friction\""},
      {"hull far away",
       RobotJson("\"Mass\": 15, " + kWheels + ", \"Hull\": {\"File\": \"hull.3ds\", \"Position\": [0, 2000, 0]}"),
       "Robot.Hull.Position[1]", "must lie in -1000..1000 (found 2000)"},
  };
  // The checks are EXPECTs, so one failing row doesn't hide the rows after it; the row's name
  // tells them apart in the output.
  for (const TBadRobot& bad : cases) {
    const std::string path = WriteRobot(bad.text);
    // For field "Robot.Mass" this gives "<path>: Robot.Mass: ". The closing ": " matters: it keeps
    // an error about "Robot.Mass" from passing for one about "Robot".
    const std::string where = bad.field.empty() ? path + ": " : path + ": " + bad.field + ": ";
    const std::string message = BuildError(path);
    // Searching backwards from position 0 can match only at the very start, so the result is 0
    // when the message begins with the expected place and npos otherwise.
    EXPECT_EQ(message.rfind(where, 0), 0u) << bad.name << ": " << message;
    EXPECT_NE(message.find(bad.problem), std::string::npos) << bad.name << ": " << message;
  }
}

// The bounds are the last values allowed: a robot at them is built.
TEST_F(RobotFile, ARobotAtItsBoundsIsBuilt) {
  // The radius has to be 1 here: 1 x 50 rad/s = 50 units/s meets the rim speed's bound exactly,
  // while a larger radius would break it with MaxWheelSpeed at its own limit. Mass and torque sit
  // at their upper ends, wheel mass, caster position and hull scale at their lower ones.
  const std::string path = WriteRobot(RobotJson(
      "\"Mass\": 1000, \"WheelsRadius\": 1, \"WheelsWidth\": 0.1, \"WheelsMass\": 0.01, \"WheelsPosition\": 3, "
      "\"WheelsDistance\": 1000, \"CasterPosition\": -1000, \"MaxWheelSpeed\": 50, \"MotorTorque\": 1e6, "
      "\"Hull\": {\"File\": \"hull.3ds\", \"Scale\": 0.001}"));
  EXPECT_EQ(BuildError(path), "");
}

TEST_F(RobotFile, AFileLargerThanTheBoundIsRefusedUnread) {
  // Trailing spaces are legal JSON, and as many of them as the bound allows push the file over it
  // by the length of the robot's text. The robot also lacks its wheels, yet the message expected
  // is about size, so that check has to come first.
  const std::string path =
      WriteRobot(RobotJson("\"Mass\": 15, \"Hull\": {\"File\": \"hull.3ds\"}") + std::string(kMaxRobotFileSize, ' '));
  EXPECT_NE(BuildError(path).find(path + ": larger than "), std::string::npos);
  EXPECT_NE(BuildError(path).find("the most a robot file may hold"), std::string::npos);
}

// The stock robot's file says what the bench builds without one, its hull the one beside the
// programs.
TEST(StockRobotFile, DescribesTheStockRobot) {
  // The whole description is compared at the end, so a field added to it is covered if its ==
  // covers it. Fields that differ just because they came from a file are checked on their own and
  // then set to the stock values.
  TRobotDescription fromFile = LoadRobotDescription(kRobots + "/stock.json");
  // Normalising resolves ".." in the text of the path without touching the disk:
  // a/robots/../robot3.3ds becomes a/robot3.3ds. Two spellings of one place then compare equal.
  EXPECT_EQ(std::filesystem::path(fromFile.hullFile).lexically_normal(),
            std::filesystem::path(kRobots + "/../robot3.3ds").lexically_normal());
  fromFile.sourceName.clear();
  // A file's WheelsPosition may be of any sign; the stock robot's 3 is above 0 either way.
  EXPECT_TRUE(fromFile.wheelsPositionAnySign);
  fromFile.wheelsPositionAnySign = false;
  // Already checked above as a full path; the bare name is what the stock description holds.
  fromFile.hullFile = "robot3.3ds";
  EXPECT_EQ(fromFile, StockRobotDescription());
}

// Newton calls this once for each polygon of the hull, with its corners packed as x, y, z triples:
// corner 1 is v[3], v[4], v[5]. A corner shared by several polygons is therefore added several
// times. The context must be the vector that HullPoints passes.
void CollectPoints(NewtonBody*, int count, const float* v, void* context) {
  auto& points = *static_cast<std::vector<glm::vec3>*>(context);
  for (int i = 0; i < count; ++i) points.emplace_back(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
}

// The chassis hull's corner points of the robot of a file, sorted and without repeats.
std::vector<glm::vec3> HullPoints(const std::string& robotPath) {
  TGLScene scene;
  TTestWorld world;
  world.CreateRobot(scene, LoadRobotDescription(robotPath));
  std::vector<glm::vec3> points;
  NewtonBodyForEachPolygonDo(world.Robot()->ChassisBody(), CollectPoints, &points);
  // Orders by x, then y, then z; glm vectors have no < of their own.
  auto less = [](const glm::vec3& a, const glm::vec3& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); };
  std::sort(points.begin(), points.end(), less);
  // unique drops only neighbours that are equal, hence the sort before it. Equality is exact, so
  // two corners that differ by rounding both stay and show up in the count.
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// Each point of b within tolerance of a point of a, and the other way round.
double FarthestApart(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
  // Both directions are needed. With a = {0} and b = {0, 5}, each point of a has a match at
  // distance 0, and only the pass from b finds the stray point, 5 away. If just one list is empty
  // the result is infinite; if both are, it is 0.
  double farthest = 0;
  for (const auto* from : {&a, &b}) {
    const auto& to = from == &a ? b : a;
    for (const glm::vec3& p : *from) {
      double nearest = INFINITY;
      for (const glm::vec3& q : to) nearest = std::min(nearest, double(glm::length(p - q)));
      farthest = std::max(farthest, nearest);
    }
  }
  return farthest;
}

// The test robot's hull written in every format, some of them turned and scaled as CAD tools
// export, gives the hull of the 3DS file.
TEST(HullFormats, TheSameHullInEveryFormatGivesTheSamePoints) {
  TTempDir dir;
  const TTriangleMesh hull = ToTriangleMesh(MakeRobotHullMesh());
  // Z up in tenths: the file's (x, y, z) is the robot's (x, -z, y) / 10.
  TTriangleMesh zUp = hull;
  // The robot's (1, 2, 3) is written as (0.1, -0.3, 0.2), and reading with "+Z" and scale 10 gives
  // (1, 2, 3) back. This is a rotation and not a mirroring, so the triangles keep their winding.
  for (glm::vec3& v : zUp.vertices) v = glm::vec3(v.x, -v.z, v.y) / 10.0f;
  // X up: the robot reads the file's (x, y, z) as (-y, x, z).
  TTriangleMesh xUp = hull;
  // The robot's (1, 2, 3) is written as (2, -1, 3), which "+X" turns back into (1, 2, 3). Also a
  // pure rotation.
  for (glm::vec3& v : xUp.vertices) v = glm::vec3(v.y, -v.x, v.z);

  dir.Write("hull.3ds", MakeRobotHull3DS());
  dir.Write("hull.stl", WriteBinaryStl(hull));
  dir.Write("ascii.stl", Bytes(WriteAsciiStl(hull)));
  dir.Write("hull.obj", Bytes(WriteObj(zUp)));
  dir.Write("hull.ply", Bytes(WritePly(xUp)));
  dir.Write("hull.gltf", Bytes(WriteGltf(hull, std::nullopt).json));
  // The JSON refers to its buffer by this name, so the buffer must be written below under the same
  // one.
  const TGltfFiles sideBuffer = WriteGltf(hull, std::nullopt, "side.bin");
  dir.Write("side.gltf", Bytes(sideBuffer.json));
  dir.Write("side.bin", sideBuffer.buffer);
  dir.Write("hull.glb", WriteGlb(hull, std::nullopt));

  // Each mesh gets its own robot file, such as hull.stl.json. hullExtra goes in straight after the
  // file name, so it has to begin with a comma.
  const auto robotFor = [&](const std::string& file, const std::string& hullExtra = "") {
    return dir.Write(file + ".json", Bytes(RobotJson("\"Mass\": 15, " + kWheels + ", \"Hull\": {\"File\": \"" + file +
                                                     "\"" + hullExtra + "}")));
  };
  const std::vector<glm::vec3> reference = HullPoints(robotFor("hull.3ds"));
  // An ASSERT and not an EXPECT: front() below needs at least one point.
  ASSERT_GE(reference.size(), 8u);
  glm::vec3 lo = reference.front(), hi = reference.front();
  for (const glm::vec3& p : reference) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Relative to the hull's diagonal, to leave room for float rounding in the scaled and text
  // formats: for a diagonal of 30 it is 0.0003.
  const double tolerance = 1e-5 * glm::length(hi - lo);
  // The extra fields must undo exactly the turn and scale given to that file's mesh above; the
  // other files hold the hull as it is.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"hull.stl", ""},
      {"ascii.stl", ""},
      {"hull.obj", ", \"Scale\": 10, \"Up\": \"+Z\""},
      {"hull.ply", ", \"Up\": \"+X\""},
      {"hull.gltf", ""},
      {"side.gltf", ""},
      {"hull.glb", ""},
  };
  for (const auto& [file, orientation] : files) {
    const std::vector<glm::vec3> points = HullPoints(robotFor(file, orientation));
    // The count catches a corner split in two by rounding, which the distance alone would let
    // pass.
    EXPECT_EQ(points.size(), reference.size()) << file;
    EXPECT_LE(FarthestApart(points, reference), tolerance) << file;
  }
}

// A sample robot on the bench's ground, driven by keys at 60 frames a second.
class SampleRobot : public ::testing::TestWithParam<const char*> {
 protected:
  // The ground comes first, then the robot, whose visuals go into the model's own scene.
  SampleRobot() {
    FWorld.CreateWorldBodies(FModel);
    FDescription = LoadRobotDescription(kRobots + "/" + GetParam());
    FWorld.CreateRobot(FModel.scene->Scene(), FDescription);
  }

  // Runs frames of 1/60 s with keys held for `simulated` seconds.
  void Drive(const std::string& keys, double simulated) {
    // Starts with every key up, so an empty string lets the robot stand. The cast is needed
    // because a plain char may be negative and would index before the table.
    TKeyDownTable table{};
    for (char key : keys) table[static_cast<unsigned char>(key)] = true;
    // A frame of 1/60 s advances the simulation by kTimeScale / 60. Were the scale 2, 2 simulated
    // seconds would take 60 frames. Rounding keeps a quotient like 59.9999 from losing a frame.
    const long frames = std::lround(simulated / (kTimeScale / 60.0));
    // Nothing is reset between calls, so a second Drive goes on from the motion the first one
    // left.
    for (long i = 0; i < frames; ++i) FWorld.Progress(1.0 / 60, table);
  }
  // Newton fills 16 floats that glm reads as columns: m[0] to m[2] are the chassis' axes in the
  // world and m[3] its place.
  glm::mat4 ChassisPose() const {
    glm::mat4 m;
    NewtonBodyGetMatrix(FWorld.Robot()->ChassisBody(), &m[0][0]);
    return m;
  }
  // A turn by a about +Y takes the X axis to (cos a, 0, -sin a), so this gives a back: at 90
  // degrees the axis is (0, 0, -1) and atan2(1, 0) is pi / 2. The result jumps from pi to -pi, so
  // differences must be wrapped.
  double Heading() const {
    const glm::mat4 m = ChassisPose();
    return std::atan2(-m[0][2], m[0][0]);
  }

  // Declared before the world so that it is destroyed after it: the robot's visuals are in this
  // model's scene.
  TWorldModel FModel = BuiltInWorldModel();
  TTestWorld FWorld;
  TRobotDescription FDescription;
};

TEST_P(SampleRobot, DrivesStraightAtItsOwnRollingSpeed) {
  Drive("S", 2);
  glm::vec3 velocity;
  NewtonBodyGetVelocity(FWorld.Robot()->ChassisBody(), &velocity.x);
  // Without slip the chassis moves as fast as the wheels' rims. A radius of 5 at 4 rad/s gives 20
  // units/s, and the check then allows 0.4 either way.
  const double rolling = double(FDescription.wheelsRadius) * FDescription.maxWheelSpeed;
  EXPECT_NEAR(glm::length(velocity), rolling, 0.02 * rolling);
  // The length above says nothing of direction, so a robot driving backwards or askew is caught by
  // this check and the next.
  EXPECT_LT(velocity.x, 0) << "forward is toward -X";
  EXPECT_LT(std::fabs(velocity.z), 0.02 * rolling) << "straight";
}

// Measured once the turn has settled: the long robot's tyres slide while they speed up its wide
// chassis (0.5 rad/s after 1 s, 0.99 after 4.6 s; the others settle within 2 s).
TEST_P(SampleRobot, TurnsInPlaceAtTwiceRwOverD) {
  Drive("QE", 6);
  // Taken after the first 6 s, so the speeding up isn't part of the rate; the second Drive keeps
  // the turn going for exactly 1 s.
  const double start = Heading();
  Drive("QE", 1);
  // remainder wraps the difference into -pi..pi: from 3.0 to -3.0 is -6.0, which becomes 0.28.
  // That holds only while the robot turns less than half a turn in the second measured. fabs
  // leaves the sense of the turn unchecked.
  const double rate = std::fabs(std::remainder(Heading() - start, 2 * M_PI)) / 1.0;
  // The rims run at R x w in opposite directions, D apart, so the chassis turns at 2Rw / D: with R
  // = 5, w = 4 and D = 25 that is 1.6 rad/s.
  const double expected = 2.0 * FDescription.wheelsRadius * FDescription.maxWheelSpeed / FDescription.wheelsDistance;
  EXPECT_NEAR(rate, expected, 0.05 * expected);
}

// A robot that tips at rest leans on its hull: the chassis' up stays within 0.5 degree of +Y.
TEST_P(SampleRobot, StandsLevelAtRest) {
  Drive("", 2);
  const glm::mat4 m = ChassisPose();
  // m[1][1] is the height of the chassis' unit up axis, the cosine of its tilt. Rounding can push
  // it just past 1, where acos gives NaN, hence the clamp.
  const double tilt = std::acos(std::clamp(double(m[1][1]), -1.0, 1.0)) * 180 / M_PI;
  EXPECT_LT(tilt, 0.5);
}

// Every test of the suite runs once for each file. JSON and URDF robots go through the same loader
// and are held to the same tolerances.
INSTANTIATE_TEST_SUITE_P(Samples, SampleRobot,
                         ::testing::Values("round.json", "long.json", "stock.json", "tricycle.json", "burger.json",
                                           "burger.urdf", "rover.urdf"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and they must be unique. Keeping the extension tells burger_json from
                           // burger_urdf.
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
