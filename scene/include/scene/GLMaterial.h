#pragma once
// Surface settings of a drawn object, with OpenGL's fixed-function defaults. Plain values: a copy
// of a material is independent of the original.
#include <glm/vec4.hpp>

// A colour with components red, green, blue, alpha in 0..1.
class TGLColor {
 public:
  TGLColor() = default;
  explicit TGLColor(const glm::vec4& color) : FColor(color) {}

  const glm::vec4& Color() const { return FColor; }
  void SetColor(const glm::vec4& color) { FColor = color; }
  float Alpha() const { return FColor.a; }
  void SetAlpha(float alpha) { FColor.a = alpha; }

 private:
  glm::vec4 FColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// The lighting terms of one side of a face.
class TGLFaceProperties {
 public:
  TGLColor& Ambient() { return FAmbient; }
  const TGLColor& Ambient() const { return FAmbient; }
  TGLColor& Diffuse() { return FDiffuse; }
  const TGLColor& Diffuse() const { return FDiffuse; }
  TGLColor& Specular() { return FSpecular; }
  const TGLColor& Specular() const { return FSpecular; }
  TGLColor& Emission() { return FEmission; }
  const TGLColor& Emission() const { return FEmission; }
  // Specular exponent, 0..128 as in OpenGL.
  float Shininess() const { return FShininess; }
  void SetShininess(float shininess) { FShininess = shininess; }

 private:
  TGLColor FAmbient{glm::vec4(0.2f, 0.2f, 0.2f, 1.0f)};
  TGLColor FDiffuse{glm::vec4(0.8f, 0.8f, 0.8f, 1.0f)};
  TGLColor FSpecular{glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)};
  TGLColor FEmission{glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)};
  float FShininess = 0.0f;
};

enum TBlendingMode {
  bmOpaque,        // no blending; alpha is ignored
  bmTransparency,  // source alpha over what is behind
  bmAdditive,      // source colour times alpha added to what is behind
};

class TGLMaterial {
 public:
  TGLFaceProperties& FrontProperties() { return FFrontProperties; }
  const TGLFaceProperties& FrontProperties() const { return FFrontProperties; }
  TBlendingMode BlendingMode() const { return FBlendingMode; }
  void SetBlendingMode(TBlendingMode mode) { FBlendingMode = mode; }
  // Takes all settings of source (the same as copy assignment).
  void Assign(const TGLMaterial& source) { *this = source; }

 private:
  TGLFaceProperties FFrontProperties;
  TBlendingMode FBlendingMode = bmOpaque;
};
