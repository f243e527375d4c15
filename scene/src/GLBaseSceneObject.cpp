#include "scene/GLBaseSceneObject.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "base/Errors.h"

namespace {

constexpr char SChildIndexOutOfRange[] = "Child index out of range";
constexpr char SZeroDirection[] = "Direction must not be the zero vector";
constexpr char SZeroUp[] = "Up must not be the zero vector";

// Below this length a cross product of unit vectors counts as parallel input.
constexpr float kParallelEpsilon = 1e-6f;

glm::vec3 AnyPerpendicular(const glm::vec3& v) {
  const glm::vec3 axis = std::abs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  return glm::normalize(glm::cross(v, axis));
}

}  // namespace

TGLBaseSceneObject::TGLBaseSceneObject() = default;

TGLBaseSceneObject::~TGLBaseSceneObject() {
  if (FParent) FParent->Detach(this);
  DeleteChildren();
}

void TGLBaseSceneObject::Adopt(std::unique_ptr<TGLBaseSceneObject> child) {
  child->FParent = this;
  FChildren.push_back(child.get());  // if this throws, child still owns the object and frees it
  child.release();
}

void TGLBaseSceneObject::Detach(TGLBaseSceneObject* child) {
  const auto it = std::find(FChildren.begin(), FChildren.end(), child);
  if (it != FChildren.end()) FChildren.erase(it);
  child->FParent = nullptr;
}

TGLBaseSceneObject* TGLBaseSceneObject::Children(std::size_t i) const {
  VX_ASSERT_MSG(i < FChildren.size(), SChildIndexOutOfRange);
  return FChildren[i];
}

void TGLBaseSceneObject::DeleteChildren() {
  // Children are detached before deletion so that their destructors do not search this list.
  const std::vector<TGLBaseSceneObject*> children = std::exchange(FChildren, {});
  for (TGLBaseSceneObject* child : children) {
    child->FParent = nullptr;
    delete child;
  }
}

glm::mat4 TGLBaseSceneObject::AbsoluteMatrix() const { return FParent ? FParent->AbsoluteMatrix() * FMatrix : FMatrix; }

glm::vec3 TGLBaseSceneObject::AbsolutePosition() const { return glm::vec3(AbsoluteMatrix()[3]); }

glm::vec3 TGLBaseSceneObject::AbsoluteUp() const { return glm::normalize(glm::vec3(AbsoluteMatrix()[1])); }

glm::vec3 TGLBaseSceneObject::Position() const { return glm::vec3(FMatrix[3]); }

void TGLBaseSceneObject::SetPosition(const glm::vec3& position) { FMatrix[3] = glm::vec4(position, 1.0f); }

glm::vec3 TGLBaseSceneObject::Direction() const { return glm::vec3(FMatrix[2]); }

glm::vec3 TGLBaseSceneObject::Up() const { return glm::vec3(FMatrix[1]); }

void TGLBaseSceneObject::SetDirection(const glm::vec3& direction) {
  VX_ASSERT_MSG(glm::length(direction) > 0.0f, SZeroDirection);
  SetFrame(direction, Up());
}

void TGLBaseSceneObject::SetUp(const glm::vec3& up) {
  VX_ASSERT_MSG(glm::length(up) > 0.0f, SZeroUp);
  SetFrame(Direction(), up);
}

// Rebuilds an orthonormal right-handed frame (X = Y x Z) with Z along direction and Y as close
// to upHint as possible. When upHint is parallel to the direction, the old X axis decides.
void TGLBaseSceneObject::SetFrame(const glm::vec3& direction, const glm::vec3& upHint) {
  const glm::vec3 z = glm::normalize(direction);
  glm::vec3 x = glm::cross(upHint, z);
  if (glm::length(x) < kParallelEpsilon * glm::length(upHint)) {
    const glm::vec3 oldX(FMatrix[0]);
    x = oldX - glm::dot(oldX, z) * z;
    if (glm::length(x) < kParallelEpsilon) x = AnyPerpendicular(z);
  }
  x = glm::normalize(x);
  const glm::vec3 y = glm::cross(z, x);
  FMatrix[0] = glm::vec4(x, 0.0f);
  FMatrix[1] = glm::vec4(y, 0.0f);
  FMatrix[2] = glm::vec4(z, 0.0f);
}

void TGLBaseSceneObject::SetPitchAngle(float degrees) {
  const float change = degrees - FPitchAngle;
  FMatrix = glm::rotate(FMatrix, glm::radians(change), glm::vec3(1, 0, 0));
  FPitchAngle = degrees;
}

void TGLBaseSceneObject::SetTurnAngle(float degrees) {
  const float change = degrees - FTurnAngle;
  FMatrix = glm::rotate(FMatrix, glm::radians(change), glm::vec3(0, 1, 0));
  FTurnAngle = degrees;
}

void TGLBaseSceneObject::SetRollAngle(float degrees) {
  const float change = degrees - FRollAngle;
  FMatrix = glm::rotate(FMatrix, glm::radians(change), glm::vec3(0, 0, 1));
  FRollAngle = degrees;
}
