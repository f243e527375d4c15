#pragma once
// The camera a view renders through, with the mouse-driven orbit and distance operations as
// plain math, so that they are testable without a window.
#include <optional>

#include <glm/mat4x4.hpp>

#include "scene/GLBaseSceneObject.h"

class TGLCamera : public TGLBaseSceneObject {
 public:
  TGLObjectKind Kind() const override { return okCamera; }

  // The object the camera looks at, or null; not owned. The camera is not told when the target
  // is deleted: whoever deletes an object the camera may point at clears or replaces the target
  // first (the main window does this for the robot's hull).
  TGLBaseSceneObject* TargetObject() const { return FTargetObject; }
  void SetTargetObject(TGLBaseSceneObject* target) { FTargetObject = target; }

  // Sets the projection: a focal length of 50 shows about 70 degrees across 530 pixels, and the
  // scale stays the same when the view is resized (a larger view shows a wider angle).
  float FocalLength() const { return FFocalLength; }
  void SetFocalLength(float focalLength) { FFocalLength = focalLength; }
  // Distance from the camera to the far clipping plane.
  float DepthOfView() const { return FDepthOfView; }
  void SetDepthOfView(float depth) { FDepthOfView = depth; }
  // Distance from the camera to the near clipping plane.
  float NearPlane() const { return FNearPlane; }
  void SetNearPlane(float nearPlane) { FNearPlane = nearPlane; }

  // The lowest absolute height (y) that orbiting and moving the camera leave its eye at: the top
  // of the ground plus a margin, so that the camera never looks from under the ground. None by
  // default (the eye goes anywhere).
  std::optional<float> LowestEyeHeight() const { return FLowestEyeHeight; }
  void SetLowestEyeHeight(std::optional<float> height) { FLowestEyeHeight = height; }

  // Orbits the camera around its target, angles in degrees. With T the target's and C the
  // camera's absolute position, d = |C - T|, w = (C - T) / d and u the camera's absolute up axis:
  // the pitch axis is r = u x w normalised, or (1, 0, 0) when |u x w| < 0.001; the pitch angle
  // arccos(u . w) + pitchDelta is clamped to [0.025, pi - 0.025] radians; the new w is u rotated
  // about r by that angle, then about u by turnDelta (both right-handed). Then the eye is kept at
  // the lowest eye height h: where T.y + d * w.y < h, w is raised in its vertical plane (its
  // horizontal heading kept) until w.y = (h - T.y) / d, or to 0.025 radians off straight up when
  // even that is not high enough. With u = +Y this bounds the pitch angle by
  // arccos((h - T.y) / d). The camera moves to T + d * w, expressed in its parent's frame.
  // Nothing happens without a target or when the camera sits exactly on it. Only the position
  // changes.
  void MoveAroundTarget(float pitchDelta, float turnDelta);
  // Moves the camera to T + ratio * (C - T) (in its parent's frame): the distance to the target
  // is multiplied by ratio, the direction kept, except that an eye that would end below the lowest
  // eye height is raised as the orbit raises it. Nothing happens without a target.
  void AdjustDistanceToTarget(float ratio);

  // World-to-eye matrix: from the camera's absolute position toward its target with +Y up.
  // Without a target it looks along its own absolute direction with its own up axis.
  glm::mat4 ViewMatrix() const;
  // Eye-to-clip matrix for a view of the given size in pixels (both > 0).
  glm::mat4 ProjectionMatrix(float viewportWidth, float viewportHeight) const;

 private:
  // Places the camera at the absolute position p, in its parent's frame.
  void MoveToAbsolute(const glm::vec3& p);
  // The eye at distance from target along direction w (unit), raised to the lowest eye height.
  glm::vec3 EyeAbove(const glm::vec3& target, float distance, glm::vec3 w) const;

  TGLBaseSceneObject* FTargetObject = nullptr;
  float FFocalLength = 50.0f;
  float FDepthOfView = 100.0f;
  float FNearPlane = 0.5f;
  std::optional<float> FLowestEyeHeight;
};
