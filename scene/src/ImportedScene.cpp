/*
 * Flattens the importer's node tree into a list of mesh objects whose vertices have the node
 * transforms already applied. TSceneConverter walks the tree from the root, multiplying matrices
 * on the way down, and AddMesh turns each mesh it meets into triangles with smoothing normals. The
 * result also carries one colour, taken from the material of the first mesh that is kept.
 */
#include "ImportedScene.h"

#include <cmath>
#include <string_view>
#include <vector>

#include <glm/common.hpp>

#include <assimp/material.h>
#include <assimp/scene.h>

#include "SmoothingNormals.h"
#include "base/Errors.h"
#include "base/MessageFormat.h"

namespace {

constexpr char SNonFiniteVertex[] = "{}: vertex {} of mesh \"{}\" is not a finite number";
constexpr char SNoUsableMesh[] = "{}: no mesh with at least three vertices and a triangle";
constexpr char STooManyNodes[] = "{}: too many nodes";

// A file's node tree is walked to this many nodes at most.
constexpr int kMostNodes = 100000;

// Exactly the identity: then vertices are taken as stored, bit for bit.
bool IsIdentity(const aiMatrix4x4& m) {
  // A matrix holding a NaN is not the identity, so it gets multiplied in and shows up in the
  // vertex check of AddMesh.
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      if (m[row][column] != (row == column ? 1.0f : 0.0f)) return false;
  return true;
}

class TSceneConverter {
 public:
  TSceneConverter(const aiScene& scene, const std::string& name) : FScene(scene), FName(name) {}

  // Moves the result out, so it can be called once per converter.
  TImportedMeshes Convert() {
    if (FScene.mRootNode) Walk(*FScene.mRootNode, aiMatrix4x4());
    if (FResult.meshes.empty()) throw vorlix::Exception(FormatMessage(SNoUsableMesh, FName));
    return std::move(FResult);
  }

 private:
  // A mesh named by several nodes is added once for each, with that node's transform.
  void Walk(const aiNode& node, const aiMatrix4x4& parent) {
    if (++FNodesVisited > kMostNodes) throw vorlix::Exception(FormatMessage(STooManyNodes, FName));
    // The parent stands on the left, so a vertex goes through its own node's matrix first.
    // Identity nodes pass the parent's matrix on untouched.
    const aiMatrix4x4 transform = IsIdentity(node.mTransformation) ? parent : parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
      if (node.mMeshes[i] < FScene.mNumMeshes) AddMesh(*FScene.mMeshes[node.mMeshes[i]], transform);
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) Walk(*node.mChildren[i], transform);
  }

  void AddMesh(const aiMesh& mesh, const aiMatrix4x4& transform) {
    if (mesh.mNumVertices < 3 || !mesh.mVertices) return;
    TMeshObject object;
    object.SetName(mesh.mName.C_Str());
    const bool identity = IsIdentity(transform);
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
      const aiVector3D v = identity ? mesh.mVertices[i] : transform * mesh.mVertices[i];
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        throw vorlix::Exception(FormatMessage(SNonFiniteVertex, FName, i, object.Name()));
      object.Vertices().emplace_back(v.x, v.y, v.z);
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices < 3) continue;
      // One index out of range drops the whole face, not just the triangle that uses it.
      bool inRange = true;
      for (unsigned k = 0; k < face.mNumIndices; ++k) inRange = inRange && face.mIndices[k] < mesh.mNumVertices;
      if (!inRange) continue;
      // Splits a polygon into a fan round its first corner: corners 0 1 2 3 give 0 1 2 and 0 2 3.
      for (unsigned k = 1; k + 1 < face.mNumIndices; ++k)
        object.Faces().emplace_back(face.mIndices[0], face.mIndices[k], face.mIndices[k + 1]);
    }
    // Leaving before the colour is taken means a mesh without triangles cannot decide it.
    if (object.Faces().empty()) return;
    // One smoothing group over the whole mesh: area-weighted face normals summed at each vertex,
    // and no vertex copied (these formats share a vertex only where the file means it smooth).
    BuildSmoothingNormals(object, std::vector<std::uint32_t>(object.Faces().size(), 1u));
    // Must come before push_back, since an empty list is what marks the first kept mesh. If that
    // mesh has no colour of its own, later ones do not supply it.
    if (FResult.meshes.empty()) FResult.colour = OwnColour(mesh.mMaterialIndex);
    FResult.meshes.push_back(std::move(object));
  }

  // The library gives a mesh without a material of the file's own one named "DefaultMaterial".
  std::optional<glm::vec4> OwnColour(unsigned materialIndex) const {
    if (materialIndex >= FScene.mNumMaterials) return std::nullopt;
    const aiMaterial* material = FScene.mMaterials[materialIndex];
    aiString materialName;
    if (material->Get(AI_MATKEY_NAME, materialName) == AI_SUCCESS &&
        std::string_view(materialName.C_Str()) == AI_DEFAULT_MATERIAL_NAME)
      return std::nullopt;
    aiColor4D colour;
    if (aiGetMaterialColor(material, AI_MATKEY_COLOR_DIFFUSE, &colour) != AI_SUCCESS) return std::nullopt;
    const glm::vec4 result(colour.r, colour.g, colour.b, colour.a);
    // Checked before clamping, which cannot be relied on to turn a NaN into a number in range.
    for (int i = 0; i < 4; ++i)
      if (!std::isfinite(result[i])) return std::nullopt;
    return glm::clamp(result, glm::vec4(0.0f), glm::vec4(1.0f));
  }

  // The scene and the name are only referenced, so both must outlive the converter.
  const aiScene& FScene;
  const std::string& FName;
  TImportedMeshes FResult;
  int FNodesVisited = 0;
};

}  // namespace

TImportedMeshes ConvertImportedScene(const aiScene& scene, const std::string& name) {
  return TSceneConverter(scene, name).Convert();
}
