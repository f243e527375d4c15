#include "scene/GLCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "base/Errors.h"

namespace {

constexpr char SBadViewportSize[] = "Viewport width and height must be positive";

// Below this length of u x w the up axis and the view line count as parallel.
constexpr float kDegeneratePitchAxis = 0.001f;
// Keeps the orbit off the poles, where looking at the target with +Y up is undefined.
constexpr float kPitchMargin = 0.025f;
// Pixels per unit of focal length: twice the millimetres-to-pixels factor of a 96 dpi screen.
constexpr float kFocalLengthToPixels = 2.0f * 96.0f / 25.4f;

// Right-handed: a positive angle turns v counter-clockwise as seen from the tip of the unit axis.
glm::vec3 Rotated(const glm::vec3& v, float radians, const glm::vec3& axis) {
  return glm::angleAxis(radians, axis) * v;
}

}  // namespace

void TGLCamera::MoveToAbsolute(const glm::vec3& p) {
  const TGLBaseSceneObject* parent = Parent();
  SetPosition(parent ? glm::vec3(glm::inverse(parent->AbsoluteMatrix()) * glm::vec4(p, 1.0f)) : p);
}

glm::vec3 TGLCamera::EyeAbove(const glm::vec3& target, float distance, glm::vec3 w) const {
  if (FLowestEyeHeight && target.y + distance * w.y < *FLowestEyeHeight) {
    // Never quite straight up, where the pitch axis and the view's up are undefined.
    const float height = std::min((*FLowestEyeHeight - target.y) / distance, std::cos(kPitchMargin));
    glm::vec3 heading(w.x, 0.0f, w.z);
    // Straight below the target any heading will do.
    heading = glm::length(heading) < kDegeneratePitchAxis ? glm::vec3(0, 0, 1) : glm::normalize(heading);
    w = heading * std::sqrt(1.0f - height * height) + glm::vec3(0, height, 0);
  }
  return target + distance * w;
}

void TGLCamera::MoveAroundTarget(float pitchDelta, float turnDelta) {
  if (!FTargetObject) return;
  const glm::vec3 target = FTargetObject->AbsolutePosition();
  const glm::vec3 offset = AbsolutePosition() - target;
  const float distance = glm::length(offset);
  if (distance == 0.0f) return;
  const glm::vec3 w = offset / distance;
  const glm::vec3 u = AbsoluteUp();

  glm::vec3 r = glm::cross(u, w);
  r = glm::length(r) < kDegeneratePitchAxis ? glm::vec3(1, 0, 0) : glm::normalize(r);
  // Rounding can push |u . w| past 1, where acos has no value.
  const float pitchNow = std::acos(std::clamp(glm::dot(u, w), -1.0f, 1.0f));
  const float pitch = std::clamp(pitchNow + glm::radians(pitchDelta), kPitchMargin, glm::pi<float>() - kPitchMargin);

  const glm::vec3 pitched = Rotated(u, pitch, r);
  const glm::vec3 newW = Rotated(pitched, glm::radians(turnDelta), u);
  MoveToAbsolute(EyeAbove(target, distance, newW));
}

void TGLCamera::AdjustDistanceToTarget(float ratio) {
  if (!FTargetObject) return;
  const glm::vec3 target = FTargetObject->AbsolutePosition();
  const glm::vec3 offset = ratio * (AbsolutePosition() - target);
  const float distance = glm::length(offset);
  MoveToAbsolute(distance > 0.0f ? EyeAbove(target, distance, offset / distance) : target + offset);
}

glm::mat4 TGLCamera::ViewMatrix() const {
  const glm::mat4 absolute = AbsoluteMatrix();
  const glm::vec3 eye(absolute[3]);
  glm::vec3 forward = glm::vec3(absolute[2]);
  glm::vec3 up = glm::vec3(absolute[1]);
  if (FTargetObject && FTargetObject->AbsolutePosition() != eye) {
    forward = FTargetObject->AbsolutePosition() - eye;
    up = glm::vec3(0, 1, 0);
    // Straight above or below the target +Y cannot serve as up; any horizontal axis will do.
    if (glm::length(glm::cross(glm::normalize(forward), up)) < 1e-6f) up = glm::vec3(0, 0, -1);
  }
  return glm::lookAt(eye, eye + forward, up);
}

glm::mat4 TGLCamera::ProjectionMatrix(float viewportWidth, float viewportHeight) const {
  VX_ASSERT_MSG(viewportWidth > 0.0f && viewportHeight > 0.0f, SBadViewportSize);
  const float pixelsAtUnitDistance = FFocalLength * kFocalLengthToPixels;
  const float halfWidth = FNearPlane * 0.5f * viewportWidth / pixelsAtUnitDistance;
  const float halfHeight = FNearPlane * 0.5f * viewportHeight / pixelsAtUnitDistance;
  return glm::frustum(-halfWidth, halfWidth, -halfHeight, halfHeight, FNearPlane, FDepthOfView);
}
