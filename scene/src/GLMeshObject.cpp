/*
 * Moves a mesh by adding one offset to its vertices; normals and faces stay untouched.
 */
#include "scene/GLMeshObject.h"

void TMeshObject::Translate(const glm::vec3& offset) {
  for (glm::vec3& vertex : FVertices) vertex += offset;
}
