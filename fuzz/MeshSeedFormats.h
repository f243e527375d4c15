#pragma once
// The formats of the mesh fuzzer, by the value of an input's first byte (modulo their count).
#include <cstddef>

inline constexpr const char* kMeshSeedFormats[] = {".stl", ".obj", ".ply", ".gltf", ".glb"};
inline constexpr std::size_t kMeshSeedFormatCount = sizeof kMeshSeedFormats / sizeof kMeshSeedFormats[0];
