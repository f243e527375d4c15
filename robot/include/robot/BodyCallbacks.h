#pragma once
// The callbacks shared by every body that has a visual: its weight, and its pose copied into the
// scene object held as the body's user data.
struct NewtonBody;

// Force-and-torque callback: adds the body's weight, (0, -9.81 x mass, 0).
void ApplyGravity(NewtonBody* body);

// Transform callback: writes matrix into the local matrix of the body's scene object (its user
// data, a TGLBaseSceneObject*), if it has one. That object must be a child of the scene root or of
// a parent with the identity transform, so that local and world pose agree.
void SetBodyTransform(NewtonBody* body, const float* matrix);

constexpr float kGravity = 9.81f;
