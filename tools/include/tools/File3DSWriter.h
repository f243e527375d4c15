#pragma once
// Writes 3D Studio (.3ds) files: the hull generator's output and the reader tests' fixtures.
// Chunks are built as a tree and serialised with their lengths filled in; a chunk can carry a
// wrong length on purpose, so that tests can build malformed files too.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

struct T3DSChunk {
  explicit T3DSChunk(std::uint16_t chunkId, std::vector<std::uint8_t> chunkData = {})
      : id(chunkId), data(std::move(chunkData)) {}

  std::uint16_t id;
  std::vector<std::uint8_t> data;  // the chunk's own bytes, before its sub-chunks
  std::vector<T3DSChunk> children;
  std::optional<std::uint32_t> length;  // written instead of the true length when set
};

// Little-endian appenders for building chunk data.
void AppendU16(std::vector<std::uint8_t>& bytes, std::uint16_t value);
void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value);
void AppendF32(std::vector<std::uint8_t>& bytes, float value);
// The characters of text followed by a zero byte.
void AppendCString(std::vector<std::uint8_t>& bytes, const std::string& text);

std::vector<std::uint8_t> Serialize(const T3DSChunk& chunk);

// One named object carrying a triangle mesh.
struct T3DSMesh {
  std::string name;
  std::vector<glm::vec3> vertices;
  std::vector<std::array<std::uint16_t, 3>> faces;
  std::vector<std::uint32_t> smoothingGroups;  // one per face; no smoothing chunk when empty
  bool hidden = false;
  // The mesh's local matrix as 3D Studio stores it: X, Y, Z axis and origin.
  std::array<glm::vec3, 4> localMatrix{glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, 0)};
};

// The named-object chunk (0x4000) of mesh.
T3DSChunk NamedObjectChunk(const T3DSMesh& mesh);
// A whole file: the main chunk with a version, and the editor chunk holding objects.
T3DSChunk FileChunk(std::vector<T3DSChunk> objects);
// A whole file with one named object per mesh, in order.
std::vector<std::uint8_t> Write3DS(const std::vector<T3DSMesh>& meshes);
