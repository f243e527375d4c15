#pragma once
// One triangle mesh of a free form, in the free form's local frame.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

class TMeshObject {
 public:
  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }

  std::vector<glm::vec3>& Vertices() { return FVertices; }
  const std::vector<glm::vec3>& Vertices() const { return FVertices; }
  // One unit normal per vertex, index for index with Vertices(), for lit drawing; a vertex that
  // no face uses, or whose faces have no area, has a zero normal.
  std::vector<glm::vec3>& Normals() { return FNormals; }
  const std::vector<glm::vec3>& Normals() const { return FNormals; }
  // Triangles as three indices into Vertices(), counter-clockwise seen from the front. Tightly
  // packed, so Faces().data() can be drawn as an array of unsigned ints.
  std::vector<glm::uvec3>& Faces() { return FFaces; }
  const std::vector<glm::uvec3>& Faces() const { return FFaces; }

  // Adds offset to every vertex; normals and faces stay as they are.
  void Translate(const glm::vec3& offset);

 private:
  std::string FName;
  std::vector<glm::vec3> FVertices;
  std::vector<glm::vec3> FNormals;
  std::vector<glm::uvec3> FFaces;
};

using TMeshObjectList = std::vector<TMeshObject>;
