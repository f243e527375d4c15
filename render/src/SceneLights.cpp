#include "SceneLights.h"

#include <algorithm>

#include <GL/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/vec4.hpp>

namespace {

// OpenGL takes a cone of 0 to 90 degrees, or 180 for light in every direction. A wider cone than 90
// cannot be given, so it lights in every direction rather than raising GL_INVALID_VALUE.
float GLSpotCutOff(float degrees) {
  constexpr float kMaxCone = 90.0f, kOmnidirectional = 180.0f;
  return degrees > kMaxCone ? kOmnidirectional : std::max(degrees, 0.0f);
}

void SetUpLight(GLenum id, const TLightItem& item, const glm::mat4& view) {
  const TGLLightSource& light = *item.light;
  // Position and direction are in the parent's frame; OpenGL takes them through the modelview
  // matrix at the time of the call, which puts them into eye space the same as the geometry.
  glLoadMatrixf(glm::value_ptr(view * item.parentAbsolute));
  glLightfv(id, GL_POSITION, glm::value_ptr(glm::vec4(light.Position(), 1.0f)));
  glLightfv(id, GL_SPOT_DIRECTION, glm::value_ptr(light.SpotDirection()));
  glLightf(id, GL_SPOT_CUTOFF, GLSpotCutOff(light.SpotCutOff()));
  glLightf(id, GL_CONSTANT_ATTENUATION, light.ConstAttenuation());
  glLightf(id, GL_LINEAR_ATTENUATION, light.LinearAttenuation());
  glLightf(id, GL_QUADRATIC_ATTENUATION, light.QuadraticAttenuation());
  glLightfv(id, GL_AMBIENT, glm::value_ptr(light.Ambient().Color()));
  glLightfv(id, GL_DIFFUSE, glm::value_ptr(light.Diffuse().Color()));
  glLightfv(id, GL_SPECULAR, glm::value_ptr(light.Specular().Color()));
  glEnable(id);
}

}  // namespace

void SetUpLights(const std::vector<TLightItem>& lights, const glm::mat4& view) {
  for (int i = 0; i < kMaxGLLights; ++i) glDisable(GL_LIGHT0 + i);
  const std::size_t count = std::min(lights.size(), static_cast<std::size_t>(kMaxGLLights));
  for (std::size_t i = 0; i < count; ++i) SetUpLight(GL_LIGHT0 + static_cast<GLenum>(i), lights[i], view);
}
