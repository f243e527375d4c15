// The sensors sampled from the engine between steps: beams through the ray casts (a lidar's scan
// in one batch into buffers kept from its first scan), the bumper from the chassis's contact points, the
// IMU from the chassis's velocities, the encoders from the wheels' hinge angles.
#include "world/RobotSensors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <glm/geometric.hpp>

#include "SensorNoise.h"
#include "base/Errors.h"
#include "physics/Newton.h"
#include "robot/BodyCallbacks.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/CameraSampler.h"

namespace {

// Contact points lie on the chassis's surface, which the bumper's box usually shares a face with.
constexpr float kBumperTolerance = 0.05f;
// A contact whose normal (from the other body toward the chassis) is within this of world up holds
// the chassis up: the robot stands or rolls on it rather than running into it.
const float kGroundCosine = float(std::cos(30 * std::numbers::pi / 180));

// Turned by angle (radians) right-handedly about +Y.
glm::vec3 TurnAboutY(const glm::vec3& d, double angle) {
  const float c = float(std::cos(angle)), s = float(std::sin(angle));
  return {c * d.x + s * d.z, d.y, -s * d.x + c * d.z};
}

}  // namespace

glm::vec3 TRobotSensors::TChassisFrame::TurnToRobot(const glm::vec3& d) const {
  return {glm::dot(d, axes[0]), glm::dot(d, axes[1]), glm::dot(d, axes[2])};
}

glm::vec3 TRobotSensors::TChassisFrame::PointVelocity(const glm::vec3& p) const {
  return velocity + glm::cross(omega, TurnToWorld(p));
}

TRobotSensors::TRobotSensors(NewtonWorld* world, const TKVXFreeFormRobot& robot, std::string robotName,
                             std::vector<TSensorDescription> sensors, std::uint64_t seed)
    : FWorld(world),
      FRobot(robot),
      FRobotName(std::move(robotName)),
      FSensors(std::move(sensors)),
      FSeed(seed),
      FReadings(FSensors.size()),
      FStates(FSensors.size()) {
  VX_ASSERT(world && robot.ChassisBody());
  FOwnBodies.push_back(robot.ChassisBody());
  for (const TRobotWheel& wheel : robot.Wheels()) FOwnBodies.push_back(wheel.Body);
  for (const auto& caster : robot.Casters()) FOwnBodies.push_back(caster->Body());
  for (size_t i = 0; i < FSensors.size(); ++i) {
    const TSensorDescription& d = FSensors[i];
    TState& state = FStates[i];
    const size_t count = d.ValueCount();
    // A camera's bias is one per colour channel; its white noise is drawn per byte.
    const size_t biases = d.type == TSensorType::kCamera ? 3 : count;
    state.noise = std::make_unique<vxsense::TSensorNoiseStream>(seed, FRobotName + "/" + d.name, d.noise, biases);
    FReadings[i].values.assign(count, 0.0);
    if (d.type == TSensorType::kRange || d.type == TSensorType::kLidar) {
      // A distance is the hit's fraction of a beam of maxRange, so the beam must be of unit length.
      // A lidar scans the plane across the robot's Y axis: its direction is taken in that plane.
      glm::vec3 direction = d.direction;
      if (d.type == TSensorType::kLidar) direction.y = 0;
      const float length = glm::length(direction);
      direction = length > 0 ? direction / length : glm::vec3(-1, 0, 0);
      for (double angle : d.BeamAngles()) state.beams.push_back(TurnAboutY(direction, angle));
      FReadings[i].directions.assign(state.beams.size(), glm::vec3(0.0f));
    }
    if (d.type == TSensorType::kLidar) {
      state.starts.assign(3 * count, 0.0f);
      state.ends.assign(3 * count, 0.0f);
      state.fractions.assign(count, 1.0f);
    }
  }
}

TRobotSensors::~TRobotSensors() = default;
TRobotSensors::TRobotSensors(TRobotSensors&&) noexcept = default;

int TRobotSensors::SensorIndex(const std::string& name) const {
  for (size_t i = 0; i < FSensors.size(); ++i)
    if (FSensors[i].name == name) return int(i);
  return -1;
}

TRobotSensors::TChassisFrame TRobotSensors::ReadChassis() const {
  const NewtonBody* chassis = FRobot.ChassisBody();
  float m[16];
  NewtonBodyGetMatrix(chassis, m);
  TChassisFrame frame;
  for (int r = 0; r < 3; ++r) frame.axes[r] = {m[4 * r], m[4 * r + 1], m[4 * r + 2]};
  frame.origin = {m[12], m[13], m[14]};
  NewtonBodyGetVelocity(chassis, &frame.velocity.x);
  NewtonBodyGetOmega(chassis, &frame.omega.x);
  return frame;
}

bool TRobotSensors::IsOwnBody(const NewtonBody* body) const {
  return std::find(FOwnBodies.begin(), FOwnBodies.end(), body) != FOwnBodies.end();
}

unsigned TRobotSensors::SkipOwnBodies(const NewtonBody* body, const NewtonCollision*, void* userData) {
  return static_cast<const TRobotSensors*>(userData)->IsOwnBody(body) ? 0 : 1;
}

void TRobotSensors::AfterStep(std::int64_t step, const std::function<void(size_t sensor)>& sampled) {
  const TChassisFrame chassis = ReadChassis();
  // A step that does not follow the last one (the first, or a clock started again) has no motion
  // before it to take a difference of.
  const double dt = FLastStep >= 0 && step > FLastStep ? double(step - FLastStep) * kSensorStep : 0;
  CastRanges(step, chassis);
  for (size_t i = 0; i < FSensors.size(); ++i) {
    const TSensorDescription& d = FSensors[i];
    std::int64_t k = 0;
    const bool due = SampleDue(step, d.period, &k);
    if (d.type == TSensorType::kImu) {
      if (due) SampleImu(i, chassis, k, dt);
      FStates[i].previousPointVelocity = chassis.PointVelocity(d.position);
    }
    if (!due) continue;
    switch (d.type) {
      case TSensorType::kRange:
        SampleRange(i, chassis, k);
        break;
      case TSensorType::kLidar:
        SampleLidar(i, chassis, k);
        break;
      case TSensorType::kBumper:
        SampleBumper(i, chassis);
        break;
      case TSensorType::kEncoders:
        SampleEncoders(i, k);
        break;
      case TSensorType::kImu:
        break;
      case TSensorType::kCamera:
        SampleCamera(i, chassis, k);
        break;
    }
    FReadings[i].index = k;
    FReadings[i].time = double(step) / kStepsPerSecond;
    if (sampled) sampled(i);
  }
  FLastStep = step;
}

void TRobotSensors::AfterReset() {
  const TChassisFrame chassis = ReadChassis();
  for (size_t i = 0; i < FSensors.size(); ++i)
    if (FSensors[i].type == TSensorType::kImu)
      FStates[i].previousPointVelocity = chassis.PointVelocity(FSensors[i].position);
}

double TRobotSensors::RangeValue(size_t i, float fraction, std::uint64_t sampleHash, size_t value) const {
  const TSensorDescription& d = FSensors[i];
  if (!(fraction < 1.0f)) return kNoReturn;
  const double distance = double(fraction) * d.maxRange;
  if (distance < d.minRange) return kTooClose;
  const vxsense::TSensorNoiseStream& noise = *FStates[i].noise;
  if (noise.IsSilent()) return distance;
  return std::clamp(noise.Apply(distance, sampleHash, value), d.minRange, d.maxRange);
}

// One batch costs less than its rays cast one by one: the bodies near them are found once.
void TRobotSensors::CastRanges(std::int64_t step, const TChassisFrame& chassis) {
  for (const bool seesOwnRobot : {false, true}) {
    FRangeBatch.clear();
    FRangeStarts.clear();
    FRangeEnds.clear();
    for (size_t i = 0; i < FSensors.size(); ++i) {
      const TSensorDescription& d = FSensors[i];
      if (d.type != TSensorType::kRange || d.seesOwnRobot != seesOwnRobot || !SampleDue(step, d.period)) continue;
      const glm::vec3 from = chassis.ToWorld(d.position);
      const glm::vec3 to = from + chassis.TurnToWorld(FStates[i].beams[0]) * float(d.maxRange);
      FRangeBatch.push_back(i);
      FRangeStarts.insert(FRangeStarts.end(), {from.x, from.y, from.z});
      FRangeEnds.insert(FRangeEnds.end(), {to.x, to.y, to.z});
    }
    if (FRangeBatch.empty()) continue;
    FRangeFractions.resize(FRangeBatch.size());
    NewtonWorldRayCastBatch(FWorld, int(FRangeBatch.size()), FRangeStarts.data(), FRangeEnds.data(),
                            seesOwnRobot ? nullptr : SkipOwnBodies, this, FRangeFractions.data(), nullptr);
    for (size_t b = 0; b < FRangeBatch.size(); ++b) FStates[FRangeBatch[b]].castFraction = FRangeFractions[b];
  }
}

void TRobotSensors::SampleRange(size_t i, const TChassisFrame& chassis, std::int64_t k) {
  const TSensorDescription& d = FSensors[i];
  TSensorReading& reading = FReadings[i];
  const glm::vec3 from = chassis.ToWorld(d.position);
  const glm::vec3 dir = chassis.TurnToWorld(FStates[i].beams[0]);
  const float fraction = FStates[i].castFraction;
  reading.values[0] = RangeValue(i, fraction, FStates[i].noise->SampleHash(k), 0);
  reading.origin = from;
  reading.directions[0] = dir;
}

void TRobotSensors::SampleLidar(size_t i, const TChassisFrame& chassis, std::int64_t k) {
  const TSensorDescription& d = FSensors[i];
  TState& state = FStates[i];
  TSensorReading& reading = FReadings[i];
  const glm::vec3 from = chassis.ToWorld(d.position);
  const float range = float(d.maxRange);
  const size_t beams = state.beams.size();
  for (size_t b = 0; b < beams; ++b) {
    const glm::vec3 dir = chassis.TurnToWorld(state.beams[b]);
    reading.directions[b] = dir;
    const glm::vec3 to = from + dir * range;
    for (int c = 0; c < 3; ++c) {
      state.starts[3 * b + size_t(c)] = from[c];
      state.ends[3 * b + size_t(c)] = to[c];
    }
  }
  NewtonWorldRayCastBatch(FWorld, int(beams), state.starts.data(), state.ends.data(),
                          d.seesOwnRobot ? nullptr : SkipOwnBodies, this, state.fractions.data(), nullptr);
  const std::uint64_t sampleHash = state.noise->SampleHash(k);
  for (size_t b = 0; b < beams; ++b) reading.values[b] = RangeValue(i, state.fractions[b], sampleHash, b);
  reading.origin = from;
}

void TRobotSensors::SampleBumper(size_t i, const TChassisFrame& chassis) {
  struct TBumperCheck {
    const TRobotSensors* self;
    const TChassisFrame* chassis;
    glm::vec3 centre, halfSize;
    bool touched = false;
  };
  const TSensorDescription& d = FSensors[i];
  TBumperCheck check{this, &chassis, d.position, 0.5f * d.size + kBumperTolerance};
  NewtonBodyForEachContactDo(
      FRobot.ChassisBody(),
      [](const NewtonBody*, const NewtonBody* other, const float* position, const float* normal, void* context) {
        auto& c = *static_cast<TBumperCheck*>(context);
        if (c.touched || c.self->IsOwnBody(other) || normal[1] >= kGroundCosine) return;
        const glm::vec3 p =
            c.chassis->TurnToRobot(glm::vec3(position[0], position[1], position[2]) - c.chassis->origin) - c.centre;
        c.touched = std::fabs(p.x) <= c.halfSize.x && std::fabs(p.y) <= c.halfSize.y && std::fabs(p.z) <= c.halfSize.z;
      },
      &check);
  FReadings[i].values[0] = check.touched ? 1 : 0;
}

void TRobotSensors::SampleImu(size_t i, const TChassisFrame& chassis, std::int64_t k, double dt) {
  const TSensorDescription& d = FSensors[i];
  const glm::vec3 pointVelocity = chassis.PointVelocity(d.position);
  const glm::vec3 acceleration =
      dt > 0 ? (pointVelocity - FStates[i].previousPointVelocity) / float(dt) : glm::vec3(0.0f);
  // An accelerometer reads the force per mass that holds it on its path besides gravity: at rest,
  // the ground's push, up.
  const glm::vec3 specificForce = chassis.TurnToRobot(acceleration - glm::vec3(0, -kGravity, 0));
  const glm::vec3 gyro = chassis.TurnToRobot(chassis.omega);
  const double heading = std::atan2(-double(chassis.axes[0].z), double(chassis.axes[0].x));
  const double raw[7] = {gyro.x, gyro.y, gyro.z, specificForce.x, specificForce.y, specificForce.z, heading};
  const vxsense::TSensorNoiseStream& noise = *FStates[i].noise;
  const std::uint64_t sampleHash = noise.SampleHash(k);
  for (size_t v = 0; v < 7; ++v) FReadings[i].values[v] = noise.Apply(raw[v], sampleHash, v);
}

void TRobotSensors::SampleEncoders(size_t i, std::int64_t k) {
  const TSensorDescription& d = FSensors[i];
  const vxsense::TSensorNoiseStream& noise = *FStates[i].noise;
  const std::uint64_t sampleHash = noise.SampleHash(k);
  for (size_t w = 0; w < 2; ++w) {
    const double angle = NewtonHingeGetJointAngle(FRobot.Wheels()[w].Hinge);
    const double ticks = angle / (2 * std::numbers::pi) * d.ticksPerRevolution;
    FReadings[i].values[w] = noise.Quantise(std::round(noise.AddNoise(ticks, sampleHash, w)));
  }
}

namespace {

// The camera's frame in the world (see TCameraShot) from the chassis's axes and the camera's place.
TCameraShot CameraShot(const TSensorDescription& d, const glm::vec3 (&axes)[3], const glm::vec3& place) {
  const glm::vec3 look = glm::normalize(d.direction.x * axes[0] + d.direction.y * axes[1] + d.direction.z * axes[2]);
  const glm::vec3 z = -look;
  // The picture's up is the robot's up made square to the line of sight; a camera looking straight
  // up or down takes the robot's forward (-X) instead.
  glm::vec3 y = axes[1] - glm::dot(axes[1], z) * z;
  if (glm::length(y) < 1e-4f) y = -axes[0] - glm::dot(-axes[0], z) * z;
  y = glm::normalize(y);
  const glm::vec3 x = glm::cross(y, z);
  TCameraShot shot;
  shot.pose[0] = glm::vec4(x, 0);
  shot.pose[1] = glm::vec4(y, 0);
  shot.pose[2] = glm::vec4(z, 0);
  shot.pose[3] = glm::vec4(place, 1);
  shot.width = d.width;
  shot.height = d.height;
  shot.fieldOfView = d.fieldOfView;
  shot.nearDistance = d.nearDistance;
  shot.farDistance = d.farDistance;
  shot.depth = d.depth;
  return shot;
}

}  // namespace

void TRobotSensors::SampleCamera(size_t i, const TChassisFrame& chassis, std::int64_t k) {
  TSensorReading& reading = FReadings[i];
  if (!FCameraSampler) {
    reading.image.clear();
    reading.depth.clear();
    return;
  }
  const TSensorDescription& d = FSensors[i];
  reading.origin = chassis.ToWorld(d.position);
  FCameraSampler->Capture(CameraShot(d, chassis.axes, reading.origin), reading.image, reading.depth);
  VX_ASSERT(reading.image.size() == size_t(d.width) * size_t(d.height) * 3);
  if (!d.depth) reading.depth.clear();
  const vxsense::TSensorNoiseStream& noise = *FStates[i].noise;
  if (noise.IsSilent()) return;
  const std::uint64_t sampleHash = noise.SampleHash(k);
  for (size_t b = 0; b < reading.image.size(); ++b) {
    const double value = noise.Quantise(noise.AddNoise(reading.image[b], sampleHash, b % 3, b));
    reading.image[b] = std::uint8_t(std::clamp(std::round(value), 0.0, 255.0));
  }
}
