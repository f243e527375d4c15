// The robot's sensors in worlds with walls: what range finders and lidars read and where they look,
// their noise (its statistics, bias and resolution, and that a run reads the same again), bumpers
// against walls and the ground, the encoders and the IMU.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "WorldFixture.h"
#include "physics/Newton.h"
#include "world/CameraSampler.h"
#include "world/RobotDescription.h"
#include "world/RobotSensors.h"
#include "world/WorldModel.h"

using namespace vxtest;

namespace {

constexpr double kPi = std::numbers::pi;

// A static box of the given full size, its centre at centre, turned by turn degrees about +Y.
std::string Box(const std::string& name, const glm::vec3& size, const glm::vec3& centre, float turn = 0) {
  auto number = [](float v) { return std::to_string(v); };
  return R"({"Name": ")" + name + R"(", "Class": "TGLCube", "CubeWidth": )" + number(size.x) + R"(, "CubeHeight": )" +
         number(size.y) + R"(, "CubeDepth": )" + number(size.z) + R"(, "Position": [)" + number(centre.x) + ", " +
         number(centre.y) + ", " + number(centre.z) + R"(], "TurnAngle": )" + number(turn) +
         R"(, "Body": {"Static": true}})";
}

// The ground (its top at y = 0) and the given boxes, with the stock robot placed at start, and
// sensors that follow its steps: step 0 is sampled when they are made, each step after it by Run.
class TSensorWorld {
 public:
  explicit TSensorWorld(const std::vector<std::string>& boxes = {}, const glm::mat4& start = glm::mat4(1.0f)) {
    std::string objects = Box("Ground", {500, 10, 500}, {0, -5, 0});
    for (const std::string& box : boxes) objects += ", " + box;
    FModel = ReadWorldModel(R"({"Scene": {"Objects": [)" + objects + "]}}", "sensors.json", "");
    FWorld.CreateWorldBodies(FModel);
    FWorld.CreateRobot(FModel.scene->Scene(), StockRobotDescription(FHull.Path()), "robot", start);
  }

  TRobotSensors& AddSensors(const std::vector<TSensorDescription>& sensors, std::uint64_t seed = 0) {
    FSensors.push_back(std::make_unique<TRobotSensors>(FWorld.World(), *FWorld.Robot(), "robot", sensors, seed));
    FSensors.back()->AfterStep(FStep);
    return *FSensors.back();
  }
  // seconds of simulated time holding the wheel commands; after calls each(step) after every step.
  template <class Each>
  void Run(double seconds, const TMotorSpeeds& commands, Each each) {
    FWorld.Advance(seconds, commands, 0, [&] {
      ++FStep;
      for (auto& sensors : FSensors) sensors->AfterStep(FStep);
      each(FStep);
    });
  }
  void Run(double seconds, const TMotorSpeeds& commands = {0, 0}) {
    Run(seconds, commands, [](std::int64_t) {});
  }

  TTestWorld& World() { return FWorld; }
  NewtonBody* Chassis() { return FWorld.Robot()->ChassisBody(); }
  std::int64_t Step() const { return FStep; }

 private:
  THullFile FHull;
  TWorldModel FModel;
  TTestWorld FWorld;
  std::vector<std::unique_ptr<TRobotSensors>> FSensors;
  std::int64_t FStep = 0;
};

glm::mat4 Turned(float degrees) { return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0, 1, 0)); }

// The stock hull spans x -16 to 8 (its front at -16), y 3 to 11 and z -10 to 10 of the robot frame;
// the wheels' centres are at (3, 5, +-12.5), radius 5.
TSensorDescription RangeAhead(const std::string& name, const TSensorNoise& noise = {}) {
  TSensorDescription d;
  d.name = name;
  d.type = TSensorType::kRange;
  d.position = {-16, 7, 0};
  d.noise = noise;
  return d;
}

// A wall 34 ahead of the range finder of a robot at the origin turned by turn degrees.
std::string WallAhead(float turn) {
  const glm::vec3 centre = glm::vec3(Turned(turn) * glm::vec4(-55, 10, 0, 1));
  return Box("Wall", {10, 20, 100}, centre, turn);
}

TEST(RangeSensors, ReadTheDistanceToAWallAheadNothingBeyondMaxRangeAndTooCloseBelowMinRange) {
  struct TCase {
    const char* what;
    float turn;
    bool wall;
    double minRange, maxRange, expected;
  };
  for (const TCase& c :
       {TCase{"wall ahead", 0, true, 0, 100, 34}, TCase{"turned robot", 90, true, 0, 100, 34},
        TCase{"turned off the axes", 30, true, 0, 100, 34}, TCase{"no wall", 0, false, 0, 100, kNoReturn},
        TCase{"wall beyond max range", 0, true, 0, 30, kNoReturn},
        TCase{"wall nearer than min range", 0, true, 40, 100, kTooClose}}) {
    SCOPED_TRACE(c.what);
    TSensorWorld world(c.wall ? std::vector<std::string>{WallAhead(c.turn)} : std::vector<std::string>{},
                       Turned(c.turn));
    TSensorDescription range = RangeAhead("front");
    range.minRange = c.minRange;
    range.maxRange = c.maxRange;
    TSensorDescription lidar = range;  // three beams: left, ahead, right
    lidar.name = "scan";
    lidar.type = TSensorType::kLidar;
    lidar.beams = 3;
    lidar.fieldOfView = 180;
    TRobotSensors& sensors = world.AddSensors({range, lidar});
    world.Run(1.0);
    const TSensorReading& r = sensors.Reading(0);
    const TSensorReading& l = sensors.Reading(1);
    EXPECT_EQ(r.index, 100);
    EXPECT_NEAR(r.time, 1.0, 1e-12);
    ASSERT_EQ(r.values.size(), 1u);
    ASSERT_EQ(l.values.size(), 3u);
    if (std::isinf(c.expected)) {
      EXPECT_EQ(r.values[0], c.expected);
      EXPECT_EQ(l.values[1], c.expected);
    } else {
      // The robot leans forward by 2.5e-4 rad on its casters: the beam starts 0.0018 nearer the
      // wall than where it was mounted, and meets it that much nearer.
      const glm::mat4 chassis = Pose(world.Chassis());
      const glm::vec3 from(chassis * glm::vec4(-16, 7, 0, 1)), ahead(chassis * glm::vec4(-1, 0, 0, 0));
      const glm::vec3 wallNormal(Turned(c.turn) * glm::vec4(1, 0, 0, 0));
      const double truth = glm::dot(glm::vec3(Turned(c.turn) * glm::vec4(-50, 0, 0, 1)) - from, wallNormal) /
                           glm::dot(ahead, wallNormal);
      EXPECT_NEAR(truth, c.expected, 0.005);
      EXPECT_NEAR(r.values[0], truth, 1e-4);
      EXPECT_NEAR(l.values[1], truth, 1e-4);
    }
    EXPECT_EQ(l.values[0], kNoReturn);
    EXPECT_EQ(l.values[2], kNoReturn);
    // Where the beams ran: from the sensor's place, ahead, and the last beam a quarter turn to the
    // right-handed side about +Y.
    const glm::mat4 turn = Turned(c.turn);
    EXPECT_LT(glm::length(r.origin - glm::vec3(turn * glm::vec4(-16, 7, 0, 1))), 0.01f);
    EXPECT_LT(glm::length(r.directions.at(0) - glm::vec3(turn * glm::vec4(-1, 0, 0, 0))), 1e-3f);
    ASSERT_EQ(l.directions.size(), 3u);
    EXPECT_LT(glm::length(l.directions[2] - glm::vec3(turn * glm::vec4(0, 0, 1, 0))), 1e-3f);
    EXPECT_LT(glm::length(l.directions[0] - glm::vec3(turn * glm::vec4(0, 0, -1, 0))), 1e-3f);
  }
}

// Readings of the range finder facing the wall 34 ahead, one per step for the given number of steps.
std::vector<double> RangeReadings(const TSensorNoise& noise, int steps, std::uint64_t seed = 0, double maxRange = 100) {
  TSensorWorld world({WallAhead(0)});
  TSensorDescription range = RangeAhead("front", noise);
  range.maxRange = maxRange;
  TRobotSensors& sensors = world.AddSensors({range}, seed);
  std::vector<double> values;
  world.Run(steps * kSensorStep, {0, 0}, [&](std::int64_t) { values.push_back(sensors.Reading(0).values[0]); });
  return values;
}

struct TStats {
  double mean = 0, stdDev = 0;
};
TStats Stats(const std::vector<double>& values) {
  TStats s;
  for (double v : values) s.mean += v;
  s.mean /= double(values.size());
  for (double v : values) s.stdDev += (v - s.mean) * (v - s.mean);
  s.stdDev = std::sqrt(s.stdDev / double(values.size() - 1));
  return s;
}

TEST(SensorNoise, WhiteNoiseHasItsStandardDeviationAboutTheTruth) {
  const double s = 0.5;
  const std::vector<double> values = RangeReadings({s, 0, 0}, 10000);
  ASSERT_EQ(values.size(), 10000u);
  const TStats stats = Stats(values);
  EXPECT_NEAR(stats.stdDev, s, 0.03 * s);
  EXPECT_NEAR(stats.mean, 34, 3 * s / 100);
}

TEST(SensorNoise, ABiasShiftsEveryReadingOfARunAlikeAndDiffersBetweenSeeds) {
  const double b = 2;
  std::vector<double> biases;
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    TSensorWorld world({WallAhead(0)});
    TRobotSensors& sensors = world.AddSensors({RangeAhead("front", {0, b, 0}), RangeAhead("truth")}, seed);
    const double bias = sensors.Reading(0).values[0] - sensors.Reading(1).values[0];
    if (seed < 3)  // the same for the whole run
      world.Run(0.5, {0, 0}, [&](std::int64_t) {
        ASSERT_NEAR(sensors.Reading(0).values[0] - sensors.Reading(1).values[0], bias, 1e-9);
      });
    biases.push_back(bias);
  }
  EXPECT_GT(std::fabs(biases[0] - biases[1]), 1e-3);
  const TStats stats = Stats(biases);
  EXPECT_NEAR(stats.stdDev, b, 0.15 * b);
  EXPECT_NEAR(stats.mean, 0, 3 * b / 20);
}

TEST(SensorNoise, ResolutionRoundsToItsMultiplesAndRangesStayWithinMaxRange) {
  const std::vector<double> quantised = RangeReadings({0.5, 0, 0.25}, 2000);
  for (double v : quantised) ASSERT_NEAR(std::remainder(v, 0.25), 0, 1e-9) << v;
  EXPECT_NEAR(Stats(quantised).mean, 34, 0.05);
  EXPECT_EQ(RangeReadings({0, 0, 0.25}, 1)[0], 34);  // 33.9999... rounds to the wall
  // Noise about a wall just inside maxRange: readings beyond it are held at it.
  const std::vector<double> clamped = RangeReadings({1, 0, 0}, 2000, 0, 34.5);
  int atMax = 0;
  for (double v : clamped) {
    ASSERT_LE(v, 34.5);
    atMax += v == 34.5;
  }
  EXPECT_GT(atMax, 300);  // about 31% of a normal lies beyond half a standard deviation
}

TEST(SensorNoise, ARunReadsTheSameAgainAnotherSeedDiffersAndOtherSensorsChangeNothing) {
  const TSensorNoise noise{0.5, 1, 0};
  auto run = [&](std::uint64_t seed, bool others) {
    TSensorWorld world({WallAhead(0)});
    std::vector<TSensorDescription> sensors;
    if (others) {
      TSensorDescription lidar = RangeAhead("scan", noise);
      lidar.type = TSensorType::kLidar;
      lidar.beams = 36;
      lidar.fieldOfView = 360;
      lidar.period = 0.1;
      sensors.push_back(lidar);
      sensors.push_back(RangeAhead("front2", noise));
    }
    sensors.push_back(RangeAhead("front", noise));
    TRobotSensors& s = world.AddSensors(sensors, seed);
    const size_t index = size_t(s.SensorIndex("front"));
    std::vector<double> values;
    world.Run(1.0, {0, 0}, [&](std::int64_t) { values.push_back(s.Reading(index).values[0]); });
    return values;
  };
  const std::vector<double> first = run(7, false);
  EXPECT_EQ(run(7, false), first);
  EXPECT_EQ(run(7, true), first);
  const std::vector<double> other = run(8, false);
  ASSERT_EQ(other.size(), first.size());
  int same = 0;
  for (size_t i = 0; i < first.size(); ++i) same += other[i] == first[i];
  EXPECT_EQ(same, 0);
}

// A lidar inside the hull's outline, at the wheels' height, on the open ground: its beams leave the
// robot's own bodies out, unless it is to see them.
TEST(LidarSensors, LeaveTheRobotsOwnBodiesOutUnlessTheyAreToSeeThem) {
  TSensorWorld world;
  TSensorDescription lidar;
  lidar.name = "scan";
  lidar.type = TSensorType::kLidar;
  lidar.position = {3, 7, 0};
  lidar.beams = 360;
  lidar.fieldOfView = 360;
  TSensorDescription seeing = lidar;
  seeing.name = "scan2";
  seeing.seesOwnRobot = true;
  TRobotSensors& sensors = world.AddSensors({lidar, seeing});
  world.Run(0.5);
  for (double v : sensors.Reading(0).values) ASSERT_EQ(v, kNoReturn);
  // The wheels, 11.5 to 13.5 to each side: beams a quarter turn to the left and right meet their
  // inner faces, and the others that meet them the rounded rims.
  int wheelHits = 0;
  const std::vector<double>& seen = sensors.Reading(1).values;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i] == kNoReturn) continue;
    ++wheelHits;
    const double aside = std::fabs(std::sin(-kPi + double(i) * kPi / 180)) * seen[i];
    EXPECT_GE(aside, 11.49) << "beam " << i;
    EXPECT_LE(aside, 13.5) << "beam " << i;
  }
  EXPECT_GT(wheelHits, 10);
  EXPECT_NEAR(seen[90], 11.5, 0.01);
  EXPECT_NEAR(seen[270], 11.5, 0.01);
}

// A bumper over the hull's front face.
TSensorDescription FrontBumper() {
  TSensorDescription d;
  d.name = "bumper";
  d.type = TSensorType::kBumper;
  d.position = {-16, 7, 0};
  d.size = {1, 8, 20};
  return d;
}

// Driven ahead into a wall 24 in front of the hull: the bumper reads 0 until the step the wall
// stops the robot (it bounces off at first), and 1 once it pushes against the wall.
TEST(BumperSensors, ReadOneFromTheStepTheHullMeetsAWall) {
  TSensorWorld world({Box("Wall", {10, 20, 100}, {-45, 10, 0})});
  TRobotSensors& sensors = world.AddSensors({FrontBumper()});
  EXPECT_EQ(sensors.Reading(0).values[0], 0);
  std::int64_t impact = -1, pressed = -1;
  float lastSpeed = 0;
  world.Run(4.0, {1, 1}, [&](std::int64_t step) {
    const float speed = Velocity(world.Chassis()).x;
    if (impact < 0 && speed - lastSpeed > 5) impact = step;  // no motor slows the robot so fast
    lastSpeed = speed;
    const double value = sensors.Reading(0).values[0];
    if (pressed < 0 && value == 1) pressed = step;
    if (impact < 0) {
      ASSERT_EQ(value, 0) << "step " << step;
    }
  });
  ASSERT_GT(impact, 0);
  EXPECT_EQ(pressed, impact);
  world.Run(0.5, {1, 1}, [&](std::int64_t step) { ASSERT_EQ(sensors.Reading(0).values[0], 1) << step; });
}

TEST(BumperSensors, ReadZeroPassingAWallAndStandingOnSomething) {
  TSensorDescription hull = FrontBumper();  // the whole hull, its bottom face too
  hull.position = {-4, 7, 0};
  hull.size = {24, 8, 20};
  {
    SCOPED_TRACE("driven past a wall beside the wheels");
    TSensorWorld world({Box("Wall", {200, 20, 4}, {-60, 10, 17})});
    TRobotSensors& sensors = world.AddSensors({hull});
    world.Run(3.0, {1, 1}, [&](std::int64_t step) { ASSERT_EQ(sensors.Reading(0).values[0], 0) << step; });
    EXPECT_LT(Position(world.Chassis()).x, -50);  // it did drive past
  }
  {
    SCOPED_TRACE("the hull resting on a block, its wheels off the ground");
    TSensorWorld world({Box("Block", {8, 3.5f, 16}, {-2, 1.75f, 0})},
                       glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.6f, 0)));
    TRobotSensors& sensors = world.AddSensors({hull});
    world.Run(2.0);
    EXPECT_GT(NewtonBodyForEachContactDo(world.Chassis(), nullptr, nullptr), 0);
    EXPECT_EQ(sensors.Reading(0).values[0], 0);
  }
}

TSensorDescription Encoders() {
  TSensorDescription d;
  d.name = "encoders";
  d.type = TSensorType::kEncoders;
  return d;
}

TEST(EncoderSensors, CountTheWheelsTurnsAndABrakedWheelStaysPut) {
  {
    SCOPED_TRACE("pivot on the right wheel");
    TSensorWorld world;
    TRobotSensors& sensors = world.AddSensors({Encoders()});
    const double right = sensors.Reading(0).values[1];
    world.Run(2.0, {1, 0},
              [&](std::int64_t step) { ASSERT_LE(std::fabs(sensors.Reading(0).values[1] - right), 1) << step; });
    EXPECT_GT(sensors.Reading(0).values[0], 1024);  // the left wheel went on turning forward
  }
  {
    SCOPED_TRACE("straight ahead at full speed");
    TSensorWorld world;
    TRobotSensors& sensors = world.AddSensors({Encoders()});
    world.Run(2.0, {1, 1});
    const glm::vec3 from = Position(world.Chassis());
    const std::vector<double> start = sensors.Reading(0).values;
    world.Run(2.0, {1, 1});
    const double expected = glm::length(Position(world.Chassis()) - from) / (2 * kPi * 5) * 1024;
    for (size_t w = 0; w < 2; ++w) {
      const double ticks = sensors.Reading(0).values[w] - start[w];
      EXPECT_NEAR(ticks, expected, 0.03 * expected) << "wheel " << w;
      EXPECT_EQ(ticks, std::round(ticks));
    }
  }
}

TSensorDescription Imu(const glm::vec3& position = {0, 0, 0}) {
  TSensorDescription d;
  d.name = "imu";
  d.type = TSensorType::kImu;
  d.position = position;
  return d;
}

TEST(ImuSensors, AtRestReadTheGroundsPushUpNoTurnAndTheHeading) {
  TSensorWorld world({}, Turned(30));
  TRobotSensors& sensors = world.AddSensors({Imu({-10, 5, 3})});
  const std::vector<double>& v = sensors.Reading(0).values;
  ASSERT_EQ(v.size(), 7u);
  EXPECT_NEAR(v[4], 9.81, 1e-6);  // step 0: no motion before it, gravity only
  world.Run(2.0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[size_t(i)], 0, 1e-3) << "gyro " << i;
  EXPECT_NEAR(v[3], 0, 1e-2);
  EXPECT_NEAR(v[4], 9.81, 1e-2);
  EXPECT_NEAR(v[5], 0, 1e-2);
  EXPECT_NEAR(v[6], YawDegrees(world.Chassis()) * kPi / 180, 1e-6);
  EXPECT_NEAR(v[6], kPi / 6, 1e-3);
}

TEST(ImuSensors, TurningInPlaceReadTheYawRateAndAResetIsNoJolt) {
  TSensorWorld world;
  TRobotSensors& sensors = world.AddSensors({Imu({-10, 5, 0})});
  world.Run(2.0, {1, -1});
  double yaw = YawDegrees(world.Chassis());
  double gyro = 0, turned = 0;
  const int steps = 50;
  world.Run(steps * kSensorStep, {1, -1}, [&](std::int64_t) {
    const double now = YawDegrees(world.Chassis());
    turned += std::remainder(now - yaw, 360.0) * kPi / 180;
    yaw = now;
    gyro += sensors.Reading(0).values[1];
  });
  const double rate = turned / (steps * kSensorStep);
  EXPECT_GT(std::fabs(rate), 1);
  EXPECT_NEAR(gyro / steps, rate, 0.03 * std::fabs(rate));
  // The robot turns about the middle of its axle (x = 3): the sensor, 13 behind it, is pulled
  // toward it with a centripetal acceleration of rate^2 x 13 along the robot's +X.
  const double centripetal = rate * rate * 13;
  EXPECT_NEAR(sensors.Reading(0).values[3], centripetal, 0.05 * centripetal);
  // "Reset world" turns the robot back to its start heading at once, its velocities kept.
  world.World().ResetWorld();
  sensors.AfterReset();
  world.Run(kSensorStep, {1, -1});
  const std::vector<double>& v = sensors.Reading(0).values;
  EXPECT_LT(glm::length(glm::vec3(v[3], v[4] - 9.81, v[5])), 2 * centripetal);
}

}  // namespace

// A sampler that draws every picture in one colour at a depth of 25, and keeps the shots it was given.
class TFlatCameraSampler : public TCameraSampler {
 public:
  explicit TFlatCameraSampler(std::array<std::uint8_t, 3> colour) : FColour(colour) {}
  void Capture(const TCameraShot& shot, std::vector<std::uint8_t>& rgb, std::vector<float>& depth) override {
    shots.push_back(shot);
    rgb.resize(size_t(shot.width) * size_t(shot.height) * 3);
    for (size_t b = 0; b < rgb.size(); ++b) rgb[b] = FColour[b % 3];
    depth.assign(shot.depth ? size_t(shot.width) * size_t(shot.height) : 0, 25.0f);
  }
  std::vector<TCameraShot> shots;

 private:
  std::array<std::uint8_t, 3> FColour;
};

TSensorDescription Camera(const glm::vec3& direction, const TSensorNoise& noise = {}) {
  TSensorDescription d;
  d.name = "eye";
  d.type = TSensorType::kCamera;
  d.position = {-16, 7, 0};
  d.direction = glm::normalize(direction);
  d.period = 0.1;
  d.fieldOfView = 60;
  d.width = 8;
  d.height = 6;
  d.depth = true;
  d.noise = noise;
  return d;
}

// The shot's frame is the chassis's pose times the camera's: it looks along its direction, its up
// is the robot's up made square to that, and its axes are right-handed.
TEST(CameraSensors, LookAlongTheirDirectionWithTheRobotsUpAsThePicturesUp) {
  struct TCase {
    const char* what;
    float turn;
    glm::vec3 direction;  // robot frame
    glm::vec3 look, up;   // world frame, expected
  };
  const float s = std::sqrt(0.5f);
  const std::vector<TCase> cases = {
      {"ahead", 0, {-1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
      {"ahead, the robot turned left", 90, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {"to the right wheel's side", 0, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}},
      {"ahead and down", 0, {-1, -1, 0}, {-s, -s, 0}, {-s, s, 0}},
      {"straight up: the picture's up is forward", 0, {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}},
  };
  for (const TCase& c : cases) {
    TSensorWorld world({}, Turned(c.turn));
    TFlatCameraSampler sampler({0, 0, 0});
    TRobotSensors& sensors = world.AddSensors({Camera(c.direction)});
    sensors.SetCameraSampler(&sampler);
    world.Run(0.1);
    ASSERT_EQ(sampler.shots.size(), 1u) << c.what << ": sampled at time 0.1 only (AddSensors' step 0 had none)";
    const TCameraShot& shot = sampler.shots.back();
    const glm::vec3 x(shot.pose[0]), y(shot.pose[1]), z(shot.pose[2]), place(shot.pose[3]);
    float m[16];
    NewtonBodyGetMatrix(world.Chassis(), m);
    const glm::vec3 expectedPlace = glm::vec3(glm::make_mat4(m) * glm::vec4(-16, 7, 0, 1));
    EXPECT_LT(glm::length(place - expectedPlace), 1e-3f) << c.what;
    EXPECT_LT(glm::length(-z - c.look), 0.02f) << c.what << ": it looks along -Z";
    EXPECT_LT(glm::length(y - c.up), 0.02f) << c.what;
    EXPECT_LT(glm::length(x - glm::cross(y, z)), 1e-5f) << c.what;
    EXPECT_NEAR(glm::dot(y, z), 0, 1e-5f) << c.what;
    EXPECT_EQ(shot.width, 8);
    EXPECT_EQ(shot.height, 6);
    EXPECT_TRUE(shot.depth);
    const TSensorReading& reading = sensors.Reading(0);
    EXPECT_EQ(reading.image.size(), 8u * 6 * 3);
    EXPECT_EQ(reading.depth, std::vector<float>(48, 25.0f)) << "depth takes no noise";
  }
}

TEST(CameraSensors, WithoutASamplerReadAnEmptyPicture) {
  TSensorWorld world;
  TRobotSensors& sensors = world.AddSensors({Camera({-1, 0, 0})});
  world.Run(0.2);
  EXPECT_EQ(sensors.Reading(0).index, 2);
  EXPECT_TRUE(sensors.Reading(0).image.empty());
  EXPECT_TRUE(sensors.Reading(0).depth.empty());
}

// Noise in colour units: a bias per channel, white noise per byte, clamped to a byte; the same seed
// gives the same bytes, another seed others.
TEST(CameraSensors, NoiseIsAPerChannelBiasAndPerByteWhiteNoiseClampedToAByte) {
  const auto pictures = [](std::uint64_t seed, const TSensorNoise& noise) {
    TSensorWorld world;
    TFlatCameraSampler sampler({0, 128, 255});
    TSensorDescription camera = Camera({-1, 0, 0}, noise);
    camera.width = 64;
    camera.height = 48;
    TRobotSensors& sensors = world.AddSensors({camera}, seed);
    sensors.SetCameraSampler(&sampler);
    std::vector<std::vector<std::uint8_t>> each;
    world.Run(0.3, {0, 0}, [&](std::int64_t step) {
      if (step % 10 == 0) each.push_back(sensors.Reading(0).image);
    });
    return each;
  };
  const auto white = pictures(1, {10, 0, 0});
  ASSERT_EQ(white.size(), 3u);
  EXPECT_EQ(white, pictures(1, {10, 0, 0}));
  EXPECT_NE(white, pictures(2, {10, 0, 0}));
  EXPECT_NE(white[0], white[1]) << "each sample its own noise";
  double sum[3] = {0, 0, 0}, squares = 0;
  size_t zeros = 0, fulls = 0;
  for (size_t b = 0; b < white[0].size(); ++b) {
    const std::uint8_t v = white[0][b];
    sum[b % 3] += v;
    if (b % 3 == 1) squares += (v - 128.0) * (v - 128.0);
    if (b % 3 == 0) zeros += v == 0;
    if (b % 3 == 2) fulls += v == 255;
  }
  const double count = double(white[0].size()) / 3;
  EXPECT_NEAR(sum[1] / count, 128, 1);
  EXPECT_NEAR(std::sqrt(squares / count), 10, 1);
  // Half of the black channel's noise is clamped at 0 (and half of the full one's at 255).
  EXPECT_NEAR(double(zeros) / count, 0.5, 0.05);
  EXPECT_NEAR(double(fulls) / count, 0.5, 0.05);

  const auto biased = pictures(3, {0, 20, 0});
  const auto channelMean = [](const std::vector<std::uint8_t>& image, size_t channel) {
    double total = 0;
    for (size_t b = channel; b < image.size(); b += 3) total += image[b];
    return total / double(image.size() / 3);
  };
  EXPECT_EQ(biased[0], biased[2]) << "a bias alone is the same every sample";
  const double green = channelMean(biased[0], 1);
  EXPECT_EQ(green, std::round(green)) << "one bias for every byte of a channel";
  EXPECT_NE(green, 128);
}
