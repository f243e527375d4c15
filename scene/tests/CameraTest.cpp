#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "scene/GLCamera.h"
#include "scene/GLObjects.h"
#include "scene/GLScene.h"

namespace {

// Compares by component, so a failure names the axis that is off.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// A target and a camera under the scene's root; with a parent, the camera hangs below a dummy
// that is moved and turned, and is placed so that its absolute position is the same.
class CameraRig {
 public:
  CameraRig(const glm::vec3& target, const glm::vec3& camera, bool underParent,
            const glm::vec3& cameraUp = glm::vec3(0, 1, 0)) {
    FTarget = FScene.Objects().AddNewChild<TGLDummyCube>();
    FTarget->SetPosition(target);
    TGLBaseSceneObject* parent = &FScene.Objects();
    if (underParent) {
      parent = parent->AddNewChild<TGLDummyCube>();
      // Turned about Y only, so the camera's up stays its absolute up.
      parent->SetMatrix(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(100, -20, 50)), glm::radians(90.0f),
                                    glm::vec3(0, 1, 0)));
    }
    FCamera = parent->AddNewChild<TGLCamera>();
    FCamera->SetUp(cameraUp);
    // SetPosition takes coordinates relative to the parent, so the wanted absolute point goes
    // through the inverse of the parent's matrix. This needs the parent's own matrix to be set
    // already.
    FCamera->SetPosition(glm::vec3(glm::inverse(parent->AbsoluteMatrix()) * glm::vec4(camera, 1.0f)));
    FCamera->SetTargetObject(FTarget);
  }
  TGLCamera& Camera() { return *FCamera; }

 private:
  TGLScene FScene;
  TGLDummyCube* FTarget;
  TGLCamera* FCamera;
};

struct TOrbitCase {
  const char* name;
  glm::vec3 target;
  glm::vec3 camera;
  glm::vec3 cameraUp;
  float pitchDelta, turnDelta;  // degrees
  glm::vec3 expected;           // absolute
  bool underParent = false;
};

class CameraOrbit : public ::testing::TestWithParam<TOrbitCase> {};

TEST_P(CameraOrbit, MovesAroundTheTargetAtTheSameDistance) {
  const TOrbitCase& c = GetParam();
  CameraRig rig(c.target, c.camera, c.underParent, c.cameraUp);
  rig.Camera().MoveAroundTarget(c.pitchDelta, c.turnDelta);
  ExpectNear(rig.Camera().AbsolutePosition(), c.expected);
  // Checked apart from the position, so that a drift in radius shows up as such.
  EXPECT_NEAR(glm::length(rig.Camera().AbsolutePosition() - c.target), glm::length(c.camera - c.target), 1e-4f);
}

const glm::vec3 kY(0, 1, 0);
// At distance 10 the clamped camera is about 9.9969 along the up axis and 0.25 away from it. A
// pitch of 120 degrees from the horizontal would otherwise carry it past the pole at 90.
const float kCos25 = std::cos(0.025f) * 10;  // the pitch clamp keeps 0.025 rad off the poles
const float kSin25 = std::sin(0.025f) * 10;

// A right-handed quarter turn about +Y takes (0, 0, 10) to (10, 0, 0). A pitch of 45 degrees
// lowers the same camera to y = -10 sin 45 = -7.07 and leaves z = 7.07. With +X as the camera's
// up, the quarter turn takes +Z to -Y instead, which shows that the turn does not use a fixed
// world axis.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraOrbit,
    ::testing::Values(
        TOrbitCase{"TurnIsRightHandedAboutUp", {0, 0, 0}, {0, 0, 10}, kY, 0, 90, {10, 0, 0}},
        TOrbitCase{"TurnAroundAMovedTarget", {5, 5, 5}, {5, 5, 15}, kY, 0, -90, {-5, 5, 5}},
        TOrbitCase{"PositivePitchTurnsAwayFromUp", {0, 0, 0}, {0, 0, 10}, kY, 45, 0, {0, -7.0710678f, 7.0710678f}},
        TOrbitCase{"PitchThenTurn", {0, 0, 0}, {0, 0, 10}, kY, 45, 90, {7.0710678f, -7.0710678f, 0}},
        TOrbitCase{"PitchClampsNearUp", {0, 0, 0}, {0, 0, 10}, kY, -120, 0, {0, kCos25, kSin25}},
        TOrbitCase{"PitchClampsNearDown", {0, 0, 0}, {0, 0, 10}, kY, 120, 0, {0, -kCos25, kSin25}},
        // Up parallel to the view line: the pitch axis falls back to X.
        TOrbitCase{"DegenerateAxisAboveTarget", {0, 0, 0}, {0, 10, 0}, kY, 30, 0, {0, 8.6602540f, 5}},
        TOrbitCase{"DegenerateAxisBelowTarget", {0, 0, 0}, {0, -10, 0}, kY, -30, 0, {0, -8.6602540f, 5}},
        TOrbitCase{"TurnIsAboutTheCamerasOwnUp", {0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 0, 90, {0, -10, 0}},
        TOrbitCase{"CameraUnderATurnedParent", {0, 0, 0}, {0, 0, 10}, kY, 0, 90, {10, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TDistanceCase {
  const char* name;
  glm::vec3 target;
  glm::vec3 camera;
  float ratio;
  glm::vec3 expected;  // absolute
  bool underParent = false;
};

class CameraDistance : public ::testing::TestWithParam<TDistanceCase> {};

TEST_P(CameraDistance, ScalesTheOffsetFromTheTarget) {
  const TDistanceCase& c = GetParam();
  CameraRig rig(c.target, c.camera, c.underParent);
  rig.Camera().AdjustDistanceToTarget(c.ratio);
  ExpectNear(rig.Camera().AbsolutePosition(), c.expected);
}

// For the moved target the offset is (0, 0, 10); half of it added to (1, 1, 1) gives (1, 1, 6).
// Scaling the position itself would give (0.5, 0.5, 5.5).
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraDistance,
    ::testing::Values(TDistanceCase{"Farther", {0, 0, 0}, {3, 4, 0}, 1.1f, {3.3f, 4.4f, 0}},
                      TDistanceCase{"CloserToAMovedTarget", {1, 1, 1}, {1, 1, 11}, 0.5f, {1, 1, 6}},
                      TDistanceCase{"CameraUnderATurnedParent", {0, 0, 0}, {0, 0, 10}, 2, {0, 0, 20}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With a lowest eye height: an orbit or a move that would take the eye below it keeps the eye at
// that height (over the ground), at the same distance from the target and the same heading.
struct TFloorCase {
  const char* name;
  glm::vec3 target;
  glm::vec3 camera;
  float pitchDelta, turnDelta;  // degrees; an orbit
  float ratio;                  // a distance move, after the orbit
  glm::vec3 expected;           // absolute
};

class CameraOverTheGround : public ::testing::TestWithParam<TFloorCase> {};

constexpr float kFloor = 2.0f;

TEST_P(CameraOverTheGround, KeepsTheEyeAtTheLowestHeight) {
  const TFloorCase& c = GetParam();
  CameraRig rig(c.target, c.camera, false);
  rig.Camera().SetLowestEyeHeight(kFloor);
  rig.Camera().MoveAroundTarget(c.pitchDelta, c.turnDelta);
  rig.Camera().AdjustDistanceToTarget(c.ratio);
  ExpectNear(rig.Camera().AbsolutePosition(), c.expected);
  EXPECT_NEAR(glm::length(rig.Camera().AbsolutePosition() - c.target), c.ratio * glm::length(c.camera - c.target),
              1e-4f);
}

const float kRaised = std::sqrt(1 - 0.3f * 0.3f) * 10;  // 10 from a target at 5, raised to 2: w.y = -0.3

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraOverTheGround,
    ::testing::Values(
        // 105 degrees from up leaves the eye at 5 - 10 sin(15 degrees) = 2.41: above, as without a floor.
        TFloorCase{"AnOrbitAboveTheFloorIsAsBefore", {0, 5, 0}, {0, 5, 10}, 15, 0, 1, {0, 2.4118095f, 9.6592583f}},
        TFloorCase{"AnOrbitDownStopsAtTheFloor", {0, 5, 0}, {0, 5, 10}, 60, 0, 1, {0, kFloor, kRaised}},
        TFloorCase{"ItsTurnIsKept", {0, 5, 0}, {0, 5, 10}, 60, 90, 1, {kRaised, kFloor, 0}},
        TFloorCase{"StraightBelowTheTargetIsRaisedToo", {0, 5, 0}, {0, 5, 10}, 179, 0, 1, {0, kFloor, kRaised}},
        // The sphere around the target does not reach the floor: as high as the orbit goes.
        TFloorCase{"TooCloseToALowTargetGoesNearlyStraightUp",
                   {0, 0, 0},
                   {0, 0, 1},
                   30,
                   0,
                   1,
                   {0, std::cos(0.025f), std::sin(0.025f)}},
        // Below the target's height, moving away goes down the line of sight until the floor.
        TFloorCase{"MovingAwayFromBelowTheTargetStopsAtTheFloor",
                   {0, 10, 0},
                   {0, 5, 10},
                   0,
                   0,
                   3,
                   {0, kFloor, std::sqrt(1125.0f - 64.0f)}},
        TFloorCase{"MovingCloserIsAsBefore", {0, 10, 0}, {0, 5, 10}, 0, 0, 0.5f, {0, 7.5f, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// Dragged round and down in steps, as a mouse does, from the window's start: never under.
TEST(Camera, NoSequenceOfOrbitsTakesTheEyeUnderTheFloor) {
  CameraRig rig({0, 3, 0}, {40, 40, 80}, false);
  TGLCamera& camera = rig.Camera();
  camera.SetLowestEyeHeight(kFloor);
  const float distance = glm::length(camera.AbsolutePosition() - glm::vec3(0, 3, 0));
  float lowest = camera.AbsolutePosition().y;
  for (int step = 0; step < 200; ++step) {
    camera.MoveAroundTarget(step < 100 ? 7.0f : -3.0f, 11.0f);
    if (step % 50 == 49) camera.AdjustDistanceToTarget(1.5f);
    lowest = std::min(lowest, camera.AbsolutePosition().y);
  }
  EXPECT_GE(lowest, kFloor - 1e-3f);
  EXPECT_NEAR(lowest, kFloor, 1e-3f) << "the orbit reaches the floor";
  EXPECT_NEAR(glm::length(camera.AbsolutePosition() - glm::vec3(0, 3, 0)), distance * std::pow(1.5f, 4.0f),
              1e-3f * distance * 5);
}

TEST(Camera, WithoutATargetNeitherOperationMovesIt) {
  TGLCamera camera;
  camera.SetPosition(glm::vec3(40, 40, 80));
  camera.MoveAroundTarget(10, 20);
  camera.AdjustDistanceToTarget(2);
  EXPECT_EQ(camera.Position(), glm::vec3(40, 40, 80));
}

// The offset is zero, so it has no direction to turn. The exact comparison would also fail on a
// NaN coming from normalizing it.
TEST(Camera, OrbitingFromTheTargetItselfLeavesItThere) {
  CameraRig rig({1, 2, 3}, {1, 2, 3}, false);
  rig.Camera().MoveAroundTarget(10, 20);
  EXPECT_EQ(rig.Camera().AbsolutePosition(), glm::vec3(1, 2, 3));
}

TEST(Camera, ViewMatrixLooksAtTheTargetWithYUp) {
  CameraRig rig({0, 0, 0}, {40, 40, 80}, false);
  const glm::mat4 view = rig.Camera().ViewMatrix();
  // The eye looks along -Z, so the target lies straight ahead at minus its distance, the square
  // root of 9600 or about 97.98.
  ExpectNear(glm::vec3(view * glm::vec4(0, 0, 0, 1)), {0, 0, -glm::length(glm::vec3(40, 40, 80))});
  const glm::vec3 worldUpInEye(view * glm::vec4(0, 1, 0, 0));
  // No sideways part means the camera does not roll; the positive y below means it is not upside
  // down.
  EXPECT_NEAR(worldUpInEye.x, 0, 1e-5f);
  EXPECT_GT(worldUpInEye.y, 0);
}

TEST(Camera, ViewMatrixWithoutTargetLooksAlongTheDirection) {
  TGLCamera camera;
  camera.SetDirection(glm::vec3(1, 0, 0));
  // The camera stands at the origin, so a point 5 units along its direction lands 5 units ahead on
  // -Z.
  ExpectNear(glm::vec3(camera.ViewMatrix() * glm::vec4(5, 0, 0, 1)), {0, 0, -5});
}

TEST(Camera, ProjectionShowsAbout70DegreesAcross530PixelsAndKeepsItsScale) {
  TGLCamera camera;  // focal length 50
  // tan(35.04 degrees): half the width, 265 pixels, over the focal length in pixels.
  const glm::vec4 edge(0.701145f * 10, 0, -10, 1);
  const glm::vec4 clip = camera.ProjectionMatrix(530, 573) * edge;
  EXPECT_NEAR(clip.x / clip.w, 1.0f, 1e-4f);
  // Twice the pixels across at the same height show more of the scene instead of enlarging it, so
  // the old edge point falls halfway to the new edge.
  const glm::vec4 wider = camera.ProjectionMatrix(1060, 573) * edge;
  EXPECT_NEAR(wider.x / wider.w, 0.5f, 1e-4f);
}

}  // namespace
