#pragma once
// Turns the scene's light sources into OpenGL's fixed-function lights.
#include <vector>

#include <glm/mat4x4.hpp>

#include "SceneTraversal.h"

// OpenGL's fixed-function pipeline has this many lights; later lights of the scene are ignored.
inline constexpr int kMaxGLLights = 8;

// Switches every GL light off, then sets and switches on one per item (up to kMaxGLLights) as a
// positional spot light in world space. Leaves GL_MODELVIEW in an undefined state.
void SetUpLights(const std::vector<TLightItem>& lights, const glm::mat4& view);
