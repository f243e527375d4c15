// Feeds arbitrary bytes to the reader of the hull formats other than 3DS (STL, OBJ, PLY, glTF,
// through the Asset Importer library), held in memory as every reader of a file holds it once read:
// the importer opens nothing, and a side file the input names is refused. The first byte picks the
// format, the rest is the file. A malformed input must end in vorlix::Exception; anything else
// escaping, a sanitizer report or a broken result is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "MeshSeedFormats.h"
#include "base/Errors.h"
#include "scene/GLFileImported.h"

namespace {

bool IsWellFormed(const TMeshObject& mesh) {
  const std::size_t vertexCount = mesh.Vertices().size();
  if (vertexCount < 3 || mesh.Faces().empty() || mesh.Normals().size() != vertexCount) return false;
  for (const glm::vec3& v : mesh.Vertices())
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  for (const glm::uvec3& face : mesh.Faces()) {
    if (face.x >= vertexCount || face.y >= vertexCount || face.z >= vertexCount) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string extension = kMeshSeedFormats[data[0] % kMeshSeedFormatCount];
  try {
    const TImportedMeshes imported = ReadImportedMeshes({data + 1, size - 1}, extension, "fuzz-input" + extension);
    if (imported.meshes.empty()) __builtin_trap();
    for (const TMeshObject& mesh : imported.meshes) {
      if (!IsWellFormed(mesh)) __builtin_trap();
    }
  } catch (const vorlix::Exception&) {
    // The expected answer to a malformed file.
  }
  return 0;
}
