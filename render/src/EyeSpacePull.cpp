/*
 * The scale stands left of the view matrix, so it acts after it, about the eye and not the world
 * origin.
 */
#include "render/EyeSpacePull.h"

#include <glm/gtc/matrix_transform.hpp>

glm::mat4 PulledTowardEye(const glm::mat4& view) {
  return glm::scale(glm::mat4(1.0f), glm::vec3(kEyeSpacePull)) * view;
}
