#pragma once
// A robot's sensors at work: each samples at its due steps of the fixed clock, after the physics
// step, from the engine's state between updates (ray casts, contacts, body velocities, hinge
// angles), never inside an engine callback. Noise comes from a stream keyed by the world's seed,
// the robot's and the sensor's names, the sample's index and the value's, so that a run reads the
// same whatever the frame rate, the other sensors or the machine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "world/SensorDescription.h"

class TCameraSampler;
struct NewtonWorld;
struct NewtonBody;
struct NewtonCollision;
class TKVXFreeFormRobot;

struct TSensorReading {
  std::int64_t index = -1;  // k: the reading is the sensor's sample k; -1 before the first
  double time = 0;          // seconds of simulated time it was taken at
  std::vector<double> values;
  // Range and Lidar: where the beams started and which way each ran, world frame, as sampled (so
  // a picture shows what was read, not where the robot is now).
  glm::vec3 origin{0.0f};
  std::vector<glm::vec3> directions;
  // Camera: width x height x 3 bytes of colour (RGB, row 0 the top) and, with depth, width x height
  // distances along each pixel's ray (+inf where nothing lies within its farthest distance).
  std::vector<std::uint8_t> image;
  std::vector<float> depth;
};

namespace vxsense {
class TSensorNoiseStream;
}

class TRobotSensors {
 public:
  // The robot must be built and outlive this. robotName and the sensors' names key the noise
  // streams together with seed.
  TRobotSensors(NewtonWorld* world, const TKVXFreeFormRobot& robot, std::string robotName,
                std::vector<TSensorDescription> sensors, std::uint64_t seed);
  ~TRobotSensors();
  TRobotSensors(TRobotSensors&&) noexcept;

  // After step (counted from 0; step 0 is the state at time 0, before the first update): keeps
  // what the IMUs need from every step and samples the sensors due at step, at time step x
  // kSensorStep. Calls sampled(i) for each sensor i sampled, in the sensors' order.
  void AfterStep(std::int64_t step, const std::function<void(size_t sensor)>& sampled = nullptr);
  // What draws the cameras from now on (borrowed; null: none, and a camera's image stays empty).
  void SetCameraSampler(TCameraSampler* sampler) { FCameraSampler = sampler; }
  // After "Reset world" moved the robot: an IMU does not read the jump as an acceleration.
  void AfterReset();

  const std::string& RobotName() const { return FRobotName; }
  const std::vector<TSensorDescription>& Descriptions() const { return FSensors; }
  // The latest reading of sensor i (index -1 before its first sample).
  const TSensorReading& Reading(size_t i) const { return FReadings[i]; }
  // The index of the sensor of that name, or -1.
  int SensorIndex(const std::string& name) const;

 private:
  // What one sensor keeps between samples, and the buffers its samples reuse.
  struct TState {
    std::unique_ptr<vxsense::TSensorNoiseStream> noise;
    std::vector<glm::vec3> beams;                // Range, Lidar: each beam's direction, robot frame
    std::vector<float> starts, ends, fractions;  // Lidar: the batch's arrays, 3 floats a beam (fractions 1)
    glm::vec3 previousPointVelocity{0.0f};       // Imu: world frame, at the step before
    float castFraction = 1;                      // Range: its beam's, cast with the step's other ranges
  };
  // The chassis's pose and motion at the step being sampled.
  struct TChassisFrame {
    glm::vec3 axes[3];
    glm::vec3 origin;
    glm::vec3 velocity, omega;  // world frame
    glm::vec3 ToWorld(const glm::vec3& p) const { return origin + p.x * axes[0] + p.y * axes[1] + p.z * axes[2]; }
    glm::vec3 TurnToWorld(const glm::vec3& d) const { return d.x * axes[0] + d.y * axes[1] + d.z * axes[2]; }
    glm::vec3 TurnToRobot(const glm::vec3& d) const;
    glm::vec3 PointVelocity(const glm::vec3& p) const;
  };

  TChassisFrame ReadChassis() const;
  bool IsOwnBody(const NewtonBody* body) const;
  static unsigned SkipOwnBodies(const NewtonBody* body, const NewtonCollision* collision, void* userData);
  // Casts the beams of the range finders due at step as batches (those that see the robot and
  // those that do not), each sensor's fraction kept for SampleRange.
  void CastRanges(std::int64_t step, const TChassisFrame& chassis);
  void SampleRange(size_t i, const TChassisFrame& chassis, std::int64_t k);
  void SampleLidar(size_t i, const TChassisFrame& chassis, std::int64_t k);
  void SampleBumper(size_t i, const TChassisFrame& chassis);
  void SampleImu(size_t i, const TChassisFrame& chassis, std::int64_t k, double dt);
  void SampleEncoders(size_t i, std::int64_t k);
  void SampleCamera(size_t i, const TChassisFrame& chassis, std::int64_t k);
  // A beam's fraction as a range value: no-return, too close, or the distance with noise.
  double RangeValue(size_t i, float fraction, std::uint64_t sampleHash, size_t value) const;

  NewtonWorld* FWorld;
  const TKVXFreeFormRobot& FRobot;
  std::string FRobotName;
  std::vector<TSensorDescription> FSensors;
  std::uint64_t FSeed;
  std::vector<TSensorReading> FReadings;
  std::vector<TState> FStates;
  std::vector<const NewtonBody*> FOwnBodies;  // chassis, wheels, casters: what beams skip
  TCameraSampler* FCameraSampler = nullptr;
  std::int64_t FLastStep = -1;      // the step AfterStep last saw; -1: none yet
  std::vector<size_t> FRangeBatch;  // the range finders of the batch being cast
  std::vector<float> FRangeStarts, FRangeEnds, FRangeFractions;
};
