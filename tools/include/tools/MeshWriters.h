#pragma once
// Writes one triangle mesh in the hull formats other than 3DS: binary and ASCII STL, Wavefront OBJ,
// ASCII PLY, and glTF 2.0 (JSON with an embedded or a side buffer, or a binary .glb). For the
// sample robots' hulls and the tests' fixtures; coordinates are written as given, as 32-bit floats
// (the text formats with nine significant digits, which give the same float back).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

struct TTriangleMesh {
  std::string name;
  std::vector<glm::vec3> vertices;
  std::vector<std::array<std::uint32_t, 3>> faces;  // counter-clockwise seen from outside
};

std::vector<std::uint8_t> WriteBinaryStl(const TTriangleMesh& mesh);
std::string WriteAsciiStl(const TTriangleMesh& mesh);
std::string WriteObj(const TTriangleMesh& mesh);
std::string WritePly(const TTriangleMesh& mesh);

// A glTF asset: its JSON, and the binary buffer that goes beside it when binName was given.
struct TGltfFiles {
  std::string json;
  std::vector<std::uint8_t> buffer;
};
// With colour, the mesh gets a material of that base colour. An empty binName embeds the buffer in
// the JSON as a data URI.
TGltfFiles WriteGltf(const TTriangleMesh& mesh, const std::optional<glm::vec4>& colour,
                     const std::string& binName = "");
std::vector<std::uint8_t> WriteGlb(const TTriangleMesh& mesh, const std::optional<glm::vec4>& colour);

std::vector<std::uint8_t> Bytes(const std::string& text);
