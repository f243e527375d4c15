/*
 * Turns sensor readings into coloured world-space line segments and draws them. Each frame the
 * shared line store is emptied, filled from every robot that is ready and has sensors, then drawn
 * one kind at a time, so the lines of all robots that share a colour go out in a single call.
 * Beams come from the reading alone, while bumper boxes also need the chassis matrix fetched that
 * frame.
 */
#include "SensorOverlay.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "physics/Newton.h"
#include "render/OutlineOverlay.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/TestWorld.h"

namespace {

// The lines of the overlay being drawn; kept between frames for their memory.
TSensorLines GLines;

// The two special values are tested before the distance, so neither is drawn as a hit; any other
// value that is not finite draws nothing.
void AddBeams(const TSensorDescription& sensor, const TSensorReading& reading, TSensorLines& lines) {
  if (reading.index < 0) return;
  // A beam needs both a value and a direction, so surplus entries of the longer list are ignored.
  const size_t beams = std::min(reading.values.size(), reading.directions.size());
  for (size_t b = 0; b < beams; ++b) {
    const double value = reading.values[b];
    const glm::vec3 direction = reading.directions[b];
    const glm::vec3 from = reading.origin;
    if (value == kNoReturn) {
      lines[TSensorLine::kNoReturn].push_back({from, from + direction * float(sensor.maxRange)});
    } else if (value == kTooClose) {
      // Whatever it met lies somewhere short of MinRange; the beam is drawn up to where it reads.
      lines[TSensorLine::kTooClose].push_back({from, from + direction * float(sensor.minRange)});
    } else if (std::isfinite(value)) {
      const glm::vec3 hit = from + direction * float(value);
      lines[TSensorLine::kHit].push_back({from, hit});
      if (sensor.type != TSensorType::kLidar) continue;
      auto& marks = lines[TSensorLine::kHitMark];
      // Three segments along the world axes, each twice kHitMarkSize long: a hit at x = 10 gets an
      // x arm from 8.5 to 11.5.
      for (int axis = 0; axis < 3; ++axis) {
        glm::vec3 arm(0.0f);
        arm[axis] = kHitMarkSize;
        marks.push_back({hit - arm, hit + arm});
      }
    }
  }
}

void AddBumperBox(const TSensorDescription& sensor, const TSensorReading& reading, const glm::mat4& chassis,
                  TSensorLines& lines) {
  const bool pressed = reading.index >= 0 && !reading.values.empty() && reading.values[0] >= 0.5;
  auto& batch = lines[pressed ? TSensorLine::kBumperPressed : TSensorLine::kBumperReleased];
  const glm::vec3 half = 0.5f * sensor.size;
  // Corner c has the sign of bit k of c along axis k.
  glm::vec3 corners[8];
  for (int c = 0; c < 8; ++c) {
    // Corner 5 is binary 101, so its signs are +x, -y, +z.
    const glm::vec3 sign(c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f);
    corners[c] = glm::vec3(chassis * glm::vec4(sensor.position + sign * half, 1.0f));
  }
  // The twelve edges join the corners that differ in one bit.
  for (int c = 0; c < 8; ++c)
    for (const int bit : {1, 2, 4})
      if (!(c & bit)) batch.push_back({corners[c], corners[c | bit]});
}

}  // namespace

glm::vec4 SensorLineColour(TSensorLine kind) {
  switch (kind) {
    case TSensorLine::kHit:
      return {0.15f, 1.0f, 0.15f, 1.0f};
    case TSensorLine::kNoReturn:
      return {0.6f, 0.1f, 0.1f, 1.0f};
    case TSensorLine::kTooClose:
      return {1.0f, 0.2f, 1.0f, 1.0f};
    case TSensorLine::kHitMark:
      return {0.2f, 0.9f, 1.0f, 1.0f};
    case TSensorLine::kBumperPressed:
      return {1.0f, 0.6f, 0.0f, 1.0f};
    case TSensorLine::kBumperReleased:
      return {0.4f, 0.35f, 0.1f, 1.0f};
  }
  // Reached only by a value outside the enumeration.
  return glm::vec4(1.0f);
}

void TSensorLines::Clear() {
  for (auto& batch : batches) batch.clear();
}

void AddSensorLines(const TSensorDescription& sensor, const TSensorReading& reading, const glm::mat4& chassis,
                    TSensorLines& lines) {
  // Without a default case, compilers can warn when a new sensor type is not handled here.
  switch (sensor.type) {
    case TSensorType::kRange:
    case TSensorType::kLidar:
      AddBeams(sensor, reading, lines);
      break;
    case TSensorType::kBumper:
      AddBumperBox(sensor, reading, chassis, lines);
      break;
    case TSensorType::kImu:
    case TSensorType::kEncoders:
    case TSensorType::kCamera:
      break;
  }
}

void DrawSensorOverlay(const TTestWorld& world) {
  GLines.Clear();
  for (const TWorldRobot& robot : world.Robots()) {
    // The chassis body is asked for only after this test, since a robot that is not ready is
    // passed over.
    if (!robot.sensors || !robot.Ready()) continue;
    glm::mat4 chassis;
    NewtonBodyGetMatrix(robot.robot->ChassisBody(), glm::value_ptr(chassis));
    const std::vector<TSensorDescription>& sensors = robot.sensors->Descriptions();
    // Descriptions and readings are matched by index.
    for (size_t i = 0; i < sensors.size(); ++i) AddSensorLines(sensors[i], robot.sensors->Reading(i), chassis, GLines);
  }
  // The index doubles as the enumerator, so kSensorLineKinds has to grow with TSensorLine or the
  // added kind would index past the batches.
  for (size_t kind = 0; kind < kSensorLineKinds; ++kind)
    DrawLineOverlay(GLines.batches[kind], SensorLineColour(TSensorLine(kind)));
}
