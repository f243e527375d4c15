/*
 * Converts up axes to and from their signed names, and scales and turns meshes so that the chosen
 * axis ends on +Y. One table serves both name directions, while the turns swap and negate
 * components, which keeps them exact.
 */
#include "scene/MeshOrientation.h"

#include <array>
#include <string_view>

namespace {

struct TUpAxisName {
  TMeshUpAxis up;
  std::string_view name;
};
constexpr std::array<TUpAxisName, 6> kUpAxisNames{
    {{muPlusY, "+Y"}, {muPlusZ, "+Z"}, {muMinusY, "-Y"}, {muMinusZ, "-Z"}, {muPlusX, "+X"}, {muMinusX, "-X"}}};

// The rotation that takes the axis up onto +Y.
glm::vec3 Turn(const glm::vec3& v, TMeshUpAxis up) {
  switch (up) {
    case muPlusY:
      return v;
    case muPlusZ:
      // The up vector (0, 0, 1) becomes (0, 1, 0), and (0, 1, 0) becomes (0, 0, -1).
      return {v.x, v.z, -v.y};
    case muMinusY:
      return {v.x, -v.y, -v.z};
    case muMinusZ:
      return {v.x, -v.z, v.y};
    case muPlusX:
      return {-v.y, v.x, v.z};
    case muMinusX:
      return {v.y, -v.x, v.z};
  }
  return v;
}

}  // namespace

std::optional<TMeshUpAxis> ParseMeshUpAxis(const std::string& text) {
  for (const TUpAxisName& entry : kUpAxisNames)
    if (entry.name == text) return entry.up;
  return std::nullopt;
}

std::string MeshUpAxisName(TMeshUpAxis up) {
  for (const TUpAxisName& entry : kUpAxisNames)
    if (entry.up == up) return std::string(entry.name);
  return "?";
}

void OrientMeshes(TMeshObjectList& meshes, const TMeshOrientation& orientation) {
  if (orientation.scale == 1.0f && orientation.up == muPlusY) return;
  for (TMeshObject& mesh : meshes) {
    for (glm::vec3& v : mesh.Vertices()) v = Turn(v * orientation.scale, orientation.up);
    // Normals are turned but not scaled, so their length is kept.
    for (glm::vec3& n : mesh.Normals()) n = Turn(n, orientation.up);
  }
}
