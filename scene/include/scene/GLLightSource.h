#pragma once
// A positional light at the object's position, with OpenGL's light parameters and defaults.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "scene/GLBaseSceneObject.h"
#include "scene/GLMaterial.h"

class TGLLightSource : public TGLBaseSceneObject {
 public:
  TGLObjectKind Kind() const override { return okLightSource; }

  // In the light's parent's frame, like its position.
  const glm::vec3& SpotDirection() const { return FSpotDirection; }
  void SetSpotDirection(const glm::vec3& direction) { FSpotDirection = direction; }
  // Half-angle of the light cone in degrees, 0..90; 180 (the default) lights in every direction.
  float SpotCutOff() const { return FSpotCutOff; }
  void SetSpotCutOff(float degrees) { FSpotCutOff = degrees; }

  float ConstAttenuation() const { return FConstAttenuation; }
  void SetConstAttenuation(float value) { FConstAttenuation = value; }
  float LinearAttenuation() const { return FLinearAttenuation; }
  void SetLinearAttenuation(float value) { FLinearAttenuation = value; }
  float QuadraticAttenuation() const { return FQuadraticAttenuation; }
  void SetQuadraticAttenuation(float value) { FQuadraticAttenuation = value; }

  TGLColor& Ambient() { return FAmbient; }
  const TGLColor& Ambient() const { return FAmbient; }
  TGLColor& Diffuse() { return FDiffuse; }
  const TGLColor& Diffuse() const { return FDiffuse; }
  TGLColor& Specular() { return FSpecular; }
  const TGLColor& Specular() const { return FSpecular; }

 private:
  glm::vec3 FSpotDirection{0.0f, 0.0f, -1.0f};
  float FSpotCutOff = 180.0f;
  float FConstAttenuation = 1.0f;
  float FLinearAttenuation = 0.0f;
  float FQuadraticAttenuation = 0.0f;
  TGLColor FAmbient{glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)};
  TGLColor FDiffuse{glm::vec4(1.0f, 1.0f, 1.0f, 1.0f)};
  TGLColor FSpecular{glm::vec4(1.0f, 1.0f, 1.0f, 1.0f)};
};
