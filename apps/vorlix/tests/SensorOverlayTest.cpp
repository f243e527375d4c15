/*
 * Tests how a sensor's description, one reading and the chassis's pose become line segments,
 * sorted into batches by kind. AddSensorLines fills the TSensorLines passed to it, and Counts then
 * shows that nothing landed in another batch. Beams are checked against the origin and directions
 * held in the reading, a bumper's box against the pose of the chassis.
 */
#include "SensorOverlay.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace {

using TSegment = TOutlineSegments::TSegment;

// The range limits double as expected beam lengths: a too-close beam is drawn 2 long, a no-return
// 100.
TSensorDescription Sensor(TSensorType type) {
  TSensorDescription d;
  d.name = "s";
  d.type = type;
  d.minRange = 2;
  d.maxRange = 100;
  return d;
}

// Index 3 stands for a reading that was taken; a test overwrites it with -1 for one that was not.
TSensorReading Reading(std::vector<double> values, std::vector<glm::vec3> directions) {
  TSensorReading r;
  r.index = 3;
  r.time = 0.03;
  r.values = std::move(values);
  r.origin = {1, 2, 3};
  r.directions = std::move(directions);
  return r;
}

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, b) < 1e-4f; }
// The ends may match in either order, since a line looks the same drawn from either end.
bool SameSegment(const TSegment& s, const glm::vec3& a, const glm::vec3& b) {
  return (Near(s.from, a) && Near(s.to, b)) || (Near(s.from, b) && Near(s.to, a));
}

// How many lines of each kind, in TSensorLine's order.
std::array<size_t, kSensorLineKinds> Counts(const TSensorLines& lines) {
  std::array<size_t, kSensorLineKinds> counts{};
  for (size_t k = 0; k < kSensorLineKinds; ++k) counts[k] = lines.batches[k].size();
  return counts;
}

// Beams run from where they were sampled, whatever the chassis's pose now: to the hit, to MaxRange
// for a no-return, to MinRange for a too-close; a reading not yet taken draws nothing.
TEST(SensorOverlay, EachBeamIsDrawnToWhatItReadInItsKindsColour) {
  const glm::vec3 origin(1, 2, 3), forward(-1, 0, 0);
  // A chassis pose 50 away along x and z: a beam placed by it instead of by the reading's origin
  // would miss by far more than Near allows.
  const glm::mat4 elsewhere = glm::translate(glm::mat4(1.0f), glm::vec3(50, 0, 50));
  const struct {
    const char* name;
    double value;
    TSensorLine kind;
    glm::vec3 end;
  } cases[] = {
      {"hit", 40, TSensorLine::kHit, origin + 40.0f * forward},
      {"no return", kNoReturn, TSensorLine::kNoReturn, origin + 100.0f * forward},
      {"too close", kTooClose, TSensorLine::kTooClose, origin + 2.0f * forward},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSensorLines lines;
    AddSensorLines(Sensor(TSensorType::kRange), Reading({c.value}, {forward}), elsewhere, lines);
    std::array<size_t, kSensorLineKinds> expected{};
    expected[size_t(c.kind)] = 1;
    EXPECT_EQ(Counts(lines), expected) << "a Range's hit has no mark";
    ASSERT_EQ(lines[c.kind].size(), 1u);
    EXPECT_TRUE(SameSegment(lines[c.kind][0], origin, c.end));
  }

  TSensorLines lines;
  // The value 0 is finite, so the index has to keep this beam out; even a segment of no length
  // would show up in the counts.
  TSensorReading before = Reading({0}, {glm::vec3(0.0f)});
  before.index = -1;
  AddSensorLines(Sensor(TSensorType::kRange), before, elsewhere, lines);
  AddSensorLines(Sensor(TSensorType::kImu), Reading({1, 2, 3, 4, 5, 6, 7}, {}), elsewhere, lines);
  AddSensorLines(Sensor(TSensorType::kEncoders), Reading({10, 20}, {}), elsewhere, lines);
  // The three calls above share one set of lines, so a stray segment from one of them fails this
  // single check.
  EXPECT_EQ(Counts(lines), (std::array<size_t, kSensorLineKinds>{}));
}

TEST(SensorOverlay, ALidarMarksEachHitWithACrossAndDrawsEveryBeam) {
  const glm::vec3 left = glm::normalize(glm::vec3(-1, 0, -1)), ahead(-1, 0, 0),
                  right = glm::normalize(glm::vec3(-1, 0, 1));
  TSensorLines lines;
  // The middle beam has no return and takes no place among the hits: the second kHit segment
  // belongs to the third beam, 5 long.
  AddSensorLines(Sensor(TSensorType::kLidar), Reading({10, kNoReturn, 5}, {left, ahead, right}), glm::mat4(1.0f),
                 lines);
  const glm::vec3 origin(1, 2, 3);
  ASSERT_EQ(lines[TSensorLine::kHit].size(), 2u);
  EXPECT_TRUE(SameSegment(lines[TSensorLine::kHit][0], origin, origin + 10.0f * left));
  EXPECT_TRUE(SameSegment(lines[TSensorLine::kHit][1], origin, origin + 5.0f * right));
  ASSERT_EQ(lines[TSensorLine::kNoReturn].size(), 1u);
  EXPECT_TRUE(SameSegment(lines[TSensorLine::kNoReturn][0], origin, origin + 100.0f * ahead));
  // Three arms through each hit point.
  ASSERT_EQ(lines[TSensorLine::kHitMark].size(), 6u);
  // Marks follow the order of the hits: segments 0 to 2 cross at the first one, 3 to 5 at the
  // second.
  for (size_t arm = 0; arm < 6; ++arm) {
    const TSegment& s = lines[TSensorLine::kHitMark][arm];
    const glm::vec3 hit = arm < 3 ? origin + 10.0f * left : origin + 5.0f * right;
    EXPECT_TRUE(Near(0.5f * (s.from + s.to), hit)) << arm;
    EXPECT_NEAR(glm::distance(s.from, s.to), 2 * kHitMarkSize, 1e-4f) << arm;
  }
}

// The box lies in the chassis's frame: its centre at the sensor's position, its full extents its
// size, turned and moved with the chassis.
TEST(SensorOverlay, ABumperIsItsBoxOnTheChassisLitWhileItReadsOne) {
  TSensorDescription bumper = Sensor(TSensorType::kBumper);
  bumper.position = {-17, 6, 0};
  bumper.size = {2, 6, 20};
  // Turned by 0.7 rad about y as well as moved, so that a box left aligned with the world's axes
  // cannot pass.
  const glm::mat4 chassis =
      glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(30, 1, -40)), 0.7f, glm::vec3(0, 1, 0));
  const struct {
    const char* name;
    std::int64_t index;
    double value;
    TSensorLine kind;
  } cases[] = {
      {"pressed", 4, 1, TSensorLine::kBumperPressed},
      {"released", 4, 0, TSensorLine::kBumperReleased},
      {"not yet read", -1, 0, TSensorLine::kBumperReleased},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSensorReading reading = Reading({c.value}, {});
    reading.index = c.index;
    TSensorLines lines;
    AddSensorLines(bumper, reading, chassis, lines);
    std::array<size_t, kSensorLineKinds> expected{};
    // A box has 12 edges, four along each of its three axes; the split is checked by the along
    // counts below.
    expected[size_t(c.kind)] = 12;
    ASSERT_EQ(Counts(lines), expected);
    // Each edge runs along one of the chassis's axes, as long as the box is along it, and ends at
    // corners of the box placed by the chassis.
    int along[3] = {};
    for (const TSegment& s : lines[c.kind]) {
      // Taking the ends back through the inverse pose lets them be compared with the description's
      // plain position and size.
      const glm::vec3 from(glm::inverse(chassis) * glm::vec4(s.from, 1)),
          to(glm::inverse(chassis) * glm::vec4(s.to, 1));
      const glm::vec3 edge = glm::abs(to - from);
      // The largest component names the edge's axis: an edge along z comes out near (0, 0, 20),
      // which gives 2.
      const int axis = int(std::max_element(&edge.x, &edge.x + 3) - &edge.x);
      EXPECT_NEAR(edge[axis], bumper.size[axis], 1e-3f);
      // The largest component already equals the box's size, so an equal whole length leaves next
      // to nothing for the other two: the edge is not slanted.
      EXPECT_NEAR(glm::length(edge), bumper.size[axis], 1e-3f);
      ++along[axis];
      for (const glm::vec3& end : {from, to})
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::abs(end[k] - bumper.position[k]), bumper.size[k] / 2, 1e-3f);
    }
    EXPECT_EQ(along[0], 4);
    EXPECT_EQ(along[1], 4);
    EXPECT_EQ(along[2], 4);
  }
}

}  // namespace
