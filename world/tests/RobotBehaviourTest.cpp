// The test robot on the bench's ground, driven frame by frame as the window drives it. Figures are
// in simulated time; the ground ends 250 from the origin, and a figure counts while the robot is on it.
#include "WorldFixture.h"

using namespace vxtest;

namespace {

constexpr float kRollingSpeed = 25;             // R x w: 5 x 5
constexpr double kTurnInPlaceRate = 114.59156;  // 2 R w / D, in degrees/s

// The bench driven at a frame rate of its own: frames of `frame` seconds of real time, each the
// wheel commands, then five times that much simulated time.
struct TDrive : TWorldBench {
  double frame = 1.0 / 60;

  template <class Check>
  void Run(float left, float right, double simulated, Check check) {
    const long frames = std::lround(simulated / (kTimeScale * frame));
    for (long f = 0; f < frames; ++f) {
      Robot().SetMotorSpeeds(MakeMotorSpeeds(left, right));
      for (float step : PhysicsSteps(frame)) NewtonUpdate(world.World(), step);
      check();
    }
  }
  void Run(float left, float right, double simulated) {
    Run(left, right, simulated, [] {});
  }
  double FrameTime() const { return kTimeScale * frame; }

  float FastestOfChassisAndCasters() {
    float fastest = glm::length(Velocity(Chassis()));
    for (int i = 0; i < 3; ++i) fastest = std::max(fastest, glm::length(Velocity(Caster(i))));
    return fastest;
  }
  glm::vec2 AxleMiddle() {
    const glm::vec3 m = (Position(Wheel(0)) + Position(Wheel(1))) / 2.0f;
    return {m.x, m.z};
  }
  bool OnTheGround() {
    const glm::vec3 p = Position(Chassis());
    return std::fabs(p.x) < 240 && std::fabs(p.z) < 240;
  }
};

double AngleBetween(double a, double b) { return std::remainder(a - b, 360.0); }

// Follows the chassis' heading frame by frame, unwrapped, in degrees.
struct THeading {
  explicit THeading(TDrive& d) : drive(d), last(YawDegrees(d.Chassis())) {}
  double Update() {
    const double now = YawDegrees(drive.Chassis());
    turned += AngleBetween(now, last);
    last = now;
    return turned;
  }
  TDrive& drive;
  double last;
  double turned = 0;
};

TEST(RobotBehaviour, BothWheelsBrakedItComesToRestLevel) {
  TDrive d;
  d.Run(0, 0, 2);
  float fastest = 0;
  double tilt = 0;
  d.Run(0, 0, 8, [&] {
    fastest = std::max(fastest, d.FastestOfChassisAndCasters());
    tilt = std::max(tilt, TiltDegrees(d.Chassis()));
  });
  RecordProperty("rest_speed", std::to_string(fastest));
  EXPECT_LT(fastest, 1e-3f);
  EXPECT_LT(tilt, 1.0);
}

// S from rest, then Z: each way the robot reaches R x w and then keeps its heading.
TEST(RobotBehaviour, EqualCommandsDriveItStraightAtTheRollingSpeedBothWays) {
  TDrive d;
  d.Run(1, 1, 2);
  EXPECT_LT(Velocity(d.Chassis()).x, -0.95f * kRollingSpeed);
  THeading forward(d);
  d.Run(1, 1, 2, [&] { forward.Update(); });
  EXPECT_NEAR(Velocity(d.Chassis()).x, -kRollingSpeed, 0.05f);
  EXPECT_LT(std::fabs(forward.turned), 0.1);

  d.Run(-1, -1, 5);  // the reversal: the tyres slip while the motors turn the wheels round
  EXPECT_GT(glm::length(Velocity(d.Chassis())), 0.95f * kRollingSpeed);
  THeading backward(d);
  const glm::vec3 from = Position(d.Chassis());
  d.Run(-1, -1, 2, [&] { backward.Update(); });
  RecordProperty("heading_change_forward", std::to_string(forward.turned));
  RecordProperty("heading_change_backward", std::to_string(backward.turned));
  EXPECT_NEAR(glm::length(Position(d.Chassis()) - from), 2 * kRollingSpeed, 0.05f * 2 * kRollingSpeed);
  EXPECT_LT(std::fabs(backward.turned), 0.1);
}

// Both wheels stand exactly on the ground in the build pose and must grip from the very first step:
// when only one of them had a contact then, S turned the robot by half a degree.
TEST(RobotBehaviour, SetOffFromTheBuildPoseItKeepsItsHeading) {
  TDrive d;
  THeading heading(d);
  d.Run(1, 1, 0.8, [&] { heading.Update(); });
  RecordProperty("heading_change", std::to_string(heading.turned));
  EXPECT_LT(std::fabs(heading.turned), 0.05);
}

// A free-wheeled cart pushed once a frame turned round by itself when backing up; with motors that
// act in every step the turn dies out, after a pivot and after a turn in place. Backing up with
// the centre of mass ahead of the axle feeds a turn; the tyre of the wheel that must slide to
// stop it has to grip against its slide (it went on turning at 100 degrees/s for 50 s when the
// engine's friction rows lay along the world's axes). From the turn in place, at 115 degrees/s,
// the tyres take about 5.5 s to stop it: at first they brake the turn only a little faster than
// backing up feeds it.
struct TTurnThenBack {
  const char* keys;
  float left, right;
  double settle;  // seconds of backing up after which it runs straight
};
class AfterATurnBackingUp : public ::testing::TestWithParam<TTurnThenBack> {};

TEST_P(AfterATurnBackingUp, StopsTurning) {
  TDrive d;
  d.Run(GetParam().left, GetParam().right, 2);
  d.Run(-1, -1, GetParam().settle);
  THeading heading(d);
  double fastestTurn = 0;
  d.Run(-1, -1, 4, [&] {
    const double before = heading.turned;
    fastestTurn = std::max(fastestTurn, std::fabs(heading.Update() - before) / d.FrameTime());
  });
  RecordProperty("yaw_rate_over_4_s_after_settling", std::to_string(fastestTurn));
  ASSERT_TRUE(d.OnTheGround());
  EXPECT_LT(fastestTurn, 0.5);
}

INSTANTIATE_TEST_SUITE_P(RobotBehaviour, AfterATurnBackingUp,
                         ::testing::Values(TTurnThenBack{"Q", 1, 0, 5}, TTurnThenBack{"QE", 1, -1, 7}),
                         [](const auto& info) { return info.param.keys; });

TEST(RobotBehaviour, OppositeCommandsTurnItInPlaceAtTwoRwOverD) {
  TDrive d;
  d.Run(1, -1, 2);  // the tyres slip while the chassis speeds up its turn
  THeading heading(d);
  const glm::vec2 middle = d.AxleMiddle();
  float wander = 0;
  double seconds = 0;
  while (heading.turned < 360 && seconds < 10) {
    d.Run(1, -1, d.FrameTime(), [&] {
      heading.Update();
      wander = std::max(wander, glm::length(d.AxleMiddle() - middle));
    });
    seconds += d.FrameTime();
  }
  RecordProperty("turn_in_place_rate", std::to_string(heading.turned / seconds));
  RecordProperty("turn_centre_wander", std::to_string(wander));
  EXPECT_NEAR(heading.turned / seconds, kTurnInPlaceRate, 0.03 * kTurnInPlaceRate);  // counter-clockwise from above
  EXPECT_LT(wander, 1.0f);
}

TEST(RobotBehaviour, OneWheelDrivenItPivotsAboutTheBrakedWheel) {
  TDrive d;
  d.Run(0, 0, 1);
  const glm::vec3 right = Position(d.Wheel(1));
  const float angle = NewtonHingeGetJointAngle(d.Robot().Wheels()[1].Hinge);
  THeading heading(d);
  float drift = 0;
  for (int frame = 0; std::fabs(heading.turned) < 90 && frame < 2000; ++frame) {
    d.Run(1, 0, d.FrameTime(), [&] {
      heading.Update();
      drift = std::max(drift, glm::length(Position(d.Wheel(1)) - right));
    });
  }
  const double slip = (NewtonHingeGetJointAngle(d.Robot().Wheels()[1].Hinge) - angle) * 180 / M_PI;
  RecordProperty("pivot_wheel_drift", std::to_string(drift));
  RecordProperty("braked_wheel_slip_degrees", std::to_string(slip));
  EXPECT_GE(heading.turned, 90);
  EXPECT_LT(drift, 1.5f);
  EXPECT_LT(std::fabs(slip), 0.5);
}

// After any turn, both wheels braked: the robot comes to rest and stays put. Turned off the world's
// axes it used to slide on its braked wheels for ever.
struct TTurnThenBrake {
  std::string keys;
  float left, right;
};
void PrintTo(const TTurnThenBrake& c, std::ostream* os) { *os << c.keys; }

class BrakedAfterATurn : public ::testing::TestWithParam<TTurnThenBrake> {};

TEST_P(BrakedAfterATurn, ItStopsAndStaysPut) {
  TDrive d;
  d.Run(GetParam().left, GetParam().right, 2);
  d.Run(0, 0, 5);
  EXPECT_LT(d.FastestOfChassisAndCasters(), 1e-3f);
  const glm::vec3 from = Position(d.Chassis());
  THeading heading(d);
  float moved = 0;
  double turned = 0;
  d.Run(0, 0, 60, [&] {
    moved = std::max(moved, glm::length(Position(d.Chassis()) - from));
    turned = std::max(turned, std::fabs(heading.Update()));
  });
  RecordProperty("moved_in_60_s", std::to_string(moved));
  RecordProperty("turned_in_60_s", std::to_string(turned));
  EXPECT_LT(moved, 0.01f);
  EXPECT_LT(turned, 0.05);
}

INSTANTIATE_TEST_SUITE_P(RobotBehaviour, BrakedAfterATurn,
                         ::testing::Values(TTurnThenBrake{"QE", 1, -1}, TTurnThenBrake{"Q", 1, 0},
                                           TTurnThenBrake{"D", 0, 1}),
                         [](const auto& info) { return info.param.keys; });

// The motors act in every engine step, so the frame rate no longer sets the push.
TEST(RobotBehaviour, TheDistanceDrivenDoesNotDependOnTheFrameRate) {
  std::vector<float> distances;
  for (double fps : {60.0, 30.0, 20.0}) {
    TDrive d;
    d.frame = 1 / fps;
    const glm::vec3 from = Position(d.Chassis());
    d.Run(1, 1, 2);
    distances.push_back(glm::length(Position(d.Chassis()) - from));
  }
  RecordProperty("distance_in_2_s", std::to_string(distances[0]));
  for (float distance : distances) EXPECT_NEAR(distance, distances[0], 0.02f * distances[0]);
  EXPECT_GT(distances[0], 0.5f * 2 * kRollingSpeed);
}

// Of translation and rotation, about the body's principal axes.
float KineticEnergy(const NewtonBody* body) {
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  glm::vec3 omega;
  NewtonBodyGetOmega(body, &omega.x);
  const glm::mat3 rotation(Pose(body));
  const glm::vec3 w = glm::transpose(rotation) * omega;  // in the body's frame
  const glm::vec3 v = Velocity(body);
  return 0.5f * mass * glm::dot(v, v) + 0.5f * (ixx * w.x * w.x + iyy * w.y * w.y + izz * w.z * w.z);
}

float WorstJointOpening(TDrive& d) {
  float worst = 0;
  for (const auto& wheel : d.Robot().Wheels()) worst = std::max(worst, NewtonJointGetPivotError(wheel.Hinge));
  for (const auto& caster : d.Robot().Casters()) worst = std::max(worst, NewtonJointGetPivotError(caster->Joint()));
  return worst;
}

// Driven backwards (toward +X) it pushes the ball off the pillar with its nose, then runs into the
// pillar's side. Nothing may gain energy there, no joint may open, and the robot must not circle.
// The impact must take the chassis' kinetic energy (an elastic bounce would give it back): in the
// second after it the chassis swings round the pillar on its wheels' push with about a twentieth
// of the energy it came with, its centre of mass drifting away at up to 3.4 (of 25).
TEST(RobotBehaviour, DrivenIntoThePillarItGainsNoEnergyAndNeitherOpensNorCircles) {
  TDrive d;
  float approach = 0, rebound = 0, opening = 0, closest = 1e9f;
  float energyBefore = 0, energyAfter = 0;
  bool touched = false;
  double sinceTouch = 0;
  THeading heading(d);
  double turned = 0;
  d.Run(-1, -1, 25, [&] {
    const float vx = Velocity(d.Chassis()).x;
    const float energy = KineticEnergy(d.Chassis());
    if (!touched) approach = std::max(approach, vx), energyBefore = std::max(energyBefore, energy);
    touched = touched || Position(d.Caster(0)).x + 1 >= 35 - 0.01f;
    if (touched) rebound = std::max(rebound, -vx);
    if (touched && sinceTouch < 1) energyAfter = std::max(energyAfter, energy);
    if (touched) sinceTouch += d.FrameTime();
    opening = std::max(opening, WorstJointOpening(d));
    const glm::vec3 c = Position(d.Caster(0));
    closest = std::min(closest, glm::length(glm::vec2(c.x - 40, c.z)));
    heading.Update();
    if (d.OnTheGround()) turned = std::max(turned, std::fabs(heading.turned));
  });
  RecordProperty("pillar_approach_speed", std::to_string(approach));
  RecordProperty("pillar_rebound_speed", std::to_string(rebound));
  RecordProperty("pillar_energy_kept", std::to_string(energyAfter / energyBefore));
  RecordProperty("pillar_heading_change", std::to_string(turned));
  ASSERT_TRUE(touched);
  EXPECT_LT(energyAfter, 0.1f * energyBefore);  // over the impact's first second
  EXPECT_LT(opening, 0.05f);
  EXPECT_GT(closest, 6 - 0.5f);  // nothing passed through the pillar: caster and pillar radii 1 + 5
  EXPECT_LT(turned, 90);
}

TEST(RobotBehaviour, FiveMinutesOfRandomCommandsWithResetsStayFiniteLevelAndAboveGround) {
  TDrive d;
  unsigned seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const float choices[] = {-1, 0, 1};
  double worstTilt = 0;
  float lowest = 1e9f;
  bool finite = true;
  for (int change = 0; change < 600; ++change) {
    if (change % 40 == 0) d.world.ResetWorld();  // every 20 s
    const float left = choices[next() % 3], right = choices[next() % 3];
    d.Run(left, right, 0.5, [&] {
      for (NewtonBody* body : {d.Chassis(), d.Wheel(0), d.Wheel(1), d.Caster(0), d.Caster(1), d.Caster(2)}) {
        float p0[3], p1[3];
        NewtonBodyGetAABB(body, p0, p1);
        for (float v : {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]}) finite = finite && std::isfinite(v);
        if (d.OnTheGround()) lowest = std::min(lowest, p0[1]);
      }
      if (d.OnTheGround()) worstTilt = std::max(worstTilt, TiltDegrees(d.Chassis()));
    });
  }
  RecordProperty("random_worst_tilt", std::to_string(worstTilt));
  RecordProperty("random_lowest_point", std::to_string(lowest));
  EXPECT_TRUE(finite);
  EXPECT_LT(worstTilt, 20.0);
  EXPECT_GT(lowest, -0.05f);
}

TEST(RobotBehaviour, PlacingItAtTheIdentityWhileDrivingRestoresTheBuildPosesAndKeepsVelocities) {
  TWorldBench bench;
  std::vector<NewtonBody*> bodies{bench.Chassis(), bench.Wheel(0),  bench.Wheel(1),
                                  bench.Caster(0), bench.Caster(1), bench.Caster(2)};
  std::vector<glm::mat4> built;
  for (NewtonBody* b : bodies) built.push_back(Pose(b));
  bench.Drive(1, 0.5f, 3);
  const glm::vec3 velocity = Velocity(bench.Chassis());
  glm::vec3 omega;
  NewtonBodyGetOmega(bench.Chassis(), &omega.x);
  const float spin0 = NewtonHingeGetJointOmega(bench.Robot().Wheels()[0].Hinge);
  const float spin1 = NewtonHingeGetJointOmega(bench.Robot().Wheels()[1].Hinge);
  ASSERT_GT(glm::length(velocity), 1);
  const glm::mat4 identity(1.0f);
  bench.Robot().SetMatrix(&identity[0][0]);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(glm::length(glm::vec3(Pose(bodies[i])[3] - built[i][3])), 1e-3f);
  }
  // The chassis keeps its velocity and turn, the wheels their spin; the joined bodies move with
  // the chassis, so their own velocities follow from its motion at the new pose.
  glm::vec3 omegaAfter;
  NewtonBodyGetOmega(bench.Chassis(), &omegaAfter.x);
  EXPECT_LT(glm::length(Velocity(bench.Chassis()) - velocity), 1e-4f);
  EXPECT_LT(glm::length(omegaAfter - omega), 1e-4f);
  EXPECT_NEAR(NewtonHingeGetJointOmega(bench.Robot().Wheels()[0].Hinge), spin0, 1e-4f);
  EXPECT_NEAR(NewtonHingeGetJointOmega(bench.Robot().Wheels()[1].Hinge), spin1, 1e-4f);
  // The chassis is level and faces +X again; the wheels' axles lie along Z (they keep their spin angle).
  EXPECT_LT(glm::length(glm::vec3(Pose(bench.Chassis())[0]) - glm::vec3(1, 0, 0)), 1e-3f);
  EXPECT_LT(glm::length(glm::vec3(Pose(bench.Chassis())[1]) - glm::vec3(0, 1, 0)), 1e-3f);
  for (int w = 0; w < 2; ++w) EXPECT_LT(glm::length(glm::vec3(Pose(bench.Wheel(w))[1]) - glm::vec3(0, 0, 1)), 1e-3f);
}

}  // namespace
