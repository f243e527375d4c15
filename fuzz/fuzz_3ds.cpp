// Feeds arbitrary bytes to the 3DS reader. A malformed input must end in vorlix::Exception;
// anything else escaping, a sanitizer report or a broken result is a finding.
#include <cstddef>
#include <cstdint>

#include "base/Errors.h"
#include "scene/GLFile3DS.h"

namespace {

// What every mesh the reader returns must satisfy, so that drawing it cannot go out of bounds.
bool IsWellFormed(const TMeshObject& mesh) {
  const std::size_t vertexCount = mesh.Vertices().size();
  if (vertexCount < 3 || mesh.Normals().size() != vertexCount) return false;
  for (const glm::uvec3& face : mesh.Faces()) {
    if (face.x >= vertexCount || face.y >= vertexCount || face.z >= vertexCount) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const TMeshObjectList meshes = Read3DSMeshes({data, size}, "fuzz-input.3ds");
    if (meshes.empty()) __builtin_trap();
    for (const TMeshObject& mesh : meshes) {
      if (!IsWellFormed(mesh)) __builtin_trap();
    }
  } catch (const vorlix::Exception&) {
    // The expected answer to a malformed file.
  }
  return 0;
}
