/*
 * Checks the primitive mesh builders against exact bounds and volumes, and their normals against
 * the winding of the faces. Each row of kMeshCases pairs a builder call with its expected values,
 * and both parameterised tests run on every row. A separate test passes segment counts too small
 * to form a solid.
 */
#include "render/PrimitiveMeshes.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace {

constexpr float kPi = glm::pi<float>();

struct TMeshCase {
  const char* name;
  std::function<TMeshObject()> build;
  glm::vec3 boundsMin, boundsMax;
  float volume;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// struct's bytes.
void PrintTo(const TMeshCase& c, std::ostream* os) { *os << c.name; }

// By the divergence theorem; positive only for a closed mesh whose faces wind outward.
float EnclosedVolume(const TMeshObject& mesh) {
  float sixTimes = 0.0f;
  for (const glm::uvec3& f : mesh.Faces()) {
    const auto& v = mesh.Vertices();
    // Six times the signed volume of the tetrahedron between the face and the origin. On a closed
    // mesh the parts outside cancel, so the origin need not lie inside.
    sixTimes += glm::dot(v[f.x], glm::cross(v[f.y], v[f.z]));
  }
  return sixTimes / 6.0f;
}

TMeshObject Cube() {
  TGLCube cube;
  cube.SetCubeWidth(4);
  cube.SetCubeHeight(1);
  cube.SetCubeDepth(2);
  return BuildCubeMesh(cube);
}

TMeshObject Sphere() {
  TGLSphere sphere;
  sphere.SetRadius(2);
  sphere.SetSlices(64);
  sphere.SetStacks(32);
  return BuildSphereMesh(sphere);
}

// Height 4 spans -2 to 2 along Y. The volume is pi * h / 3 * (R * R + R * r + r * r): radii 2 and
// 1 give pi * 4 / 3 * (4 + 2 + 1).
TMeshObject Cylinder(float bottomRadius, float topRadius) {
  TGLCylinder cylinder;
  cylinder.SetBottomRadius(bottomRadius);
  cylinder.SetTopRadius(topRadius);
  cylinder.SetHeight(4);
  cylinder.SetSlices(64);
  cylinder.SetStacks(3);
  return BuildCylinderMesh(cylinder);
}

TMeshObject Torus() {
  TGLTorus torus;
  torus.SetMajorRadius(2);
  torus.SetMinorRadius(0.5f);
  torus.SetRings(64);
  torus.SetSides(32);
  return BuildTorusMesh(torus);
}

// The heads add to the height: the shaft spans -5 to 5, so heads of 5 and 3 stretch the arrow from
// -8 to 10.
TMeshObject Arrow(bool heads) {
  TGLArrowLine arrow;
  arrow.SetHeight(10);
  arrow.SetTopRadius(1);
  arrow.SetBottomRadius(1);
  arrow.SetTopArrowHeadHeight(heads ? 5 : 0);
  arrow.SetTopArrowHeadRadius(2);
  arrow.SetBottomArrowHeadHeight(heads ? 3 : 0);
  arrow.SetBottomArrowHeadRadius(1.5f);
  arrow.SetSlices(64);
  return BuildArrowLineMesh(arrow);
}

// The exact volumes; the tessellations below lose less than 1 % of them.
const TMeshCase kMeshCases[] = {
    {"Cube", Cube, {-2, -0.5f, -1}, {2, 0.5f, 1}, 8},
    {"Sphere", Sphere, {-2, -2, -2}, {2, 2, 2}, 4.0f / 3.0f * kPi * 8},
    {"CylinderAlongY", [] { return Cylinder(2, 2); }, {-2, -2, -2}, {2, 2, 2}, kPi * 4 * 4},
    {"TaperedCylinder", [] { return Cylinder(2, 1); }, {-2, -2, -2}, {2, 2, 2}, kPi * 4 / 3 * (4 + 2 + 1)},
    {"ConeWithoutTopCap", [] { return Cylinder(2, 0); }, {-2, -2, -2}, {2, 2, 2}, kPi * 4 * 4 / 3},
    {"TorusAroundZ", Torus, {-2.5f, -2.5f, -0.5f}, {2.5f, 2.5f, 0.5f}, 2 * kPi* kPi * 2 * 0.25f},
    {"ArrowAlongZWithHeads",
     [] { return Arrow(true); },
     {-2, -2, -8},
     {2, 2, 10},
     kPi * 10 + kPi * 4 * 5 / 3 + kPi * 2.25f * 3 / 3},
    {"ArrowWithoutHeads", [] { return Arrow(false); }, {-1, -1, -5}, {1, 1, 5}, kPi * 10},
};

class PrimitiveMesh : public ::testing::TestWithParam<TMeshCase> {};

TEST_P(PrimitiveMesh, FillsItsBoundsAndEnclosesItsVolume) {
  const TMeshCase& c = GetParam();
  const TMeshObject mesh = c.build();
  // Each bound starts at the opposite extreme, so the first vertex replaces both; a mesh without
  // vertices keeps them and fails the comparison.
  glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
  for (const glm::vec3& v : mesh.Vertices()) {
    low = glm::min(low, v);
    high = glm::max(high, v);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(low[axis], c.boundsMin[axis], 1e-4f) << "lowest along axis " << axis;
    EXPECT_NEAR(high[axis], c.boundsMax[axis], 1e-4f) << "highest along axis " << axis;
  }
  EXPECT_NEAR(EnclosedVolume(mesh), c.volume, 0.01f * c.volume);
}

TEST_P(PrimitiveMesh, HasUnitNormalsThatAgreeWithTheWinding) {
  const TMeshObject mesh = GetParam().build();
  ASSERT_EQ(mesh.Normals().size(), mesh.Vertices().size());
  for (const glm::vec3& n : mesh.Normals()) ASSERT_NEAR(glm::length(n), 1.0f, 1e-5f);
  const auto& v = mesh.Vertices();
  const auto& n = mesh.Normals();
  for (const glm::uvec3& f : mesh.Faces()) {
    // An assertion, not an expectation: a bad index must end the test before it reads past the
    // vertices or the equally long normals.
    ASSERT_LT(std::max({f.x, f.y, f.z}), v.size());
    const glm::vec3 faceNormal = glm::cross(v[f.y] - v[f.x], v[f.z] - v[f.x]);
    // Faces at a cone's tip have no area and no direction to agree with.
    if (glm::length(faceNormal) < 1e-6f) continue;
    // On a curved surface each vertex normal leans away from the face's own, so their sum is
    // compared, and only by sign.
    ASSERT_GT(glm::dot(faceNormal, n[f.x] + n[f.y] + n[f.z]), 0.0f)
        << "face " << f.x << ", " << f.y << ", " << f.z << " winds against its normals";
  }
}

// The row's name becomes part of the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveMesh, ::testing::ValuesIn(kMeshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveMesh, TooFewSegmentsStillEncloseAVolume) {
  TGLSphere sphere;
  sphere.SetSlices(0);
  sphere.SetStacks(-3);
  TGLTorus torus;
  torus.SetRings(1);
  torus.SetSides(0);
  TGLCylinder cylinder;
  cylinder.SetSlices(2);
  cylinder.SetStacks(0);
  EXPECT_GT(EnclosedVolume(BuildSphereMesh(sphere)), 0.0f);
  EXPECT_GT(EnclosedVolume(BuildTorusMesh(torus)), 0.0f);
  EXPECT_GT(EnclosedVolume(BuildCylinderMesh(cylinder)), 0.0f);
}

}  // namespace
