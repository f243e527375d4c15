#pragma once
// Our reader of 3D Studio (.3ds) model files. The file is outside input: every length, count
// and index is checked against the bytes that hold it, and anything malformed is reported as a
// vorlix::Exception whose message begins with the file's name.
//
// What it makes of a file: one TMeshObject per named object that carries a triangle mesh, in
// file order, skipping hidden meshes and meshes with fewer than three vertices. The vertex list
// begins with the mesh's vertices exactly as stored (the stored local matrix is not applied);
// copies of vertices are appended after them where a vertex needs one normal per smoothing
// group. A file without such a mesh is an error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "scene/GLMeshObject.h"

// Larger files are refused before anything is read.
inline constexpr std::uintmax_t kMax3DSFileSize = 64u << 20;

// Reads the meshes of a 3DS file held in memory; sourceName stands for the data in messages.
TMeshObjectList Read3DSMeshes(std::span<const std::uint8_t> data, const std::string& sourceName);

// Reads the file at path (at most kMax3DSFileSize bytes), then its meshes.
TMeshObjectList Read3DSFile(const std::string& path);
