#include "render/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace {

// Fewer segments than these do not enclose a volume.
constexpr int kMinAround = 3;
constexpr int kMinSphereStacks = 2;
constexpr int kMinAlong = 1;

unsigned AddVertex(TMeshObject& mesh, const glm::vec3& position, const glm::vec3& normal) {
  mesh.Vertices().push_back(position);
  mesh.Normals().push_back(normal);
  return static_cast<unsigned>(mesh.Vertices().size() - 1);
}

// Faces of a grid of (columns + 1) x (rows + 1) vertices added row by row from `first`, where a
// step along a row and then a step to the next row turn counter-clockwise seen from outside.
void AddGridFaces(TMeshObject& mesh, unsigned first, int columns, int rows) {
  const unsigned stride = static_cast<unsigned>(columns) + 1;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const unsigned a = first + static_cast<unsigned>(row) * stride + static_cast<unsigned>(column);
      const unsigned b = a + 1, c = a + 1 + stride, d = a + stride;
      mesh.Faces().push_back({a, b, c});
      mesh.Faces().push_back({a, c, d});
    }
  }
}

glm::vec3 AroundY(float angle, float radius, float y) {
  return glm::vec3(radius * std::sin(angle), y, radius * std::cos(angle));
}

// The outward normal of a cone's side that narrows by `narrowing` over `height`; straight out for a
// side without height, whose slope is undefined.
glm::vec3 SideNormal(float angle, float height, float narrowing) {
  const glm::vec3 normal = AroundY(angle, height, narrowing);
  return glm::length(normal) > 0.0f ? glm::normalize(normal) : AroundY(angle, 1.0f, 0.0f);
}

// The side of a truncated cone around the Y axis from (bottomY, bottomRadius) to (topY, topRadius).
void AddFrustumSide(TMeshObject& mesh, float bottomY, float topY, float bottomRadius, float topRadius, int slices,
                    int stacks) {
  const float height = topY - bottomY;
  const unsigned first = static_cast<unsigned>(mesh.Vertices().size());
  for (int stack = 0; stack <= stacks; ++stack) {
    const float t = static_cast<float>(stack) / static_cast<float>(stacks);
    const float y = bottomY + t * height;
    const float radius = bottomRadius + t * (topRadius - bottomRadius);
    for (int slice = 0; slice <= slices; ++slice) {
      const float angle = glm::two_pi<float>() * static_cast<float>(slice) / static_cast<float>(slices);
      const glm::vec3 normal = SideNormal(angle, height, bottomRadius - topRadius);
      AddVertex(mesh, AroundY(angle, radius, y), normal);
    }
  }
  AddGridFaces(mesh, first, slices, stacks);
}

// A flat disc in the plane y, facing +Y or -Y. Nothing for a radius of 0.
void AddDisc(TMeshObject& mesh, float y, float radius, int slices, bool facingUp) {
  if (radius <= 0.0f) return;
  const glm::vec3 normal(0.0f, facingUp ? 1.0f : -1.0f, 0.0f);
  const unsigned centre = AddVertex(mesh, glm::vec3(0.0f, y, 0.0f), normal);
  for (int slice = 0; slice <= slices; ++slice) {
    const float angle = glm::two_pi<float>() * static_cast<float>(slice) / static_cast<float>(slices);
    AddVertex(mesh, AroundY(angle, radius, y), normal);
  }
  for (unsigned slice = 0; slice < static_cast<unsigned>(slices); ++slice) {
    const unsigned a = centre + 1 + slice, b = a + 1;
    mesh.Faces().push_back(facingUp ? glm::uvec3(centre, a, b) : glm::uvec3(centre, b, a));
  }
}

// One face of a box: normal n, in-plane unit axes a and b with a x b = n, half extents along each.
void AddBoxFace(TMeshObject& mesh, const glm::vec3& n, const glm::vec3& a, const glm::vec3& b,
                const glm::vec3& halfExtents) {
  const glm::vec3 centre = n * glm::dot(glm::abs(n), halfExtents);
  const glm::vec3 alongA = a * glm::dot(a, halfExtents);
  const glm::vec3 alongB = b * glm::dot(b, halfExtents);
  const unsigned first = AddVertex(mesh, centre - alongA - alongB, n);
  AddVertex(mesh, centre + alongA - alongB, n);
  AddVertex(mesh, centre + alongA + alongB, n);
  AddVertex(mesh, centre - alongA + alongB, n);
  mesh.Faces().push_back({first, first + 1, first + 2});
  mesh.Faces().push_back({first, first + 2, first + 3});
}

// Turns a mesh built along Y so that it lies along Z (a right-handed quarter turn about X, which
// keeps the faces' winding).
void TurnYToZ(TMeshObject& mesh) {
  const auto turn = [](glm::vec3& v) { v = glm::vec3(v.x, -v.z, v.y); };
  std::for_each(mesh.Vertices().begin(), mesh.Vertices().end(), turn);
  std::for_each(mesh.Normals().begin(), mesh.Normals().end(), turn);
}

}  // namespace

TMeshObject BuildCubeMesh(const TGLCube& cube) {
  const glm::vec3 half = 0.5f * glm::vec3(cube.CubeWidth(), cube.CubeHeight(), cube.CubeDepth());
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  TMeshObject mesh;
  AddBoxFace(mesh, x, y, z, half);
  AddBoxFace(mesh, -x, z, y, half);
  AddBoxFace(mesh, y, z, x, half);
  AddBoxFace(mesh, -y, x, z, half);
  AddBoxFace(mesh, z, x, y, half);
  AddBoxFace(mesh, -z, y, x, half);
  return mesh;
}

TMeshObject BuildSphereMesh(const TGLSphere& sphere) {
  const int slices = std::max(sphere.Slices(), kMinAround);
  const int stacks = std::max(sphere.Stacks(), kMinSphereStacks);
  TMeshObject mesh;
  for (int stack = 0; stack <= stacks; ++stack) {
    // From the south pole (-Y) to the north pole (+Y).
    const float latitude = glm::pi<float>() * (static_cast<float>(stack) / static_cast<float>(stacks) - 0.5f);
    for (int slice = 0; slice <= slices; ++slice) {
      const float longitude = glm::two_pi<float>() * static_cast<float>(slice) / static_cast<float>(slices);
      const glm::vec3 normal = AroundY(longitude, std::cos(latitude), std::sin(latitude));
      AddVertex(mesh, sphere.Radius() * normal, normal);
    }
  }
  AddGridFaces(mesh, 0, slices, stacks);
  return mesh;
}

TMeshObject BuildCylinderMesh(const TGLCylinder& cylinder) {
  const int slices = std::max(cylinder.Slices(), kMinAround);
  const int stacks = std::max(cylinder.Stacks(), kMinAlong);
  const float top = 0.5f * cylinder.Height();
  TMeshObject mesh;
  AddFrustumSide(mesh, -top, top, cylinder.BottomRadius(), cylinder.TopRadius(), slices, stacks);
  AddDisc(mesh, -top, cylinder.BottomRadius(), slices, false);
  AddDisc(mesh, top, cylinder.TopRadius(), slices, true);
  return mesh;
}

TMeshObject BuildTorusMesh(const TGLTorus& torus) {
  const int rings = std::max(torus.Rings(), kMinAround);
  const int sides = std::max(torus.Sides(), kMinAround);
  TMeshObject mesh;
  for (int side = 0; side <= sides; ++side) {
    const float tubeAngle = glm::two_pi<float>() * static_cast<float>(side) / static_cast<float>(sides);
    for (int ring = 0; ring <= rings; ++ring) {
      const float ringAngle = glm::two_pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
      const glm::vec3 radial(std::cos(ringAngle), std::sin(ringAngle), 0.0f);
      const glm::vec3 normal = std::cos(tubeAngle) * radial + glm::vec3(0.0f, 0.0f, std::sin(tubeAngle));
      AddVertex(mesh, torus.MajorRadius() * radial + torus.MinorRadius() * normal, normal);
    }
  }
  AddGridFaces(mesh, 0, rings, sides);
  return mesh;
}

TMeshObject BuildArrowLineMesh(const TGLArrowLine& arrow) {
  const int slices = std::max(arrow.Slices(), kMinAround);
  const float top = 0.5f * arrow.Height();
  TMeshObject mesh;
  // The shaft is closed at both ends, also where a head covers the end: each part then encloses
  // a volume of its own.
  AddFrustumSide(mesh, -top, top, arrow.BottomRadius(), arrow.TopRadius(), slices, kMinAlong);
  AddDisc(mesh, top, arrow.TopRadius(), slices, true);
  AddDisc(mesh, -top, arrow.BottomRadius(), slices, false);
  if (arrow.TopArrowHeadHeight() > 0.0f && arrow.TopArrowHeadRadius() > 0.0f) {
    AddFrustumSide(mesh, top, top + arrow.TopArrowHeadHeight(), arrow.TopArrowHeadRadius(), 0.0f, slices, kMinAlong);
    AddDisc(mesh, top, arrow.TopArrowHeadRadius(), slices, false);
  }
  if (arrow.BottomArrowHeadHeight() > 0.0f && arrow.BottomArrowHeadRadius() > 0.0f) {
    const float tip = -top - arrow.BottomArrowHeadHeight();
    AddFrustumSide(mesh, tip, -top, 0.0f, arrow.BottomArrowHeadRadius(), slices, kMinAlong);
    AddDisc(mesh, -top, arrow.BottomArrowHeadRadius(), slices, true);
  }
  TurnYToZ(mesh);
  return mesh;
}
