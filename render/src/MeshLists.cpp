/*
 * Caches one OpenGL display list per distinct mesh. Draw asks KeyOf for a key made of the object's
 * kind and dimensions, or of identity and content for a free form, then replays the list found
 * under it or has Build compile one first. Each use stamps the list with the current frame number;
 * EndFrame deletes lists unused for too long and then advances that number, so it belongs after
 * all of a frame's draws. Drawing, ageing and Release need the lists' context current.
 */
#include "MeshLists.h"

#include <bit>
#include <functional>
#include <string_view>

#include <GL/gl.h>

#include "render/PrimitiveMeshes.h"
#include "scene/GLFreeForm.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"

namespace {

// Floats go in by bit pattern, with no rounding or tolerance: the slightest change in a dimension
// gives another key, and 0.0f and -0.0f differ.
void AddShape(std::vector<std::uint32_t>& shape, float value) { shape.push_back(std::bit_cast<std::uint32_t>(value)); }
void AddShape(std::vector<std::uint32_t>& shape, int value) { shape.push_back(static_cast<std::uint32_t>(value)); }

// Hashes the raw bytes, so T must have no padding, whose stray values would change the digest of
// equal items.
template <class T>
std::uint64_t DigestOf(const std::vector<T>& items, std::uint64_t seed) {
  const std::string_view bytes(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(T));
  // Mixed as boost::hash_combine does, so that equal arrays in another order do not cancel out.
  return seed ^ (std::hash<std::string_view>{}(bytes) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Each array's digest seeds the next, so the order of meshes and arrays counts. Every vertex,
// normal and face is read, and Draw pays for that on each call, even when the list already exists.
std::uint64_t DigestOf(const TMeshObjectList& meshes) {
  std::uint64_t digest = meshes.size();
  for (const TMeshObject& mesh : meshes) {
    digest = DigestOf(mesh.Vertices(), digest);
    digest = DigestOf(mesh.Normals(), digest);
    digest = DigestOf(mesh.Faces(), digest);
  }
  return digest;
}

bool FacesStayInside(const TMeshObject& mesh) {
  const std::size_t count = mesh.Vertices().size();
  // Indices start at 0: with 3 vertices, 2 is the last valid one and 3 is already outside.
  for (const glm::uvec3& face : mesh.Faces())
    if (face.x >= count || face.y >= count || face.z >= count) return false;
  return true;
}

// Compiles the mesh's triangles into the list being built: the list keeps its own copy of the
// vertices, so the mesh may change or go afterwards.
void CompileMesh(const TMeshObject& mesh) {
  // OpenGL would read past the vertex array for a face that names a missing vertex; such a mesh
  // is not drawn at all.
  if (mesh.Faces().empty() || !FacesStayInside(mesh)) return;
  // Normals are used only when there is one per vertex; with fewer, OpenGL would read past their
  // array. Without them the current normal applies to the whole mesh.
  const bool hasNormals = mesh.Normals().size() == mesh.Vertices().size();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(glm::vec3), mesh.Vertices().data());
  if (hasNormals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(glm::vec3), mesh.Normals().data());
  }
  // The arrays are read during this call, while the list is compiled. The count is in indices, not
  // faces: 2 triangles give 6.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * mesh.Faces().size()), GL_UNSIGNED_INT, mesh.Faces().data());
  if (hasNormals) glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace

// Appends to key.shape, so the key must come in fresh. Every dimension that shapes the mesh has to
// go in, or two different shapes would share one list. Returns false for kinds that have no mesh.
bool TMeshLists::KeyOf(const TGLBaseSceneObject& object, TKey& key) {
  key.kind = object.Kind();
  switch (object.Kind()) {
    case okCube: {
      const auto& cube = static_cast<const TGLCube&>(object);
      for (const float value : {cube.CubeWidth(), cube.CubeHeight(), cube.CubeDepth()}) AddShape(key.shape, value);
      return true;
    }
    case okSphere: {
      const auto& sphere = static_cast<const TGLSphere&>(object);
      AddShape(key.shape, sphere.Radius());
      AddShape(key.shape, sphere.Slices());
      AddShape(key.shape, sphere.Stacks());
      return true;
    }
    case okCylinder: {
      const auto& cylinder = static_cast<const TGLCylinder&>(object);
      for (const float value : {cylinder.TopRadius(), cylinder.BottomRadius(), cylinder.Height()})
        AddShape(key.shape, value);
      AddShape(key.shape, cylinder.Slices());
      AddShape(key.shape, cylinder.Stacks());
      return true;
    }
    case okTorus: {
      const auto& torus = static_cast<const TGLTorus&>(object);
      AddShape(key.shape, torus.MajorRadius());
      AddShape(key.shape, torus.MinorRadius());
      AddShape(key.shape, torus.Rings());
      AddShape(key.shape, torus.Sides());
      return true;
    }
    case okArrowLine: {
      const auto& arrow = static_cast<const TGLArrowLine&>(object);
      for (const float value :
           {arrow.Height(), arrow.TopRadius(), arrow.BottomRadius(), arrow.TopArrowHeadHeight(),
            arrow.TopArrowHeadRadius(), arrow.BottomArrowHeadHeight(), arrow.BottomArrowHeadRadius()})
        AddShape(key.shape, value);
      AddShape(key.shape, arrow.Slices());
      return true;
    }
    case okFreeForm:
      // Changed meshes give a new digest and so a new list; the one under the old key is no longer
      // drawn and goes in EndFrame.
      key.identity = &object;
      key.digest = DigestOf(static_cast<const TGLFreeForm&>(object).MeshObjects());
      return true;
    case okDummyCube:
    case okBaseObject:
    case okLightSource:
    case okCamera:
      return false;
  }
  return false;
}

// Returns 0 when OpenGL has no name to give. A mesh that CompileMesh rejects still yields a valid,
// empty list, which is cached like any other and not rebuilt each frame.
unsigned TMeshLists::Build(const TGLBaseSceneObject& object) {
  const GLuint name = glGenLists(1);
  if (name == 0) return 0;
  glNewList(name, GL_COMPILE);
  switch (object.Kind()) {
    case okCube:
      CompileMesh(BuildCubeMesh(static_cast<const TGLCube&>(object)));
      break;
    case okSphere:
      CompileMesh(BuildSphereMesh(static_cast<const TGLSphere&>(object)));
      break;
    case okCylinder:
      CompileMesh(BuildCylinderMesh(static_cast<const TGLCylinder&>(object)));
      break;
    case okTorus:
      CompileMesh(BuildTorusMesh(static_cast<const TGLTorus&>(object)));
      break;
    case okArrowLine:
      CompileMesh(BuildArrowLineMesh(static_cast<const TGLArrowLine&>(object)));
      break;
    case okFreeForm:
      for (const TMeshObject& mesh : static_cast<const TGLFreeForm&>(object).MeshObjects()) CompileMesh(mesh);
      break;
    default:
      break;
  }
  glEndList();
  return name;
}

void TMeshLists::Draw(const TGLBaseSceneObject& object) {
  TKey key;
  if (!KeyOf(object, key)) return;
  auto found = FLists.find(key);
  if (found == FLists.end()) {
    const unsigned name = Build(object);
    // Out of list names (GL_OUT_OF_MEMORY): nothing to draw, and the next frame tries again.
    if (name == 0) return;
    found = FLists.emplace(std::move(key), TList{name, FFrame}).first;
  }
  found->second.lastFrame = FFrame;
  glCallList(found->second.name);
}

void TMeshLists::EndFrame(std::uint64_t keptFrames) {
  for (auto it = FLists.begin(); it != FLists.end();) {
    // With keptFrames 120, a list last drawn in frame 10 goes at the end of frame 130. One drawn
    // in this frame has a difference of 0 and stays for any keptFrames above 0.
    if (FFrame - it->second.lastFrame >= keptFrames) {
      glDeleteLists(it->second.name, 1);
      it = FLists.erase(it);
    } else {
      ++it;
    }
  }
  ++FFrame;
}

// The frame number runs on, and a later Draw builds its list anew.
void TMeshLists::Release() {
  for (const auto& [key, list] : FLists) glDeleteLists(list.name, 1);
  FLists.clear();
}
