#pragma once
// A list of named materials that scene descriptions can refer to by name.
#include <cstddef>
#include <deque>
#include <string>
#include <utility>

#include "scene/GLMaterial.h"

class TGLLibMaterial {
 public:
  explicit TGLLibMaterial(std::string name) : FName(std::move(name)) {}

  const std::string& Name() const { return FName; }
  TGLMaterial& Material() { return FMaterial; }
  const TGLMaterial& Material() const { return FMaterial; }

 private:
  std::string FName;
  TGLMaterial FMaterial;
};

class TGLMaterialLibrary {
 public:
  // Appends a material with default settings. Names are unique: a name already present is an
  // ordinary error (vorlix::Exception). The returned reference stays valid for the library's life.
  TGLLibMaterial& AddMaterial(std::string name);
  std::size_t Count() const { return FMaterials.size(); }
  // The material at index i (0 <= i < Count()); asserts on a bad index.
  TGLLibMaterial& Materials(std::size_t i);
  // Null when no material has that name.
  TGLLibMaterial* LibMaterialByName(const std::string& name);

 private:
  std::deque<TGLLibMaterial> FMaterials;  // a deque keeps references stable as it grows
};
