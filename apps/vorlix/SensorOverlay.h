#pragma once
// The sensor overlay: what every robot's range finders, lidars and bumpers last read, drawn over
// the view's picture in render's line overlay, a batch of lines per colour. Beams are drawn where
// they were sampled (the reading's origin and directions), so the picture shows what the robot
// read, not where it stands now; a bumper's box follows the chassis's current pose.
#include <array>
#include <cstddef>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "render/OutlineSegments.h"
#include "world/RobotSensors.h"

class TTestWorld;

// What a line of the overlay shows; each is drawn in a colour of its own.
enum class TSensorLine {
  kHit,             // a beam that returned a distance, origin to hit point: green
  kNoReturn,        // a beam that met nothing within MaxRange, origin to MaxRange: dim red
  kTooClose,        // a beam that met something nearer than MinRange, origin to MinRange: magenta
  kHitMark,         // a cross at each of a lidar's hit points: cyan
  kBumperPressed,   // a bumper's box while it reads 1: orange
  kBumperReleased,  // a bumper's box while it reads 0, or before its first reading: dim olive
};
inline constexpr size_t kSensorLineKinds = 6;

// Half the length of a hit mark's arms, in world units (the stock robot is about 30 long).
inline constexpr float kHitMarkSize = 1.5f;

// The colour lines of that kind are drawn in (RGBA).
glm::vec4 SensorLineColour(TSensorLine kind);

// The overlay's lines, by kind; kept between frames for their memory.
struct TSensorLines {
  std::array<std::vector<TOutlineSegments::TSegment>, kSensorLineKinds> batches;

  std::vector<TOutlineSegments::TSegment>& operator[](TSensorLine kind) { return batches[size_t(kind)]; }
  const std::vector<TOutlineSegments::TSegment>& operator[](TSensorLine kind) const { return batches[size_t(kind)]; }
  void Clear();
};

// Adds the lines that sensor's reading shows: a Range's or Lidar's beams (none before its first
// reading), a Lidar's hit marks, a Bumper's box (its position the centre, its size the full
// extents, in the chassis's frame, placed by chassis, the chassis body's matrix now). An Imu and
// Encoders add nothing.
void AddSensorLines(const TSensorDescription& sensor, const TSensorReading& reading, const glm::mat4& chassis,
                    TSensorLines& lines);

// Draws every built robot's sensors of world with DrawLineOverlay (render/OutlineOverlay.h), which
// says what GL state it needs and keeps.
void DrawSensorOverlay(const TTestWorld& world);
