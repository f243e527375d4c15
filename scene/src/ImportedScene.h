#pragma once
// The importer's scene made into mesh objects, as GLFileImported.h describes them.
#include <string>

#include "scene/GLFileImported.h"

struct aiScene;

// Throws vorlix::Exception beginning with name for a non-finite vertex or a scene without a
// usable mesh.
TImportedMeshes ConvertImportedScene(const aiScene& scene, const std::string& name);
