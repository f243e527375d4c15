#pragma once
// Lines that lie on the very surfaces they mark (the world origin's axes in the ground's top face,
// the outlines of collision shapes) have the depth of those surfaces, but a line's depth and its
// face's depth are interpolated differently: at equal depth the face hides much of the line (a
// quarter of the ball's outline sinks into the ball). Such lines are drawn with eye space scaled
// about the eye by kEyeSpacePull: each vertex keeps its pixel (the perspective division cancels
// the scale) and comes nearer by a fixed fraction of its distance, as a pixel's footprint grows
// with distance.
#include <glm/mat4x4.hpp>

// Half a percent: on the start view (distance 100) a line comes 0.5 nearer. With 4x multisampling
// every collider outline on a surface facing the camera shows from 0.998 to 0.98, while outlines
// behind the ball, the wheels or the ground's top stay hidden; from about 0.95, lines behind the
// robot's thin parts show through.
inline constexpr float kEyeSpacePull = 0.995f;

// The view matrix followed by the pull: world coordinates to pulled eye coordinates.
glm::mat4 PulledTowardEye(const glm::mat4& view);
