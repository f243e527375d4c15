// World files read into world models: the built-in world and its stored copy, every kind of bad
// file and how its message names the place, where objects and robots are placed, and a mesh body
// read from a file beside the world.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "physics/Newton.h"
#include "scene/GLFreeForm.h"
#include "testing/TempDir.h"
#include "tools/MeshWriters.h"
#include "tools/RobotHull.h"
#include "world/Bench.h"
#include "world/HeadlessRun.h"
#include "world/WorldModel.h"

namespace {

// Writes small JSON worlds as text, reads them back and compares the results with values worked
// out by hand. There are two ways in: LoadWorldModel only reads a file into a model, while
// LoadWorld goes on to build the bench with its bodies and robots, and so is also given a hull
// mesh. World and Crate assemble the JSON, and the WorldFile fixture puts it in a temporary folder
// beside the meshes and robot files it names. Those files have to be there before a world that
// refers to them is loaded, which the fixture's constructor sees to.
const std::string kWorlds = VORLIX_WORLDS_DIR;
const std::string kData = VORLIX_DATA_DIR;

// The ground every test world stands on: its top face at y = 0.
const std::string kGround =
    R"({"Name": "Ground", "Class": "TGLCube", "CubeWidth": 500, "CubeHeight": 10, "CubeDepth": 500,
        "Position": [0, -5, 0], "Body": {"Static": true}})";

// A world of the ground and the given objects (JSON objects, comma separated), with more top-level
// fields after the scene (beginning with a comma).
std::string World(const std::string& objects, const std::string& more = "") {
  // The ground comes first, so the first given object is Scene.Objects[1], and its body, if it has
  // one, is bodies[1]; expected messages and indices below count on this. With no objects the
  // comma is left out too, since JSON allows no trailing comma. The text in more lands after the
  // scene's closing brace, at the top level.
  return R"({"Scene": {"Objects": [)" + kGround + (objects.empty() ? "" : ", " + objects) + "]}" + more + "}";
}

// A crate of 10 x 10 x 10 on the ground, with the given Body fields; more may give another
// "Position" (a key is given once).
std::string Crate(const std::string& body, const std::string& name = "Crate1", const std::string& more = "") {
  // The reader refuses a key given twice, so the default position has to give way to one in more;
  // otherwise a test of a bad position would meet the duplicate key instead.
  const bool placed = more.find("\"Position\"") != std::string::npos;
  // The default height of 5 is half of CubeHeight, which puts the crate's bottom face at y = 0, on
  // the ground's top face.
  return R"({"Name": ")" + name + R"(", "Class": "TGLCube", "CubeWidth": 10, "CubeHeight": 10, "CubeDepth": 10)" +
         (placed ? "" : R"(, "Position": [60, 5, 20])") + more + R"(, "Body": {)" + body + "}}";
}

// Gives the text of the error so that a test can compare it whole or in part. Only
// vorlix::Exception is caught; another type escapes and fails the test.
std::string Message(const std::string& path) {
  try {
    LoadWorldModel(path);
  } catch (const vorlix::Exception& e) {
    return e.what();
  }
  // A load that succeeds gives a text no expected message equals, so the comparison fails and
  // shows what happened.
  return "no error";
}

// Compares the bodies in order, so the same bodies in another order count as different. The ASSERT
// on the sizes keeps b's index in range; it leaves this helper only, and the calling test goes on.
void ExpectSameBodies(const TWorldModel& a, const TWorldModel& b) {
  ASSERT_EQ(a.bodies.size(), b.bodies.size());
  for (size_t i = 0; i < a.bodies.size(); ++i) {
    const TBodyModel &x = a.bodies[i], &y = b.bodies[i];
    // Adds the body's name to a failure inside this pass of the loop, which would otherwise show
    // only the two values.
    SCOPED_TRACE(x.name);
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.shape, y.shape);
    EXPECT_EQ(x.isStatic, y.isStatic);
    EXPECT_EQ(x.mass, y.mass);
    EXPECT_EQ(x.inertia, y.inertia);
    EXPECT_EQ(x.group, y.group);
    EXPECT_EQ(x.log, y.log);
    // Exact equality, without a tolerance: both worlds have to reach the same floats, as the
    // byte-for-byte comparison of their runs also demands.
    EXPECT_EQ(x.object->AbsoluteMatrix(), y.object->AbsoluteMatrix());
  }
}

TEST(BuiltInWorld, IsTheGroundThePillarAndTheBallWithTheStockRobotAtTheOrigin) {
  const TWorldModel world = BuiltInWorldModel();
  EXPECT_EQ(world.sourceName, "");
  ASSERT_EQ(world.bodies.size(), 3u);
  const TBodyModel& ground = world.bodies[0];
  EXPECT_EQ(ground.name, "GLGround");
  EXPECT_EQ(ground.shape, TBodyShape::kBox);
  EXPECT_TRUE(ground.isStatic);
  // The scene's order is ground, ball, pillar; the bodies keep it.
  const TBodyModel& ball = world.bodies[1];
  EXPECT_EQ(ball.name, "GLSphere1");
  EXPECT_EQ(ball.shape, TBodyShape::kSphere);
  EXPECT_FALSE(ball.isStatic);
  EXPECT_FLOAT_EQ(ball.mass, 0.2f);
  EXPECT_EQ(ball.inertia, glm::vec3(5.12f));
  EXPECT_EQ(ball.log, "ball");
  const TBodyModel& pillar = world.bodies[2];
  EXPECT_EQ(pillar.name, "GLCylinder1");
  EXPECT_EQ(pillar.shape, TBodyShape::kCylinder);
  EXPECT_TRUE(pillar.isStatic);
  for (const TBodyModel& body : world.bodies) EXPECT_EQ(body.group, kDefaultGroup) << body.name;
  EXPECT_TRUE(world.contacts.empty());
  ASSERT_EQ(world.robots.size(), 1u);
  EXPECT_EQ(world.robots[0].name, "robot");
  // The identity matrix means both no offset and no turn.
  EXPECT_EQ(world.robots[0].StartMatrix(), glm::mat4(1.0f));
  EXPECT_EQ(world.robots[0].description, StockRobotDescription());
  EXPECT_EQ(world.robots[0].controllerPath, "");
  EXPECT_EQ(world.seed, 0u);
}

// The stored copy of the built-in world gives the same model, and the same run byte for byte.
TEST(BuiltInWorld, TheStockWorldFileGivesTheSameWorld) {
  const std::string path = kWorlds + "/stock.json";
  // GTEST_SKIP leaves the test here, so a tree without the file reports a skip and not a failure.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not in this tree yet";
  const TWorldModel builtIn = BuiltInWorldModel();
  const TWorldModel stored = LoadWorldModel(path);
  ExpectSameBodies(builtIn, stored);
  ASSERT_EQ(stored.robots.size(), 1u);
  EXPECT_EQ(stored.robots[0].name, "robot");
  EXPECT_EQ(stored.robots[0].StartMatrix(), glm::mat4(1.0f));
  // Works on a copy in which the two fields that depend on where the description came from are set
  // to the stock values. The rest can then be compared as a whole, so a field added to the
  // description's comparison is covered here as well.
  TRobotDescription description = stored.robots[0].description;
  description.sourceName.clear();
  description.hullFile = "robot3.3ds";
  EXPECT_EQ(description, StockRobotDescription());

  // One run object serves both runs, and only worldPath changes between them. It is left unset for
  // the built-in world, so a difference in the CSV can come only from the world.
  THeadlessRun run;
  run.world.meshPath = kData + "/robot3.3ds";
  // The script is parsed once and the same events drive both runs.
  std::istringstream script("0 S\n2 Q\n3 -\n");
  const std::vector<TDriveEvent> events = ParseDriveScript(script);
  std::ostringstream builtInCsv, storedCsv;
  RunHeadless(run, events, builtInCsv);
  run.world.worldPath = path;
  RunHeadless(run, events, storedCsv);
  EXPECT_EQ(storedCsv.str(), builtInCsv.str());
}

// A world file with a bad part, written beside what it refers to.
class WorldFile : public ::testing::Test {
 protected:
  // Lays out the files that worlds name by relative path. The robot files name a hull that exists,
  // so an error about them comes from the value under test and not from a missing mesh.
  WorldFile() {
    FDir.Write("hull.3ds", MakeRobotHull3DS());
    FDir.Write("go.py", Bytes("def control(state):\n    return (1, 1)\n"));
    FDir.Write("box.stl", WriteBinaryStl(Box("box", glm::vec3(-1), glm::vec3(1))));
    FDir.Write("bad-robot.json", Bytes(R"({"Robot": {"Mass": -1, "Hull": {"File": "hull.3ds"}}})"));
    FDir.Write("fast-robot.json",
               Bytes(R"({"Robot": {"Mass": 15, "MaxWheelSpeed": 1e9, "Hull": {"File": "hull.3ds"}}})"));
    // No wheels radius: the robot refuses it as it is built.
    FDir.Write("flat-robot.json", Bytes(R"({"Robot": {"Mass": 15, "WheelsWidth": 2, "WheelsPosition": 3,
                                                     "WheelsDistance": 25, "Hull": {"File": "hull.3ds"}}})"));
    // A folder with a mesh file's ending: the path exists, so a check for existence alone would
    // let it through.
    std::filesystem::create_directory(FDir.PathOf("folder.stl"));
  }

  // Bits 0, 1 and 2 of a corner's number choose hi over lo for x, y and z: corner 5 (binary 101)
  // is (hi.x, lo.y, hi.z). The faces below rely on this numbering.
  static TTriangleMesh Box(const std::string& name, const glm::vec3& lo, const glm::vec3& hi) {
    TTriangleMesh box{name, {}, {}};
    for (int i = 0; i < 8; ++i)
      box.vertices.emplace_back(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    // Two triangles a side, counter-clockwise seen from outside. For example 0, 2, 1 lies in the
    // plane z = lo.z and runs +Y then +X, so its normal points along -Z, out of the box.
    box.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                 {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return box;
  }

  // Returns the full path, which error messages begin with. The default name is the same at each
  // call, so a test that writes several worlds replaces the one before and has to load each before
  // writing the next.
  std::string WriteWorld(const std::string& text, const std::string& name = "world.json") {
    return FDir.Write(name, Bytes(text));
  }

  // GoogleTest makes a new fixture for each test, so files written by one test are not seen
  // through this member in another.
  TTempDir FDir;
};

// One row of the table below: a complete world file with something wrong in it, and the two parts
// of the message it must give.
struct TBadWorld {
  const char* name;
  std::string text;
  std::string field;    // what the message names after the file; empty: the file alone
  std::string problem;  // a part of the message
};

// Each row is written, loaded and expected to throw. The checks inside the loop are non-fatal, so
// one run reports every row that goes wrong.
TEST_F(WorldFile, EveryBadFileIsAnErrorNamingTheFileAndTheFieldAndNothingIsBuilt) {
  // Two robots, because their columns are named differently: the first robot's have no prefix
  // (chassis_x), while the second's begin with its name (r2_chassis_x).
  const std::string robots = R"(, "Robots": [{"Name": "robot"}, {"Name": "r2"}])";
  std::string manyBodies;
  // The <= makes one body more than the bound. At 10000 the names run from b0 to b10000, and the
  // last is the one the message must name. The row using this leaves out World's ground, which
  // would count as a body and move the error to b9999.
  for (size_t i = 0; i <= kMostWorldBodies; ++i)
    manyBodies += (i ? "," : "") + std::string(R"({"Name":"b)") + std::to_string(i) +
                  R"(","Class":"TGLCube","Body":{"Static":true}})";
  // One bracket more than the permitted depth, and the list already sits inside the world's own
  // object.
  const std::string deep =
      std::string(kDeepestWorldFileNesting + 1, '[') + std::string(kDeepestWorldFileNesting + 1, ']');
  const std::vector<TBadWorld> cases = {
      {"nested too deep", World("", R"(, "Seed": )" + deep), "", "nested deeper than 32 levels"},
      {"not JSON", R"({"Scene": {"Objects": [)", "", "line 1, column "},
      {"unknown top-level field", World("", R"(, "Robot": [])"), "", "unknown field \"Robot\""},
      {"unknown object field", World(Crate(R"("Mass": 2)", "Crate1", R"(, "Colour": [1, 0, 0, 1])")), "Crate1",
       "unknown field \"Colour\""},
      {"unknown body field", World(Crate(R"("Mas": 2)")), "Crate1.Body", "unknown field \"Mas\""},
      {"unknown contact field",
       World(Crate(R"("Mass": 2, "Group": "ice")"), R"(, "Contacts": [{"Groups": ["default", "ice"], "Friction": 1}])"),
       "Contacts[0]", "unknown field \"Friction\""},
      {"unknown robot field", World("", R"(, "Robots": [{"Name": "robot", "Turn": 90}])"), "Robots[0]",
       "unknown field \"Turn\""},
      {"mass as text", World(Crate(R"("Mass": "2")")), "Crate1.Body.Mass", "expected a number, found a text"},
      {"position of two numbers", World(Crate(R"("Mass": 2)", "Crate1", R"(, "Position": [1, 2])")), "Crate1.Position",
       "expected a list of three numbers"},
      {"static false", World(Crate(R"("Static": false)")), "Crate1.Body.Static", "only true"},
      {"groups of one name", World(Crate(R"("Mass": 2, "Group": "ice")"), R"(, "Contacts": [{"Groups": ["ice"]}])"),
       "Contacts[0].Groups", "expected a list of two group names"},
      {"infinite mass", World(Crate(R"("Mass": 1e39)")), "Crate1.Body.Mass", "not a finite number"},
      {"infinite position", World(Crate(R"("Mass": 2)", "Crate1", R"(, "Position": [0, 1e39, 0])")),
       "Crate1.Position[1]", "not a finite number"},
      {"zero mass", World(Crate(R"("Mass": 0)")), "Crate1.Body.Mass", "must be > 0"},
      {"negative mass", World(Crate(R"("Mass": -2)")), "Crate1.Body.Mass", "must be > 0"},
      {"static and mass", World(Crate(R"("Static": true, "Mass": 2)")), "Crate1.Body",
       "exactly one of \"Static\": true or a \"Mass\""},
      {"neither static nor mass", World(Crate(R"("Group": "wood")")), "Crate1.Body",
       "exactly one of \"Static\": true or a \"Mass\""},
      {"inertia with a zero", World(Crate(R"("Mass": 2, "Inertia": [1, 0, 1])")), "Crate1.Body.Inertia[1]",
       "must be > 0"},
      {"body on a dummy cube", World(R"({"Name": "Marker", "Class": "TGLDummyCube", "Body": {"Static": true}})"),
       "Marker.Body", "a TGLDummyCube has no collision shape"},
      {"body on a light",
       World(R"({"Name": "Lamp", "Class": "TGLLightSource", "Position": [0, 50, 0], "Body": {"Mass": 1}})"),
       "Lamp.Body", "a TGLLightSource has no collision shape"},
      {"missing mesh file", World(R"({"Name": "Bay", "Class": "TGLFreeForm", "MeshFile": "gone.stl"})"), "Bay.MeshFile",
       "File not found(" + FDir.PathOf("gone.stl") + ")"},
      {"mesh file is a folder", World(R"({"Name": "Bay", "Class": "TGLFreeForm", "MeshFile": "folder.stl"})"),
       "Bay.MeshFile", FDir.PathOf("folder.stl") + ": is a directory"},
      {"missing robot file", World("", R"(, "Robots": [{"File": "gone.json"}])"), "Robots[0].File",
       "File not found(" + FDir.PathOf("gone.json") + ")"},
      {"bad robot file", World("", R"(, "Robots": [{"File": "bad-robot.json"}])"), "Robots[0].File",
       FDir.PathOf("bad-robot.json") + ": Robot.Mass: Invalid mass (must be > 0)"},
      {"missing controller", World("", R"(, "Robots": [{"Controller": "gone.py"}])"), "Robots[0].Controller",
       "File not found(" + FDir.PathOf("gone.py") + ")"},
      {"two objects of one name", World(Crate(R"("Mass": 2)") + ", " + Crate(R"("Mass": 2)")), "Crate1",
       "a second object has this name"},
      {"two robots of one name", World("", R"(, "Robots": [{"Name": "r2"}, {"Name": "r2"}])"), "Robots[1].Name",
       "a second robot is named \"r2\""},
      {"two equal logs",
       World(Crate(R"("Mass": 2, "Log": "crate")") + ", " + Crate(R"("Mass": 2, "Log": "crate")", "Crate2")),
       "Crate2.Body.Log", "a second body logs as \"crate\""},
      {"a log equal to another body's name",
       World(Crate(R"("Mass": 2)") + ", " + Crate(R"("Mass": 2, "Log": "Crate1")", "Crate2")), "Crate2.Body.Log",
       "a second body logs as \"Crate1\""},
      {"a log of the first robot's columns", World(Crate(R"("Mass": 2, "Log": "chassis")")), "Crate1.Body.Log",
       "its CSV column chassis_x is also another's"},
      {"a log of a robot's columns", World(Crate(R"("Mass": 2, "Log": "r2_chassis")"), robots), "Crate1.Body.Log",
       "its CSV column r2_chassis_x is also another's"},
      {"a log that is not a column name", World(Crate(R"("Mass": 2, "Log": "a b")")), "Crate1.Body.Log",
       "\"a b\" is not a column prefix"},
      {"a robot name that is not a column name", World("", R"(, "Robots": [{"Name": "my robot"}])"), "Robots[0].Name",
       "\"my robot\" is not a column prefix"},
      {"a body in the tyres' group", World(Crate(R"("Mass": 2, "Group": "tyre")")), "Crate1.Body.Group",
       "\"tyre\" is the group of the robots' tyres alone"},
      {"a contacts group no body is in",
       World(Crate(R"("Mass": 2, "Group": "ice")"), R"(, "Contacts": [{"Groups": ["ice", "snow"]}])"),
       "Contacts[0].Groups[1]", "no body is in group \"snow\""},
      {"too many bodies", R"({"Scene": {"Objects": [)" + manyBodies + "]}}", "b10000.Body", "more than 10000 bodies"},
      {"negative seed", World("", R"(, "Seed": -1)"), "Seed", "expected a whole number of 0 or more"},
      {"fractional seed", World("", R"(, "Seed": 0.5)"), "Seed", "expected a whole number of 0 or more"},
      // A key given twice would keep its last value without a word, wherever it is (the ground takes two lines).
      {"seed given twice", World("", ",\n\"Seed\": 1,\n\"Seed\": 2"), "", "\"Seed\" is given twice (again on line 4)"},
      {"mass given twice in a list's object", World(Crate(R"("Mass": 2, "Mass": 3)")), "Scene.Objects[1].Body",
       "\"Mass\" is given twice"},
      {"robot name given twice", World("", R"(, "Robots": [{"Name": "a"}, {"Name": "b", "Name": "c"}])"), "Robots[1]",
       "\"Name\" is given twice"},
      // Physical numbers within bounds, each named with its field.
      {"mass beyond the bound", World(Crate(R"("Mass": 1e9)")), "Crate1.Body.Mass",
       "must lie in 0.01..10000 (found 1e+09)"},
      {"inertia of nothing", World(Crate(R"("Mass": 2, "Inertia": [1e-30, 1, 1])")), "Crate1.Body.Inertia[0]",
       "must lie in 1e-06..1e+12 (found 1e-30)"},
      {"a box of no width",
       World(
           R"({"Name": "Thin", "Class": "TGLCube", "CubeWidth": 1e-9, "Position": [0, 5, 0], "Body": {"Static": true}})"),
       "Thin.CubeWidth", "must lie in 0.01..100000 (found 1e-09)"},
      {"a ball of a billion",
       World(R"({"Name": "Ball", "Class": "TGLSphere", "Radius": 1e9, "Position": [0, 5, 0], "Body": {"Mass": 1}})"),
       "Ball.Radius", "must lie in 0.01..100000 (found 1e+09)"},
      {"a body far away", World(Crate(R"("Mass": 2)", "Crate1", R"(, "Position": [1e9, 5, 0])")), "Crate1.Position[0]",
       "must lie in -100000..100000 (found 1e+09)"},
      {"a robot far away", World("", R"(, "Robots": [{"Position": [0, 0, -1e9]}])"), "Robots[0].Position[2]",
       "must lie in -100000..100000 (found -1e+09)"},
      {"friction beyond the bound",
       World(Crate(R"("Mass": 2, "Group": "ice")"),
             R"(, "Contacts": [{"Groups": ["default", "ice"], "StaticFriction": 1e30}])"),
       "Contacts[0].StaticFriction", "must be at most 100 (found 1e+30)"},
      {"a robot file's wheel speed beyond the bound", World("", R"(, "Robots": [{"File": "fast-robot.json"}])"),
       "Robots[0].File", FDir.PathOf("fast-robot.json") + ": Robot.MaxWheelSpeed: must be at most 50 rad/s"},
  };
  // A real hull mesh, shared by the rows, so that the world file is what makes a load fail.
  vxtest::THullFile hull;
  for (const TBadWorld& bad : cases) {
    const std::string path = WriteWorld(bad.text);
    // The expected start of the message, such as "<path>: Crate1.Body.Mass: ", or just "<path>: "
    // when the row names no field.
    const std::string where = bad.field.empty() ? path + ": " : path + ": " + bad.field + ": ";
    try {
      LoadWorld(TWorldRequest{.worldPath = path, .meshPath = hull.Path()});
      // Reached only if the load did not throw. ADD_FAILURE records that and lets the remaining
      // rows run, where FAIL would end the test.
      ADD_FAILURE() << bad.name << ": built";
    } catch (const vorlix::Exception& e) {
      const std::string message = e.what();
      // Searching backwards from position 0 can match only at the very start, so this requires the
      // message to begin with the file and field; the problem may stand anywhere in it.
      EXPECT_EQ(message.rfind(where, 0), 0u) << bad.name << ": " << message;
      EXPECT_NE(message.find(bad.problem), std::string::npos) << bad.name << ": " << message;
    }
  }
}

// The robot's own rules are checked as it is built: the message is the robot file's.
TEST_F(WorldFile, ARobotFileTheRobotRefusesIsAnErrorOfThatFile) {
  const std::string path = WriteWorld(World("", R"(, "Robots": [{"File": "flat-robot.json"}])"));
  // Reading the world alone succeeds, which shows that the missing radius is noticed only when
  // LoadWorld builds the robot.
  ASSERT_EQ(LoadWorldModel(path).robots.size(), 1u);
  vxtest::THullFile hull;
  try {
    LoadWorld(TWorldRequest{.worldPath = path, .meshPath = hull.Path()});
    FAIL() << "built";
  } catch (const vorlix::Exception& e) {
    // The message begins with the robot file's path, with no "Robots[0].File" of the world before
    // it, unlike robot files refused while the world is read.
    EXPECT_EQ(
        std::string(e.what()).rfind(FDir.PathOf("flat-robot.json") + ": Robot.WheelsRadius: Invalid wheels radius", 0),
        0u)
        << e.what();
  }
}

TEST_F(WorldFile, AFileLargerThanTheBoundIsRefusedUnread) {
  // Spaces after the closing brace are valid JSON, so the size is the only ground for refusal. The
  // file exceeds the bound by the length of the world's own text.
  const std::string path = WriteWorld(World("") + std::string(kMaxWorldFileBytes, ' '));
  const std::string message = Message(path);
  EXPECT_EQ(message.rfind(path + ": larger than " + std::to_string(kMaxWorldFileBytes) + " bytes", 0), 0u) << message;
  EXPECT_NE(message.find("the most a world file may hold"), std::string::npos) << message;
  // A world file that does not exist gives a message of another form, with the path inside the
  // brackets and not at the start, so it is compared whole.
  EXPECT_EQ(Message(FDir.PathOf("gone.json")), "File not found(" + FDir.PathOf("gone.json") + ")");
}

// Direction and Up first, then pitch, turn and roll about the object's own axes; a child in its
// parent's frame; a robot turned about +Y.
TEST_F(WorldFile, ObjectsArePlacedByTheirAnglesAboutTheirOwnAxesAndChildrenInTheirParentsFrame) {
  // Composed lists roll, turn and pitch in the reverse of the order they are applied in, so a
  // reader that followed the order of the keys would give another matrix and fail.
  const std::string path = WriteWorld(World(
      R"({"Name": "Turned", "Class": "TGLCube", "Position": [60, 5, 20], "TurnAngle": 30, "Body": {"Static": true}},
         {"Name": "Composed", "Class": "TGLCube", "Direction": [1, 0, 0], "Up": [0, 1, 0],
          "RollAngle": 40, "TurnAngle": 30, "PitchAngle": 20, "Body": {"Static": true}},
         {"Name": "Base", "Class": "TGLDummyCube", "Position": [100, 0, 0], "TurnAngle": 90,
          "Children": [{"Name": "Child", "Class": "TGLCube", "Position": [10, 0, 0], "Body": {"Static": true}}]})",
      R"(, "Robots": [{"Name": "robot"}, {"Name": "turned", "Position": [0, 0, 60], "TurnAngle": 90}])"));
  const TWorldModel model = LoadWorldModel(path);
  const auto matrixOf = [&](const std::string& name) { return model.scene->FindObject(name)->AbsoluteMatrix(); };
  // The largest distance between matching columns, so a single number bounds the error of the
  // three axes and of the position.
  const auto near = [](const glm::mat4& a, const glm::mat4& b) {
    float most = 0;
    for (int c = 0; c < 4; ++c) most = std::max(most, glm::length(a[c] - b[c]));
    return most;
  };

  const glm::mat4 turned = matrixOf("Turned");
  const float a = glm::radians(30.0f);
  // A turn of 30 degrees about +Y takes the X axis to (cos 30, 0, -sin 30), about (0.866, 0,
  // -0.5). A turn the other way would give +0.5 in z.
  EXPECT_LT(glm::length(glm::vec3(turned[0]) - glm::vec3(std::cos(a), 0, -std::sin(a))), 1e-6f);
  EXPECT_EQ(glm::vec3(turned[3]), glm::vec3(60, 5, 20));

  // Local Z along +X and Y up leave the local X axis along -Z.
  glm::mat4 expected(glm::vec4(0, 0, -1, 0), glm::vec4(0, 1, 0, 0), glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 0, 1));
  // glm::rotate multiplies on the right, so each step turns about the axes as the steps before
  // left them. That makes the order of these three lines part of the expected result.
  expected = glm::rotate(expected, glm::radians(20.0f), glm::vec3(1, 0, 0));
  expected = glm::rotate(expected, glm::radians(30.0f), glm::vec3(0, 1, 0));
  expected = glm::rotate(expected, glm::radians(40.0f), glm::vec3(0, 0, 1));
  EXPECT_LT(near(matrixOf("Composed"), expected), 1e-5f);

  const glm::mat4 child = matrixOf("Child");
  // The parent's turn of 90 degrees takes its local +X to -Z, so the child's offset (10, 0, 0)
  // becomes (0, 0, -10), and the parent's position (100, 0, 0) is added to it.
  EXPECT_LT(glm::length(glm::vec3(child[3]) - glm::vec3(100, 0, -10)), 1e-5f);
  EXPECT_LT(glm::length(glm::vec3(child[0]) - glm::vec3(0, 0, -1)), 1e-6f);

  // The bodies stand where their objects are drawn.
  vxtest::THullFile hull;
  const auto bench = LoadWorld(TWorldRequest{.worldPath = path, .meshPath = hull.Path()});
  for (NewtonBody* body : bench->world->StaticBodies()) {
    // A cast from void* checks nothing: this relies on the body's user data being its scene
    // object, held as a TGLBaseSceneObject pointer.
    const auto* object = static_cast<TGLBaseSceneObject*>(NewtonBodyGetUserData(body));
    EXPECT_LT(near(vxtest::Pose(body), object->AbsoluteMatrix()), 1e-5f) << object->Name();
  }
  // Forward (-X) of the turned robot points along +Z.
  const glm::mat4 start = bench->world->Robots()[1].startMatrix;
  // The w of 0 leaves the robot's position at z = 60 out, so only the direction is compared.
  EXPECT_LT(glm::length(glm::vec3(start * glm::vec4(-1, 0, 0, 0)) - glm::vec3(0, 0, 1)), 1e-6f);
  EXPECT_LT(glm::length(vxtest::Position(bench->world->Robots()[1].robot->ChassisBody()) - glm::vec3(0, 0, 60)), 1e-4f);
  // The chassis X axis now points along -Z, which YawDegrees reads as atan2(1, 0), or 90 degrees.
  EXPECT_NEAR(vxtest::YawDegrees(bench->world->Robots()[1].robot->ChassisBody()), 90, 1e-3);
}

// A mesh file beside the world, Z up in its own units: Scale and Up turn it into the world's, and
// its origin stays at its object's position, so the box it moves as rests with its origin on the
// ground.
TEST_F(WorldFile, AFreeFormTakesItsMeshFromBesideTheWorldScaledAndStoodUp) {
  // The world goes into worlds/, not the temporary folder's root, so "meshes/tall.stl" is found
  // only if it is resolved against the world file's own folder.
  std::filesystem::create_directories(FDir.PathOf("worlds/meshes"));
  FDir.Write("worlds/meshes/tall.stl", WriteBinaryStl(Box("tall", glm::vec3(-1, -0.5f, 0), glm::vec3(1, 0.5f, 2))));
  const std::string path = WriteWorld(
      World(R"({"Name": "Tall", "Class": "TGLFreeForm", "MeshFile": "meshes/tall.stl", "Scale": 5, "Up": "+Z",
                "Position": [50, 1, 0], "Body": {"Mass": 3}})"),
      "worlds/world.json");
  const TWorldModel model = LoadWorldModel(path);
  const auto& mesh = static_cast<const TGLFreeForm&>(*model.scene->FindObject("Tall"));
  // Starts with the bounds inside out, so the first vertex sets both of them.
  glm::vec3 lo(INFINITY), hi(-INFINITY);
  // Reads the vertices themselves and not the object's matrix: scale and standing up have to be in
  // the vertices already, while the position is not, so the lowest y is 0 although the object
  // stands at 1.
  for (const TMeshObject& part : mesh.MeshObjects())
    for (const glm::vec3& v : part.Vertices()) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
  // The file's (x, y, z) is the world's (x, z, -y) x 5.
  EXPECT_LT(glm::length(lo - glm::vec3(-5, 0, -2.5f)), 1e-5f);
  // Traced from the file's box: x of 1 gives 5, z of 2 gives a height of 10, and y of -0.5 gives z
  // = 2.5.
  EXPECT_LT(glm::length(hi - glm::vec3(5, 10, 2.5f)), 1e-5f);
  ASSERT_EQ(model.bodies.size(), 2u);
  EXPECT_EQ(model.bodies[1].shape, TBodyShape::kMesh);

  vxtest::THullFile hull;
  const auto bench = LoadWorld(TWorldRequest{.worldPath = path, .meshPath = hull.Path()});
  float mass, ixx, iyy, izz;
  // The ground is static, so the mesh is the one moving body; at() throws if there is none.
  NewtonBody* tall = bench->world->MovingBodies().at(0).body;
  // The inertia's box is centred on the mesh's origin, which lies in its bottom face. The vertices
  // reach y = 10, so the box spans -10 to 10 and counts as 20 high, giving ixx = 3 x 425 / 12 =
  // 106.25.
  NewtonBodyGetMassMatrix(tall, &mass, &ixx, &iyy, &izz);
  EXPECT_FLOAT_EQ(mass, 3);
  // The box of its vertices about its origin: 10 x 20 x 5.
  EXPECT_FLOAT_EQ(ixx, 3 * (20 * 20 + 5 * 5) / 12.0f);
  // A second of frames with no key down, for the mesh to fall from its start at y = 1 and come to
  // rest before it is measured.
  for (int frame = 0; frame < 60; ++frame) bench->world->Progress(1.0 / 60, TKeyDownTable{});
  const glm::vec3 rest = vxtest::Position(tall);
  EXPECT_NEAR(rest.y, 0, 0.05) << "the mesh's origin is its bottom face";
  // Together with the tilt below, this shows that the mesh came straight down, without sliding
  // along X or tipping over.
  EXPECT_NEAR(rest.x, 50, 0.05);
  EXPECT_LT(vxtest::TiltDegrees(tall), 0.5);
}

}  // namespace
