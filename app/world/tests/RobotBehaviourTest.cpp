// The test robot on the bench's ground, driven frame by frame as the window drives it. Figures are
// in simulated time.
#include "WorldFixture.h"

using namespace vxtest;

namespace {

float MaxCasterSpeed(Bench& bench) {
  float fastest = 0;
  for (int i = 0; i < 3; ++i) fastest = std::max(fastest, glm::length(Velocity(bench.caster(i))));
  return fastest;
}

TEST(RobotBehaviour, BothWheelsBrakedItComesToRestLevel) {
  Bench bench;
  bench.Drive(0, 0, 2);
  float fastest = 0;
  double tilt = 0;
  bench.Drive(0, 0, 8, [&](int) {
    fastest = std::max({fastest, glm::length(Velocity(bench.chassis())), MaxCasterSpeed(bench)});
    tilt = std::max(tilt, TiltDegrees(bench.chassis()));
  });
  RecordProperty("rest_speed", std::to_string(fastest));
  EXPECT_LT(fastest, 1e-3f);
  EXPECT_LT(tilt, 1.0);
}

TEST(RobotBehaviour, EqualCommandsRollItStraightTowardMinusX) {
  Bench bench;
  const double yaw0 = YawDegrees(bench.chassis());
  bench.Drive(1, 1, 10);
  const glm::vec3 v = Velocity(bench.chassis());
  RecordProperty("steady_speed", std::to_string(-v.x));
  RecordProperty("heading_drift", std::to_string(YawDegrees(bench.chassis()) - yaw0));
  // The wheels get their speed back once a frame and lose it to the ground in between: the robot
  // nears the rolling speed R x w = 25 only slowly (an equivalent model was at 12 to 14 by now).
  EXPECT_LT(v.x, -12);
  EXPECT_GT(v.x, -16);
  EXPECT_LT(std::fabs(v.z), 0.05f);
  EXPECT_LT(std::fabs(YawDegrees(bench.chassis()) - yaw0), 0.05);
}

TEST(RobotBehaviour, OneWheelDrivenItPivotsAboutTheBrakedWheel) {
  Bench bench;
  bench.Drive(0, 0, 1);
  const glm::vec3 right0 = Position(bench.wheel(1));
  const float angle0 = NewtonHingeGetJointAngle(bench.robot().Wheels()[1].Hinge);
  double yaw = 0;
  float drift = 0;
  int frames = 0;
  while (std::fabs(yaw) < 90 && frames < 2000) {
    bench.Drive(1, 0, 5.0 / 60, [&](int) {
      drift = std::max(drift, glm::length(Position(bench.wheel(1)) - right0));
      yaw = YawDegrees(bench.chassis());
    });
    ++frames;
  }
  const float slip = float((NewtonHingeGetJointAngle(bench.robot().Wheels()[1].Hinge) - angle0) * 180 / M_PI);
  RecordProperty("pivot_wheel_drift", std::to_string(drift));
  RecordProperty("braked_wheel_slip_degrees", std::to_string(slip));
  RecordProperty("quarter_turn_seconds", std::to_string(frames * 5.0 / 60));
  EXPECT_GE(std::fabs(yaw), 90);
  EXPECT_LT(drift, 1.0f);
  EXPECT_LT(std::fabs(slip), 0.1f);
}

TEST(RobotBehaviour, OppositeCommandsTurnItInPlace) {
  Bench bench;
  bench.Drive(1, -1, 2);
  const double yaw = YawDegrees(bench.chassis());
  const glm::vec3 mid = (Position(bench.wheel(0)) + Position(bench.wheel(1))) / 2.0f;
  RecordProperty("turn_yaw_after_2s", std::to_string(yaw));
  RecordProperty("turn_centre_drift", std::to_string(glm::length(glm::vec2(mid.x - 3, mid.z))));
  EXPECT_GT(yaw, 30);  // counter-clockwise seen from above
  // The axle's midpoint is the turn centre: it stays where it was.
  EXPECT_LT(glm::length(glm::vec2(mid.x - 3, mid.z)), 1.0f);
}

}  // namespace

namespace {

float WorstJointOpening(Bench& bench) {
  float worst = 0;
  for (const auto& wheel : bench.robot().Wheels()) worst = std::max(worst, NewtonJointGetPivotError(wheel.Hinge));
  for (const auto& caster : bench.robot().Casters()) worst = std::max(worst, NewtonJointGetPivotError(caster->Joint()));
  return worst;
}

// Driven backwards (toward +X) it pushes the ball off the pillar with its nose, then its centre
// caster runs into the pillar's side. Nothing may gain energy there, and no joint may open.
TEST(RobotBehaviour, DrivenIntoThePillarItGainsNoEnergyAndNoJointOpens) {
  Bench bench;
  float approach = 0, rebound = 0, opening = 0, closest = 1e9f;
  bool touched = false;
  bench.Drive(-1, -1, 25, [&](int) {
    const float vx = Velocity(bench.chassis()).x;
    const float casterFront = Position(bench.caster(0)).x + 1;
    if (!touched) approach = std::max(approach, vx);
    touched = touched || casterFront >= 35 - 0.01f;
    if (touched) rebound = std::max(rebound, -vx);
    opening = std::max(opening, WorstJointOpening(bench));
    const glm::vec3 c = Position(bench.caster(0));
    closest = std::min(closest, glm::length(glm::vec2(c.x - 40, c.z)));
  });
  RecordProperty("pillar_approach_speed", std::to_string(approach));
  RecordProperty("pillar_rebound_speed", std::to_string(rebound));
  RecordProperty("joint_opening", std::to_string(opening));
  ASSERT_TRUE(touched);
  EXPECT_LT(rebound, approach);
  EXPECT_LT(opening, 0.05f);
  EXPECT_GT(closest, 6 - 0.5f);  // nothing passed through the pillar: caster and pillar radii 1 + 5
}

TEST(RobotBehaviour, FiveMinutesOfRandomCommandsStayFiniteLevelAndAboveGround) {
  Bench bench;
  unsigned seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const float choices[] = {-1, 0, 1};
  double worstTilt = 0;
  float lowest = 1e9f;
  bool finite = true;
  for (int change = 0; change < 600; ++change) {
    const float left = choices[next() % 3], right = choices[next() % 3];
    bench.Drive(left, right, 0.5, [&](int) {
      worstTilt = std::max(worstTilt, TiltDegrees(bench.chassis()));
      for (NewtonBody* body :
           {bench.chassis(), bench.wheel(0), bench.wheel(1), bench.caster(0), bench.caster(1), bench.caster(2)}) {
        float p0[3], p1[3];
        NewtonBodyGetAABB(body, p0, p1);
        lowest = std::min(lowest, p0[1]);
        for (float v : {p0[0], p0[1], p0[2], p1[0]}) finite = finite && std::isfinite(v);
      }
    });
  }
  RecordProperty("random_worst_tilt", std::to_string(worstTilt));
  RecordProperty("random_lowest_point", std::to_string(lowest));
  EXPECT_TRUE(finite);
  EXPECT_LT(worstTilt, 5.0);
  EXPECT_GT(lowest, -0.05f);
}

TEST(RobotBehaviour, PlacingItAtTheIdentityWhileDrivingRestoresTheBuildPosesAndKeepsVelocities) {
  Bench bench;
  std::vector<NewtonBody*> bodies{bench.chassis(), bench.wheel(0),  bench.wheel(1),
                                  bench.caster(0), bench.caster(1), bench.caster(2)};
  std::vector<glm::mat4> built;
  for (NewtonBody* b : bodies) built.push_back(Pose(b));
  bench.Drive(1, 0.5f, 3);
  const glm::vec3 velocity = Velocity(bench.chassis());
  glm::vec3 omega;
  NewtonBodyGetOmega(bench.chassis(), &omega.x);
  const float spin0 = NewtonHingeGetJointOmega(bench.robot().Wheels()[0].Hinge);
  const float spin1 = NewtonHingeGetJointOmega(bench.robot().Wheels()[1].Hinge);
  ASSERT_GT(glm::length(velocity), 1);
  const glm::mat4 identity(1.0f);
  bench.robot().SetMatrix(&identity[0][0]);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(glm::length(glm::vec3(Pose(bodies[i])[3] - built[i][3])), 1e-3f);
  }
  // The chassis keeps its velocity and turn, the wheels their spin; the joined bodies move with
  // the chassis, so their own velocities follow from its motion at the new pose.
  glm::vec3 omegaAfter;
  NewtonBodyGetOmega(bench.chassis(), &omegaAfter.x);
  EXPECT_LT(glm::length(Velocity(bench.chassis()) - velocity), 1e-4f);
  EXPECT_LT(glm::length(omegaAfter - omega), 1e-4f);
  EXPECT_NEAR(NewtonHingeGetJointOmega(bench.robot().Wheels()[0].Hinge), spin0, 1e-4f);
  EXPECT_NEAR(NewtonHingeGetJointOmega(bench.robot().Wheels()[1].Hinge), spin1, 1e-4f);
  // The chassis is level and faces +X again; the wheels' axles lie along Z (they keep their spin angle).
  EXPECT_LT(glm::length(glm::vec3(Pose(bench.chassis())[0]) - glm::vec3(1, 0, 0)), 1e-3f);
  EXPECT_LT(glm::length(glm::vec3(Pose(bench.chassis())[1]) - glm::vec3(0, 1, 0)), 1e-3f);
  for (int w = 0; w < 2; ++w) EXPECT_LT(glm::length(glm::vec3(Pose(bench.wheel(w))[1]) - glm::vec3(0, 0, 1)), 1e-3f);
}

}  // namespace
