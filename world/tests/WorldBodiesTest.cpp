// Worlds built from world files and driven as the window drives them (frames of 1/60 s, five times
// as much simulated time): bodies at rest, "Reset world", material pairs, a wall, a crate pushed,
// several robots and their CSV columns, a body under a parent placed away from the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "testing/TempDir.h"
#include "tools/MeshWriters.h"
#include "world/Bench.h"
#include "world/StateTable.h"

using namespace vxtest;

namespace {

// The stock robot's R x w: wheels of radius 5 at 5 rad/s.
constexpr float kRollingSpeed = 25;
constexpr double kFrame = 1.0 / 60;
// Simulated seconds per frame at the window's default speed.
constexpr double kFrameSimulated = 5 * kFrame;

std::string Ground(const std::string& group = "") {
  return R"({"Name": "Ground", "Class": "TGLCube", "CubeWidth": 500, "CubeHeight": 10, "CubeDepth": 500,
             "Position": [0, -5, 0], "Body": {"Static": true)" +
         (group.empty() ? "" : R"(, "Group": ")" + group + "\"") + "}}";
}

// A box of width x height x depth standing on the ground at (x, z), with the given Body fields.
std::string Box(const std::string& name, glm::vec3 size, float x, float z, const std::string& body,
                const std::string& more = "") {
  return R"({"Name": ")" + name + R"(", "Class": "TGLCube", "CubeWidth": )" + std::to_string(size.x) +
         R"(, "CubeHeight": )" + std::to_string(size.y) + R"(, "CubeDepth": )" + std::to_string(size.z) +
         R"(, "Position": [)" + std::to_string(x) + ", " + std::to_string(size.y / 2) + ", " + std::to_string(z) + "]" +
         more + R"(, "Body": {)" + body + "}}";
}

TKeyDownTable Keys(const std::string& letters) {
  TKeyDownTable keys{};
  for (char c : letters) keys[size_t(c)] = true;
  return keys;
}

float MostX(const NewtonBody* body, bool least) {
  glm::vec3 lo, hi;
  NewtonBodyGetAABB(body, &lo.x, &hi.x);
  return least ? lo.x : hi.x;
}

class WorldBodies : public ::testing::Test {
 protected:
  // Builds the world of the ground and objects, with more top-level fields (from a comma on).
  TTestWorld& Load(const std::string& objects, const std::string& more = "", const std::string& ground = Ground()) {
    const std::string path = FDir.Write(
        "world.json",
        Bytes(R"({"Scene": {"Objects": [)" + ground + (objects.empty() ? "" : ", " + objects) + "]}" + more + "}"));
    FBench = LoadWorld(TWorldRequest{.worldPath = path, .meshPath = FHull.Path()});
    return *FBench->world;
  }
  TTestWorld& World() { return *FBench->world; }
  TGLBaseSceneObject& Object(const std::string& name) { return *FBench->model.scene->FindObject(name); }
  NewtonBody* Moving(const std::string& log) {
    for (const TMovingBody& body : World().MovingBodies())
      if (body.log == log) return body.body;
    ADD_FAILURE() << "no moving body " << log;
    return nullptr;
  }
  NewtonBody* Chassis(size_t robot = 0) { return World().Robots().at(robot).robot->ChassisBody(); }
  // Frames of the window with keys held by robot driven; check(frame) after each.
  template <class Check>
  void Frames(int frames, const std::string& keys, Check check, size_t driven = 0) {
    for (int f = 0; f < frames; ++f) {
      World().Progress(kFrame, Keys(keys), driven);
      check(f);
    }
  }
  void Frames(int frames, const std::string& keys = "", size_t driven = 0) {
    Frames(
        frames, keys, [](int) {}, driven);
  }
  static int FramesOf(double simulatedSeconds) { return int(std::lround(simulatedSeconds / kFrameSimulated)); }

  TTempDir FDir;
  THullFile FHull;
  std::unique_ptr<TBench> FBench;
};

TEST_F(WorldBodies, ACrateOnTheGroundStaysPutAndEveryShapeTakesItsInertiaFromItsSize) {
  Load(Box("Crate1", {10, 6, 20}, 60, 20, R"("Mass": 2)", R"(, "TurnAngle": 30)") + "," +
       R"({"Name": "Ball", "Class": "TGLSphere", "Radius": 4, "Position": [-60, 4, 60], "Body": {"Mass": 1}},
          {"Name": "Drum", "Class": "TGLCylinder", "TopRadius": 3, "BottomRadius": 3, "Height": 8,
           "Position": [-60, 4, -60], "Body": {"Mass": 1.5}},)" +
       Box("Given", {10, 10, 10}, 60, -60, R"("Mass": 4, "Inertia": [1, 2, 3])"));
  struct TInertia {
    const char* log;
    float mass;
    glm::vec3 moments;
  };
  const TInertia expected[] = {
      {"Crate1", 2, glm::vec3(36 + 400, 100 + 400, 100 + 36) * 2.0f / 12.0f},
      {"Ball", 1, glm::vec3(0.4f * 16)},
      {"Drum", 1.5f, glm::vec3(1.5f * (3 * 9 + 64) / 12, 1.5f * 9 / 2, 1.5f * (3 * 9 + 64) / 12)},
      {"Given", 4, {1, 2, 3}},
  };
  for (const TInertia& e : expected) {
    glm::vec3 moments;
    float mass;
    NewtonBodyGetMassMatrix(Moving(e.log), &mass, &moments.x, &moments.y, &moments.z);
    EXPECT_FLOAT_EQ(mass, e.mass) << e.log;
    EXPECT_LT(glm::length(moments - e.moments), 1e-4f * glm::length(e.moments)) << e.log;
  }

  NewtonBody* crate = Moving("Crate1");
  const glm::mat4 start = Pose(crate);
  float farthest = 0;
  Frames(FramesOf(10), "", [&](int) {
    for (int c = 0; c < 4; ++c) farthest = std::max(farthest, glm::length(Pose(crate)[c] - start[c]));
  });
  EXPECT_LT(farthest, 1e-3f);
  // Its object is drawn where the body is.
  EXPECT_EQ(Object("Crate1").Matrix(), Pose(crate));
}

// Every robot at its own start pose (one turned to face +Z) and every moving body go back; the
// velocities they had stay.
TEST_F(WorldBodies, ResetWorldPutsEveryMovingBodyAndEveryRobotBackAndKeepsVelocities) {
  TTestWorld& world = Load(Box("Crate1", {10, 10, 10}, -40, 0, R"("Mass": 2, "Log": "crate1")"),
                           R"(, "Robots": [{"Name": "robot"}, {"Name": "r2", "Position": [0, 0, 80], "TurnAngle": 90},
                                           {"Name": "r3", "Position": [80, 0, -80], "TurnAngle": -45}])");
  ASSERT_EQ(world.Robots().size(), 3u);
  // Every body of every robot, and the crate, as they start.
  std::vector<NewtonBody*> bodies = {Moving("crate1")};
  for (const TWorldRobot& robot : world.Robots()) {
    bodies.push_back(robot.robot->ChassisBody());
    for (const auto& wheel : robot.robot->Wheels()) bodies.push_back(wheel.Body);
    for (const auto& caster : robot.robot->Casters()) bodies.push_back(caster->Body());
  }
  std::vector<glm::vec3> starts;
  for (NewtonBody* body : bodies) starts.push_back(Position(body));
  EXPECT_NEAR(YawDegrees(Chassis(1)), 90, 1e-3);
  EXPECT_NEAR(YawDegrees(Chassis(2)), -45, 1e-3);

  world.SetCommands(1, {1, 1});
  world.SetCommands(2, {1, -1});
  Frames(FramesOf(3), "S");  // robot drives into the crate and pushes it
  for (size_t i = 0; i < bodies.size(); ++i) ASSERT_GT(glm::length(Position(bodies[i]) - starts[i]), 0.5f) << i;
  // A robot's parts move with its chassis: their velocities follow from its velocity, its spin and
  // the hinges' and ball joints' rates, which stay.
  const auto motion = [&] {
    std::vector<glm::vec3> motion = {Velocity(Moving("crate1"))};
    for (const TWorldRobot& robot : world.Robots()) {
      glm::vec3 omega;
      NewtonBodyGetOmega(robot.robot->ChassisBody(), &omega.x);
      motion.push_back(Velocity(robot.robot->ChassisBody()));
      motion.push_back(omega);
      for (const auto& wheel : robot.robot->Wheels()) motion.emplace_back(NewtonHingeGetJointOmega(wheel.Hinge));
    }
    return motion;
  };
  const std::vector<glm::vec3> before = motion();

  world.ResetWorld();
  for (size_t i = 0; i < bodies.size(); ++i) EXPECT_LT(glm::length(Position(bodies[i]) - starts[i]), 1e-3f) << i;
  const std::vector<glm::vec3> after = motion();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_LT(glm::length(after[i] - before[i]), 1e-3f) << i;
  EXPECT_LT(glm::length(glm::vec3(Pose(Chassis(1))[0]) - glm::vec3(0, 0, -1)), 1e-4f);
  EXPECT_LT(glm::length(glm::vec3(Pose(Moving("crate1"))[0]) - glm::vec3(1, 0, 0)), 1e-4f);
}

// A box of group "ice" slides on the default ground as the pair's friction says; one of the
// default group is stopped by the default friction.
TEST_F(WorldBodies, AMaterialPairSetsTheFrictionOfItsGroupsContacts) {
  Load(Box("Wood", {10, 10, 10}, 0, -100, R"("Mass": 2)") + "," +
           Box("Slick", {10, 10, 10}, 0, 100, R"("Mass": 2, "Group": "ice")"),
       R"(, "Contacts": [{"Groups": ["default", "ice"], "StaticFriction": 0.05, "KineticFriction": 0.05}])");
  const float push[3] = {10, 0, 0};
  for (const char* log : {"Wood", "Slick"}) NewtonBodySetVelocity(Moving(log), push);
  Frames(FramesOf(3));
  const float wood = Position(Moving("Wood")).x, slick = Position(Moving("Slick")).x;
  // 10 units/s against 0.9 g stops within 5.7; against 0.05 g it slides on for the 3 s.
  EXPECT_LT(wood, 8);
  EXPECT_GT(slick, 25);
  EXPECT_LT(std::abs(Position(Moving("Slick")).z - 100), 0.5f);
}

// The tyres on a slab of group "ice" with a pair of little friction spin without getting the
// robot to its rolling speed; on the default ground they do.
TEST_F(WorldBodies, APairWithTyreSetsTheRobotsGrip) {
  const auto speedAfterTwoSeconds = [&](const std::string& ground, const std::string& contacts) {
    Load("", contacts, ground);
    Frames(FramesOf(2), "S");
    return glm::length(Velocity(Chassis()));
  };
  const float grip = speedAfterTwoSeconds(Ground(), "");
  const float ice = speedAfterTwoSeconds(
      Ground("ice"), R"(, "Contacts": [{"Groups": ["tyre", "ice"], "StaticFriction": 0.1, "KineticFriction": 0.1}])");
  EXPECT_GT(grip, 0.9f * kRollingSpeed);
  EXPECT_LT(ice, 0.5f * kRollingSpeed);
}

// Held S toward a wall: the robot stops at its face, upright, however long the key is held.
TEST_F(WorldBodies, ARobotDrivenIntoAStaticWallNeverPassesIt) {
  constexpr float kFace = -55;
  Load(Box("Wall", {10, 30, 100}, kFace - 5, 0, R"("Static": true)"));
  std::vector<NewtonBody*> parts = {Chassis()};
  for (const auto& wheel : World().Robot()->Wheels()) parts.push_back(wheel.Body);
  float nearest = 0, tilt = 0;
  Frames(FramesOf(10), "S", [&](int) {
    for (NewtonBody* part : parts) nearest = std::min(nearest, MostX(part, true));
    tilt = std::max(tilt, float(TiltDegrees(Chassis())));
  });
  EXPECT_GT(nearest, kFace - 0.1f);
  EXPECT_LT(MostX(Chassis(), true), kFace + 1) << "it drove up to the wall";
  EXPECT_LT(tilt, 10);
}

// A crate straight ahead is pushed along the drive, ahead of the robot all the way.
TEST_F(WorldBodies, ARobotPushesACrateAheadOfItAlongItsDrive) {
  Load(Box("Crate1", {10, 10, 10}, -40, 0, R"("Mass": 2)"));
  NewtonBody* crate = Moving("Crate1");
  float behind = -INFINITY;  // the most the crate's back face fell behind the chassis's front
  Frames(FramesOf(4), "S", [&](int) { behind = std::max(behind, MostX(crate, false) - MostX(Chassis(), true)); });
  EXPECT_LT(behind, 0.5f);
  const glm::vec3 end = Position(crate);
  EXPECT_LT(end.x, -40 - 40) << "pushed about 4 s x 25 less the way to it";
  EXPECT_LT(std::abs(end.z), 0.2f * (-40 - end.x));
  EXPECT_LT(end.x, Position(Chassis()).x);
}

TEST_F(WorldBodies, TwoRobotsEachDriveByTheirCommandsAndHaveTheirOwnColumns) {
  TTestWorld& world = Load(Box("Crate1", {10, 10, 10}, 60, 60, R"("Mass": 2, "Log": "crate1")"),
                           R"(, "Robots": [{"Name": "robot"}, {"Name": "r2", "Position": [0, 0, -80]}])");
  const TStateTable table(world);
  EXPECT_EQ(table.CsvHeader(),
            "time,chassis_x,chassis_y,chassis_z,chassis_yaw,chassis_tilt,wheel0_x,wheel0_y,wheel0_z,wheel1_x,wheel1_y,"
            "wheel1_z,r2_chassis_x,r2_chassis_y,r2_chassis_z,r2_chassis_yaw,r2_chassis_tilt,r2_wheel0_x,r2_wheel0_y,"
            "r2_wheel0_z,r2_wheel1_x,r2_wheel1_y,r2_wheel1_z,crate1_x,crate1_y,crate1_z");
  world.SetCommands(1, {-1, -1});
  for (int f = 0; f < FramesOf(2); ++f) world.Progress(kFrame, TMotorSpeeds{1, 1});
  EXPECT_LT(Position(Chassis(0)).x, -20);
  EXPECT_GT(Position(Chassis(1)).x, 20);
  EXPECT_EQ(world.Robots()[1].leftSpeed, -1);
  const std::vector<double> values = table.Values(1);
  const glm::vec3 r2 = Position(Chassis(1));
  EXPECT_FLOAT_EQ(float(values[12]), r2.x);
  EXPECT_FLOAT_EQ(float(values[14]), r2.z);
}

// A body whose object's parent stands away from the origin (and turned) moves its object in the
// parent's frame, so that the object is drawn where the body is.
TEST_F(WorldBodies, ABodyUnderAParentAwayFromTheOriginMovesItsObjectWhereTheBodyIs) {
  TTestWorld& world = Load(R"({"Name": "Holder", "Class": "TGLDummyCube", "Position": [100, 0, 0], "TurnAngle": 30,
                                "Children": [{"Name": "Crate1", "Class": "TGLCube", "CubeWidth": 10, "CubeHeight": 10,
                                              "CubeDepth": 10, "Position": [0, 8, 0], "Body": {"Mass": 2}}]})");
  NewtonBody* crate = Moving("Crate1");
  EXPECT_LT(glm::length(Position(crate) - glm::vec3(100, 8, 0)), 1e-4f);
  const float push[3] = {0, 0, 10};
  NewtonBodySetVelocity(crate, push);
  Frames(FramesOf(3));
  const glm::mat4 pose = Pose(crate);
  EXPECT_GT(pose[3].z, 3) << "it slid";
  EXPECT_NEAR(pose[3].y, 5, 0.05) << "it fell onto the ground";
  const glm::mat4 drawn = Object("Crate1").AbsoluteMatrix();
  for (int c = 0; c < 4; ++c) EXPECT_LT(glm::length(drawn[c] - pose[c]), 1e-4f) << c;
  world.ResetWorld();
  Frames(1);
  EXPECT_LT(glm::length(glm::vec3(Object("Crate1").AbsoluteMatrix()[3]) - glm::vec3(100, 8, 0)), 0.5f);
}

}  // namespace
