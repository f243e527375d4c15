#pragma once
// A scene object that draws itself with a material of its own.
#include "scene/GLBaseSceneObject.h"
#include "scene/GLMaterial.h"

class TGLCustomSceneObject : public TGLBaseSceneObject {
 public:
  TGLMaterial& Material() { return FMaterial; }
  const TGLMaterial& Material() const { return FMaterial; }

 private:
  TGLMaterial FMaterial;
};
