#pragma once
// How a hull mesh file's coordinates become the robot frame's (Y up): a uniform scale, and the
// file's up axis turned onto +Y by a rotation (never a mirror, so faces keep their winding).
#include <optional>
#include <string>

#include "scene/GLMeshObject.h"

enum TMeshUpAxis { muPlusY, muPlusZ, muMinusY, muMinusZ, muPlusX, muMinusX };

struct TMeshOrientation {
  float scale = 1.0f;
  TMeshUpAxis up = muPlusY;

  bool operator==(const TMeshOrientation&) const = default;
};

// "+Y", "+Z", "-Y", "-Z", "+X" or "-X"; nothing for any other text.
std::optional<TMeshUpAxis> ParseMeshUpAxis(const std::string& text);
std::string MeshUpAxisName(TMeshUpAxis up);

// Scales, then turns every vertex and normal of meshes. The default orientation changes nothing,
// not even the last bit of a coordinate. +Z up turns (x, y, z) into (x, z, -y): X stays the
// direction of travel, as it does for -Y and -Z; +X and -X turn about Z.
void OrientMeshes(TMeshObjectList& meshes, const TMeshOrientation& orientation);
