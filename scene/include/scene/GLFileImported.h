#pragma once
// Hull meshes in the formats that modelling and CAD tools write: STL (binary and ASCII), Wavefront
// OBJ, Stanford PLY and glTF 2.0 (.gltf with embedded or side buffers, .glb), read through the
// Asset Importer library with only these four importers. The file is outside input: the claims a
// file makes about its own size (a binary STL's triangle count, a PLY header's element counts, a
// glTF accessor's extent) are checked against the bytes before the importer sees them, and what
// it returns is checked again (finite coordinates, face indices in range). A PLY's every list is
// checked so, as its count makes the importer allocate before it reads a value. The importer opens
// no file itself: it reads the bytes given, and a side file the mesh names (a glTF buffer, an OBJ's
// material library) only when it is a regular file inside the mesh file's folder, of at most
// kMaxImportedMeshFileSize bytes, read once; anything else is an error naming the mesh and the
// side file's name.
//
// What it makes of a file: one TMeshObject per mesh placed in the file's node tree, in the order
// of a depth-first walk of the nodes, with the nodes' transforms applied (a glTF exporter often
// puts its axis change there). Faces of more than three corners become fans of triangles; points
// and lines are dropped, and so is a mesh with fewer than three vertices or no triangle.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <glm/vec4.hpp>

#include "scene/GLMeshObject.h"

// Larger files are refused before anything is read.
inline constexpr std::uintmax_t kMaxImportedMeshFileSize = 64u << 20;

struct TImportedMeshes {
  TMeshObjectList meshes;
  // The diffuse colour the file gives its first mesh's material, when it names one of its own.
  std::optional<glm::vec4> colour;
};

// True for the extensions read here (".stl", ".obj", ".ply", ".gltf", ".glb"), given in lower case.
bool IsImportedMeshExtension(const std::string& extension);

// Reads a mesh file held in memory; extension (lower case, with the dot) picks the importer and
// sourceName stands for the data in messages. Side files (glTF buffers, OBJ material libraries)
// are read from sideFolder, or with none given not at all (a mesh naming one is then an error).
// Throws vorlix::Exception whose message begins with sourceName.
TImportedMeshes ReadImportedMeshes(std::span<const std::uint8_t> data, const std::string& extension,
                                   const std::string& sourceName, const std::string& sideFolder = "");

// Reads the file at path once (at most kMaxImportedMeshFileSize bytes; a pipe or FIFO as a
// stream, whose later readers get the same bytes), then its meshes; side files come from its folder.
TImportedMeshes ReadImportedMeshFile(const std::string& path);
