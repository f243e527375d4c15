/*
 * Checks how LoadUrdfRobot turns a URDF file into a robot description, a list of guesses, or an
 * error. Most tests start from the pieces in TParts, change one or two, let Urdf join them into
 * XML and write that through Bytes into a temporary directory, because the loader takes a path.
 * What comes back is compared in the robot frame, where URDF's (x, y, z) reads (-x, z, y). The
 * mesh and burger tests also read sample files under kRobots, and the last one holds a URDF and a
 * JSON description of one robot against each other.
 */
#include "world/UrdfRobotFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/common.hpp>

#include "base/Errors.h"
#include "testing/TempDir.h"
#include "world/RobotDescription.h"

namespace {

const std::string kRobots = VORLIX_ROBOTS_DIR;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A small differential drive: two cylinder wheels 0.4 apart, one trailing ball caster, a box hull.
// Each bad case replaces one piece of it.
struct TParts {
  std::string baseInertial =
      R"(<inertial><mass value="2"/><inertia ixx="0.1" iyy="0.1" izz="0.1" ixy="0" ixz="0" iyz="0"/></inertial>)";
  // The box has no mesh behind it, so its eight corners are what the chassis hull is expected to
  // hold.
  std::string baseCollision =
      R"(<collision><origin xyz="0 0 0.3"/><geometry><box size="0.5 0.3 0.2"/></geometry></collision>)";
  // Goes into both wheel joints; "revolute" also makes Urdf write a limit element, which URDF
  // requires for that type.
  std::string wheelType = "continuous";
  // Only the left wheel can be moved. The right one is fixed at "0.1 -0.2 0.1", so the wheels
  // share an axle only while x and z here stay 0.1.
  std::string leftOrigin = "0.1 0.2 0.1";
  // Changes only the link the joint refers to. The link itself is still written as "left", so
  // another name here leaves the joint pointing at nothing.
  std::string leftChild = "left";
  // A URDF cylinder lies along Z; the quarter turn about X lays it along Y, the axis of the wheel
  // joints.
  std::string wheelCollision =
      R"(<collision><origin rpy="1.5707963267948966 0 0"/><geometry><cylinder radius="0.1" length="0.05"/></geometry></collision>)";
  std::string casterCollision = R"(<collision><geometry><sphere radius="0.05"/></geometry></collision>)";
  // Kept as text so that a case can put in "-1" or "nan" unchanged.
  std::string casterMass = "0.1";
  // More links and joints, written just before the closing robot tag.
  std::string extra;
};

// Wheels (centre 0.1 up, radius 0.1) and caster (centre 0.05 up, radius 0.05) all touch z = 0.
// Moving one of them or changing its radius breaks that common ground, on which the expected
// heights rest.
std::string Urdf(const TParts& p) {
  const auto wheel = [&](const std::string& name, const std::string& child, const std::string& origin) {
    return "<joint name=\"" + name + "_joint\" type=\"" + p.wheelType + "\"><parent link=\"base\"/><child link=\"" +
           child + "\"/><origin xyz=\"" + origin + "\"/><axis xyz=\"0 1 0\"/>" +
           (p.wheelType == "revolute" ? "<limit lower=\"-1\" upper=\"1\" effort=\"10\" velocity=\"4\"/>" : "") +
           "</joint><link name=\"" + name + "\">" + p.wheelCollision + "</link>";
  };
  return "<?xml version=\"1.0\"?><robot name=\"r\"><link name=\"base\">" + p.baseInertial + p.baseCollision +
         "</link>" + wheel("left", p.leftChild, p.leftOrigin) + wheel("right", "right", "0.1 -0.2 0.1") +
         R"(<joint name="caster_joint" type="fixed"><parent link="base"/><child link="caster"/><origin xyz="-0.2 0 0.05"/></joint>)"
         R"(<link name="caster">)" +
         p.casterCollision + R"(<inertial><mass value=")" + p.casterMass +
         R"("/><inertia ixx="1e-4" iyy="1e-4" izz="1e-4" ixy="0" ixz="0" iyz="0"/></inertial></link>)" + p.extra +
         "</robot>";
}

TEST(UrdfRobotFile, ASmallRobotIsReadInTheRobotFrame) {
  TTempDir dir;
  const TUrdfRobot robot = LoadUrdfRobot(dir.Write("r.urdf", Bytes(Urdf({}))), {});
  const TRobotDescription& d = robot.description;
  EXPECT_FLOAT_EQ(d.wheelsRadius, 0.1f);
  EXPECT_FLOAT_EQ(d.wheelsWidth, 0.05f);
  // The wheel origins are at y 0.2 and -0.2, hence 0.4 between them.
  EXPECT_FLOAT_EQ(d.wheelsDistance, 0.4f);
  EXPECT_FLOAT_EQ(d.wheelsPosition, -0.1f) << "URDF +x is the robot frame's -X";
  EXPECT_FLOAT_EQ(d.mass, 2);
  ASSERT_EQ(d.casters.size(), 1u);
  EXPECT_EQ(d.casters[0].position, glm::vec3(0.2f, 0.05f, 0)) << "(x, y, z) -> (-x, z, y), the ground at 0";
  EXPECT_FLOAT_EQ(d.casters[0].mass, 0.1f);
  EXPECT_EQ(d.hullPoints.size(), 8u);
  EXPECT_EQ(d.hullFile, "");
  // The base's inertial has no origin element, which in URDF means the link's own origin.
  EXPECT_EQ(d.centreOfMass, glm::vec3(0, 0, 0));
  // No limits given: the defaults, each said.
  EXPECT_FLOAT_EQ(d.maxWheelSpeed, 5);
  EXPECT_FLOAT_EQ(d.motorTorque, 1000);
  // Looks for the exact entry of each wheel anywhere in the list, so further guesses and their
  // order don't matter.
  for (const char* wheel : {"left", "right"})
    EXPECT_NE(std::find(robot.guesses.begin(), robot.guesses.end(),
                        TUrdfGuess{wheel, std::string("joint \"") + wheel +
                                              "_joint\" has no <limit velocity> above 0: MaxWheelSpeed 5"}),
              robot.guesses.end())
        << wheel;
}

TEST(UrdfRobotFile, GuessesAreListedByLink) {
  TParts parts;
  // A box in place of the ball: its side of 0.1 gives the caster radius 0.05 expected at the end.
  parts.casterCollision = R"(<collision><geometry><box size="0.1 0.1 0.1"/></geometry></collision>)";
  parts.extra =
      R"(<joint name="arm_joint" type="prismatic"><parent link="base"/><child link="arm"/><axis xyz="1 0 0"/><limit lower="0" upper="1" effort="1" velocity="1"/></joint><link name="arm"/>)"
      R"(<joint name="mount_joint" type="fixed"><parent link="base"/><child link="mount"/></joint><link name="mount"><inertial><mass value="1"/><inertia ixx="0.01" iyy="0.01" izz="0.01" ixy="0" ixz="0" iyz="0"/></inertial></link>)";
  TTempDir dir;
  const TUrdfRobot robot = LoadUrdfRobot(dir.Write("r.urdf", Bytes(Urdf(parts))), {});
  std::string all;
  // One line per guess, so that the searches below match a link together with its text, whatever
  // the order.
  for (const TUrdfGuess& guess : robot.guesses) all += guess.link + ": " + guess.guess + "\n";
  EXPECT_NE(all.find("caster: a caster made from a box"), std::string::npos) << all;
  EXPECT_NE(all.find("arm: left out with what hangs from it: its joint \"arm_joint\" is prismatic"), std::string::npos)
      << all;
  EXPECT_NE(all.find("mount: no collision: its mass and inertia join the chassis'"), std::string::npos) << all;
  // The base's 2 plus 1 from the mount, which is fixed to it and has no collision of its own.
  EXPECT_FLOAT_EQ(robot.description.mass, 3);
  EXPECT_FLOAT_EQ(robot.description.casters[0].radius, 0.05f);
}

struct TBadUrdf {
  const char* name;
  std::string text;
  // Searched for as a part of the error text, so a case may give only the stretch that matters.
  std::string message;  // after "FILE: "
};

TEST(UrdfRobotFile, EveryBadFileIsAnErrorNamingTheFileAndTheElement) {
  // Applies a case's change to fresh parts, so that no case sees another's.
  const auto with = [](auto change) {
    TParts parts;
    change(parts);
    return Urdf(parts);
  };
  // The 40 elements inside the root are left unclosed. The expected error is still the nesting
  // one, so the depth must be checked while parsing, before the end of the text is reached.
  std::string deep = "<robot name=\"r\">";
  for (int i = 0; i < 40; ++i) deep += "<a>";
  std::string manyLinks = "<robot name=\"r\">";
  // The bound is inclusive: l0 to l1000 are 1001 links, one over the limit.
  for (int i = 0; i <= 1000; ++i) manyLinks += "<link name=\"l" + std::to_string(i) + "\"/>";
  manyLinks += "</robot>";
  const std::vector<TBadUrdf> cases = {
      {"malformed XML", "<robot name=\"r\"><link name=\"a\"></robot>", "line 1: malformed XML"},
      {"not a robot", "<model/>", "not a URDF: its root element is not <robot>"},
      {"nesting", deep, "elements nested deeper than 32"},
      {"too many links", manyLinks, "at most 1000 links (found 1001)"},
      {"missing link", with([](TParts& p) { p.leftChild = "nowhere"; }),
       "joint \"left_joint\": child link \"nowhere\" does not exist"},
      {"loop", with([](TParts& p) {
         // Each of a and b is the other's child, so neither is a root. The base stays the only
         // link without a parent, and the pair can't be reached from it.
         p.extra =
             R"(<link name="a"/><link name="b"/><joint name="ab" type="fixed"><parent link="a"/><child link="b"/></joint><joint name="ba" type="fixed"><parent link="b"/><child link="a"/></joint>)";
       }),
       "link \"a\": not reached from the base link: the joints above it make a loop"},
      {"negative mass", with([](TParts& p) { p.casterMass = "-1"; }),
       "link \"caster\": inertial mass: must be above 0 (found -1)"},
      {"negative radius", with([](TParts& p) {
         p.casterCollision = R"(<collision><geometry><sphere radius="-0.05"/></geometry></collision>)";
       }),
       "link \"caster\": collision: sphere radius: must be above 0 (found -0.05)"},
      {"negative inertia", with([](TParts& p) {
         p.baseInertial =
             R"(<inertial><mass value="2"/><inertia ixx="-0.1" iyy="0.1" izz="0.1" ixy="0" ixz="0" iyz="0"/></inertial>)";
       }),
       "link \"base\": inertial inertia ixx: must be 0 or more (found -0.1)"},
      {"not a number", with([](TParts& p) { p.casterMass = "nan"; }), "link \"caster\""},
      {"missing mesh", with([](TParts& p) {
         p.baseCollision = R"(<collision><geometry><mesh filename="package://p/hull.stl"/></geometry></collision>)";
       }),
       "link \"base\": collision: mesh \"package://p/hull.stl\" not found"},
      {"one wheel", with([](TParts& p) {
         // Both wheel links share this piece, so clearing it leaves both joints in place but no
         // link that could be a wheel.
         p.wheelCollision = "";
         p.extra = "";
       }),
       "no two wheel joints (continuous or revolute, their child links colliding as a cylinder or a mesh, on the base "
       "or a link fixed to it): found two continuous or revolute joints (left_joint (continuous), right_joint "
       "(continuous)), none of them on a link that collides as a cylinder or a mesh"},
      {"no axle", with([](TParts& p) { p.leftOrigin = "0.3 0.2 0.1"; }), "do not share an axle"},
      {"no caster", with([](TParts& p) {
         // A box of side 0.1 passes as a caster in the guesses test. This one, of side 1 and
         // centred 0.05 up, would reach 0.45 below the ground the wheels stand on.
         p.casterCollision = R"(<collision><geometry><box size="1 1 1"/></geometry></collision>)";
       }),
       "no caster"},
      {"no chassis mass", with([](TParts& p) { p.baseInertial = ""; }), "link \"base\": no <inertial>"},
  };
  TTempDir dir;
  for (const TBadUrdf& bad : cases) {
    const std::string path = dir.Write("bad.urdf", Bytes(bad.text));
    try {
      LoadUrdfRobot(path, {});
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << bad.name << ": read without an error";
    } catch (const vorlix::Exception& e) {
      const std::string message = e.what();
      // rfind with position 0 matches only at the start: the message must begin with the file's
      // path.
      EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << bad.name << ": " << message;
      EXPECT_NE(message.find(bad.message), std::string::npos) << bad.name << ": " << message;
    }
  }
}

TEST(UrdfRobotFile, ALargerFileIsRefusedBeforeItIsRead) {
  TTempDir dir;
  // One byte over the limit.
  const std::string path = dir.Write("big.urdf", std::vector<std::uint8_t>(kMaxUrdfFileSize + 1, ' '));
  EXPECT_THROW(LoadUrdfRobot(path, {}), vorlix::Exception);
}

TEST(UrdfRobotFile, PackageMeshesAreFoundBesideTheFileAndInPackagePaths) {
  TTempDir dir;
  const std::string stl = kRobots + "/burger/base.stl";
  std::filesystem::create_directories(dir.PathOf("meshes"));
  // This copy lies under the package's name and in a directory that doesn't exist beside the URDF
  // files, so only a package path can lead to it.
  std::filesystem::create_directories(dir.PathOf("elsewhere/pkg/far"));
  std::filesystem::copy_file(stl, dir.PathOf("meshes/base.stl"));
  std::filesystem::copy_file(stl, dir.PathOf("elsewhere/pkg/far/base.stl"));
  const auto withMesh = [](const std::string& name) {
    TParts parts;
    parts.baseCollision = "<collision><geometry><mesh filename=\"" + name + "\"/></geometry></collision>";
    return Bytes(Urdf(parts));
  };
  // No directory "pkg" exists beside a.urdf, so the mesh is found only if the package name is
  // dropped and the rest is taken from the file's directory.
  EXPECT_EQ(
      LoadUrdfRobot(dir.Write("a.urdf", withMesh("package://pkg/meshes/base.stl")), {}).description.hullPoints.size(),
      84u);
  EXPECT_EQ(LoadUrdfRobot(dir.Write("b.urdf", withMesh("meshes/base.stl")), {}).description.hullPoints.size(), 84u);
  // Expected to throw, but c.urdf has been written by then and the next check reads it again, now
  // with a package path. Keep the two in this order.
  EXPECT_THROW(LoadUrdfRobot(dir.Write("c.urdf", withMesh("package://pkg/far/base.stl")), {}), vorlix::Exception);
  // The colons at both ends give empty entries, which must not keep the real path from being used.
  EXPECT_EQ(LoadUrdfRobot(dir.PathOf("c.urdf"), SplitPackagePaths(":" + dir.PathOf("elsewhere") + ":"))
                .description.hullPoints.size(),
            84u);
  // A mesh's scale, per URDF axis: x 2 is the robot frame's X, z 3 its Y.
  TParts scaled;
  scaled.baseCollision =
      R"(<collision><geometry><mesh filename="meshes/base.stl" scale="2 1 3"/></geometry></collision>)";
  // The largest value on each axis. The mesh has no collision origin to add an offset, so scaling
  // it multiplies these values exactly.
  const auto top = [](const TRobotDescription& d) {
    glm::vec3 high(-1e9f);
    for (const glm::vec3& p : d.hullPoints) high = glm::max(high, p);
    return high;
  };
  const glm::vec3 plain = top(LoadUrdfRobot(dir.PathOf("b.urdf"), {}).description);
  const glm::vec3 big = top(LoadUrdfRobot(dir.Write("d.urdf", Bytes(Urdf(scaled))), {}).description);
  EXPECT_FLOAT_EQ(big.x, 2 * plain.x);
  EXPECT_FLOAT_EQ(big.y, 3 * plain.y);
  EXPECT_FLOAT_EQ(big.z, plain.z);
}

// The sample's robot file says the same robot in the robot frame: every characteristic equal, and
// the hull the same points (the STL's three corners of each triangle).
TEST(UrdfRobotFile, TheBurgerIsItsRobotFile) {
  TRobotDescription urdf = LoadRobotDescription(kRobots + "/burger.urdf");
  TRobotDescription json = LoadRobotDescription(kRobots + "/burger.json");
  EXPECT_EQ(urdf.centreOfMass, glm::vec3(0, 0.105f, 0));
  // Checked before the points are cleared below: 84 is three corners for each of 28 triangles,
  // shared corners not merged.
  EXPECT_EQ(urdf.hullPoints.size(), 84u);
  // The source name and the way the hull is given, as points or as a file, differ between the two
  // formats. They are levelled here so that the comparison covers the rest.
  urdf.sourceName = json.sourceName;
  urdf.hullPoints.clear();
  urdf.hullFile = json.hullFile;
  EXPECT_TRUE(urdf == json);
  // Compared on their own as well, so that a difference shows up under its field and not just as a
  // false result.
  EXPECT_EQ(urdf.casters, json.casters);
  EXPECT_EQ(urdf.chassisInertia, json.chassisInertia);
  EXPECT_EQ(urdf.wheelsInertia, json.wheelsInertia);
}

}  // namespace
