/*
 * Keeps materials under unique names, found by a linear search that gives null for an unknown
 * name.
 */
#include "scene/GLMaterialLibrary.h"

#include "base/Errors.h"

namespace {

constexpr char SDuplicateMaterialName[] = "The material library already holds a material named \"{}\"";
constexpr char SMaterialIndexOutOfRange[] = "Material index out of range";

}  // namespace

TGLLibMaterial& TGLMaterialLibrary::AddMaterial(std::string name) {
  if (LibMaterialByName(name)) throw vorlix::Exception(FormatMessage(SDuplicateMaterialName, name));
  // The name is moved only here, after the search and the error message have read it. Names
  // compare exactly, so "Hull" and "hull" can coexist.
  return FMaterials.emplace_back(std::move(name));
}

TGLLibMaterial& TGLMaterialLibrary::Materials(std::size_t i) {
  VX_ASSERT_MSG(i < FMaterials.size(), SMaterialIndexOutOfRange);
  return FMaterials[i];
}

TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(const std::string& name) {
  for (TGLLibMaterial& material : FMaterials) {
    if (material.Name() == name) return &material;
  }
  return nullptr;
}
