#include <cmath>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "base/Errors.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"
#include "scene/GLScene.h"

namespace {

// Counts its own destruction in a counter that outlives it.
class TProbe : public TGLBaseSceneObject {
 public:
  explicit TProbe(int& destroyed) : FDestroyed(destroyed) {}
  ~TProbe() override { ++FDestroyed; }

 private:
  int& FDestroyed;
};

// The tolerance is absolute and applies per component, because turns by 90 degrees leave tiny
// residues where the exact result is zero.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

void ExpectOrthonormalRightHanded(const glm::mat4& m) {
  const glm::mat3 axes(m);
  // Entry [i][j] is the dot product of axes i and j, so unit length gives 1 on the diagonal and
  // perpendicular axes give 0 elsewhere.
  const glm::mat3 identity = glm::transpose(axes) * axes;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(identity[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
  }
  // A mirrored frame also passes the dot products, but its determinant is -1.
  EXPECT_NEAR(glm::determinant(axes), 1.0f, 1e-5f);
}

TEST(SceneObjectOwnership, DeletingAChildDetachesItAndKeepsTheOthersInOrder) {
  TGLBaseSceneObject parent;
  TGLBaseSceneObject* first = parent.AddNewChild<TGLCube>();
  TGLBaseSceneObject* middle = parent.AddNewChild<TGLSphere>();
  TGLBaseSceneObject* last = parent.AddNewChild<TGLDummyCube>();
  ASSERT_EQ(middle->Parent(), &parent);

  // The child must leave the parent's list as it dies; a stale entry would be deleted again when
  // the parent goes out of scope.
  delete middle;

  ASSERT_EQ(parent.Count(), 2u);
  EXPECT_EQ(parent.Children(0), first);
  EXPECT_EQ(parent.Children(1), last);
}

TEST(SceneObjectOwnership, AParentFreesItsWholeSubtree) {
  int destroyed = 0;
  auto* parent = new TProbe(destroyed);
  TProbe* child = parent->AddNewChild<TProbe>(destroyed);
  child->AddNewChild<TProbe>(destroyed);
  parent->AddNewChild<TProbe>(destroyed);

  delete child;  // takes its own child along
  EXPECT_EQ(destroyed, 2);
  // Frees the parent and its one remaining child, taking the count from 2 to 4. The child deleted
  // earlier must not be visited again.
  delete parent;
  EXPECT_EQ(destroyed, 4);
}

TEST(SceneObjectOwnership, TheSceneFreesEverythingBelowItsRoot) {
  int destroyed = 0;
  {
    TGLScene scene;
    scene.Objects().AddNewChild<TProbe>(destroyed)->AddNewChild<TProbe>(destroyed);
    EXPECT_EQ(scene.Objects().Children(0)->Parent(), &scene.Objects());
  }
  EXPECT_EQ(destroyed, 2);
}

TEST(SceneObjectOwnership, ABadChildIndexIsAnAssertionFailure) {
  TGLBaseSceneObject parent;
  parent.AddNewChild<TGLCube>();
  // With one child the last valid index is 0, so 1 is the first index out of range.
  EXPECT_THROW(parent.Children(1), vorlix::EAssertionFailed);
}

TEST(SceneObjectFrame, AbsoluteMatrixIsParentAbsoluteTimesLocal) {
  TGLBaseSceneObject root;
  auto* parent = root.AddNewChild<TGLDummyCube>();
  // The translation stands left of the rotation, so points are turned first and then moved. The
  // child's (1, 2, 0) turns into (0, 2, -1) and moves to (10, 2, -1).
  parent->SetMatrix(
      glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)), glm::radians(90.0f), glm::vec3(0, 1, 0)));
  auto* child = parent->AddNewChild<TGLCube>();
  child->SetPosition(glm::vec3(1, 2, 0));

  // The parent's local X axis points along world -Z.
  ExpectNear(child->AbsolutePosition(), glm::vec3(10, 2, -1));
  ExpectNear(glm::vec3(child->AbsoluteMatrix()[2]), glm::vec3(1, 0, 0));
  ExpectNear(child->Position(), glm::vec3(1, 2, 0));
}

struct TFrameCase {
  const char* name;
  glm::vec3 direction;
  glm::vec3 up;  // set after the direction
  glm::vec3 expectedX, expectedY, expectedZ;
};

class SceneObjectFrameCases : public ::testing::TestWithParam<TFrameCase> {};

TEST_P(SceneObjectFrameCases, DirectionAndUpKeepAnOrthonormalFrame) {
  const TFrameCase& c = GetParam();
  TGLBaseSceneObject object;
  // A position other than the origin shows whether the direction and up setters leave the
  // translation alone.
  object.SetPosition(glm::vec3(7, 8, 9));
  object.SetDirection(c.direction);
  object.SetUp(c.up);

  ExpectOrthonormalRightHanded(object.Matrix());
  ExpectNear(glm::vec3(object.Matrix()[0]), c.expectedX);
  ExpectNear(object.Up(), c.expectedY);
  ExpectNear(object.Direction(), c.expectedZ);
  ExpectNear(object.Position(), glm::vec3(7, 8, 9));
}

// Expected X is up cross direction, using the final up. In the bent case the direction (0, 0, 1)
// is kept and up (0, 1, 1) loses its part along it, leaving (0, 1, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneObjectFrameCases,
    ::testing::Values(
        TFrameCase{"ArrowAlongXWithUpAlongMinusZ", {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        TFrameCase{"LengthDoesNotMatter", {0, 0, 5}, {0, 3, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        TFrameCase{"UpIsBentToStayPerpendicular", {0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Up along the direction cannot be honoured; the old X axis decides the frame.
        TFrameCase{"DirectionAlongUpKeepsTheOldXAxis", {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneObjectFrame, ZeroDirectionIsAnAssertionFailure) {
  TGLBaseSceneObject object;
  EXPECT_THROW(object.SetDirection(glm::vec3(0.0f)), vorlix::EAssertionFailed);
  EXPECT_THROW(object.SetUp(glm::vec3(0.0f)), vorlix::EAssertionFailed);
}

TEST(SceneObjectPitch, PitchTurnsAboutTheLocalXAxisByTheChange) {
  TGLBaseSceneObject object;
  object.SetDirection(glm::vec3(1, 0, 0));  // local X is now world -Z
  object.SetPosition(glm::vec3(1, 2, 3));

  // The angle is absolute, but the object turns by its difference from the previous angle. From 0
  // to 90, up takes the old direction (1, 0, 0) and the direction becomes the old up negated, (0,
  // -1, 0).
  object.SetPitchAngle(90);
  EXPECT_FLOAT_EQ(object.PitchAngle(), 90);
  ExpectNear(object.Up(), glm::vec3(1, 0, 0));
  ExpectNear(object.Direction(), glm::vec3(0, -1, 0));
  ExpectNear(glm::vec3(object.Matrix()[0]), glm::vec3(0, 0, -1));
  ExpectNear(object.Position(), glm::vec3(1, 2, 3));

  object.SetPitchAngle(90);  // no change, no turn
  ExpectNear(object.Direction(), glm::vec3(0, -1, 0));
  // The change is now -90, which must undo the first turn.
  object.SetPitchAngle(0);
  ExpectNear(object.Up(), glm::vec3(0, 1, 0));
  ExpectNear(object.Direction(), glm::vec3(1, 0, 0));
}

// Pitch, turn and roll in that order, each about the object's own axis as it is after the one before.
TEST(SceneObjectPitch, TurnAndRollTurnAboutTheLocalYAndZAxesAfterThePitch) {
  TGLBaseSceneObject object;
  object.SetTurnAngle(90);  // right-handed about Y: local Z turns toward local X (world +X)
  ExpectNear(object.Direction(), glm::vec3(1, 0, 0));
  ExpectNear(glm::vec3(object.Matrix()[0]), glm::vec3(0, 0, -1));
  object.SetTurnAngle(0);
  object.SetRollAngle(90);  // about Z: local X turns toward local Y
  ExpectNear(glm::vec3(object.Matrix()[0]), glm::vec3(0, 1, 0));
  ExpectNear(object.Up(), glm::vec3(-1, 0, 0));
  EXPECT_FLOAT_EQ(object.RollAngle(), 90);

  TGLBaseSceneObject ordered;
  ordered.SetPitchAngle(90);  // local Z now world -Y, local Y world +Z
  ordered.SetTurnAngle(90);   // about the pitched Y (world +Z): local Z turns toward local X (world +X)
  ExpectNear(ordered.Direction(), glm::vec3(1, 0, 0));
  ExpectNear(ordered.Up(), glm::vec3(0, 0, 1));
}

TEST(SceneObjectPitch, ATorusPitchedBy90RingsItsCylindersAxis) {
  TGLCylinder cylinder;
  cylinder.SetDirection(glm::vec3(1, 0, 0));
  cylinder.SetUp(glm::vec3(0, 0, 1));  // the cylinder's axis (local Y) along world Z, like a wheel
  auto* tyre = cylinder.AddNewChild<TGLTorus>();
  tyre->SetPitchAngle(90);

  // The torus rings its local Z axis, which must now lie along the cylinder's axis.
  const glm::vec3 ringAxis = glm::normalize(glm::vec3(tyre->AbsoluteMatrix()[2]));
  // The pitch sends the torus's Z to the cylinder's negative Y, here (0, 0, -1), so the dot
  // product is -1. A ring looks the same from both sides, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(ringAxis, glm::vec3(0, 0, 1))), 1.0f, 1e-5f);
}

}  // namespace
