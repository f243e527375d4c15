#pragma once
// A scene object drawn from triangle meshes read from a model file.
#include <optional>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "scene/GLCustomSceneObject.h"
#include "scene/GLMeshObject.h"

// Bits of TGLFreeForm::AutoCentering. Loading never re-centres: the set is always empty.
enum TMeshAutoCentering : unsigned {
  macCenterX = 1,
  macCenterY = 2,
  macCenterZ = 4,
};
using TMeshAutoCenterings = unsigned;

// Draws all its mesh objects with its own material.
class TGLFreeForm : public TGLCustomSceneObject {
 public:
  TGLObjectKind Kind() const override { return okFreeForm; }

  TMeshObjectList& MeshObjects() { return FMeshObjects; }
  const TMeshObjectList& MeshObjects() const { return FMeshObjects; }

  // Replaces the mesh objects with those of the file; the reader is picked by the extension, in
  // any case: ".3ds" our own (GLFile3DS.h), ".stl", ".obj", ".ply", ".gltf" and ".glb" the
  // importer's (GLFileImported.h). Vertices are kept exactly as stored. Throws vorlix::Exception, naming the
  // file, for an unknown extension, a missing, unreadable or malformed file, or a file without a
  // usable mesh; the mesh objects are then left as they were.
  void LoadFromFile(const std::string& path);

  // Loading neither scales nor re-centres: these stay (1, 1, 1) and empty.
  glm::vec3 AutoScaling() const { return glm::vec3(1.0f); }
  // The diffuse colour the last file loaded gives its first mesh, when it has one of its own
  // (3DS files are drawn in the owner's colour only).
  const std::optional<glm::vec4>& FileColour() const { return FFileColour; }
  TMeshAutoCenterings AutoCentering() const { return 0; }

 private:
  TMeshObjectList FMeshObjects;
  std::optional<glm::vec4> FFileColour;
};
