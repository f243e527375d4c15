/*
 * Turns an indexed triangle mesh into the bytes or text of several file formats, entirely in
 * memory; saving the result is up to the caller. The STL writers repeat corner coordinates for
 * each face and add a computed normal, while OBJ, PLY and glTF keep the shared vertices and refer
 * to them by index. Both glTF writers start from the same GltfBuffer and GltfJson, and differ in
 * where the buffer ends up. Face indices are used unchecked, so they must lie within the vertex
 * list.
 */
#include "tools/MeshWriters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

namespace {

std::string Float(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(value));
  return text;
}

std::string Triple(const glm::vec3& v) { return Float(v.x) + " " + Float(v.y) + " " + Float(v.z); }

// The unit normal by the right-hand rule: corners (0,0,0), (2,0,0), (0,2,0) give the cross product
// (0,0,4) and so (0,0,1). A face without area gets a zero normal instead of a division by zero.
glm::vec3 FaceNormal(const TTriangleMesh& mesh, const std::array<std::uint32_t, 3>& face) {
  const glm::vec3 n =
      glm::cross(mesh.vertices[face[1]] - mesh.vertices[face[0]], mesh.vertices[face[2]] - mesh.vertices[face[0]]);
  const float length = glm::length(n);
  return length > 0 ? n / length : glm::vec3(0.0f);
}

// Lowest byte first, whatever the host's order. The unnamed namespace keeps this apart from the
// function of the same name and parameters in File3DSWriter.cpp, with which it would otherwise
// clash at link time.
void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
}

void AppendF32(std::vector<std::uint8_t>& bytes, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  AppendU32(bytes, bits);
}

// Turns three bytes into four digits of 6 bits. At the end, missing bytes count as zero and their
// digits become '=': the single byte 0x4D gives the digits 19 and 16, hence "TQ==".
std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t chunk = std::uint32_t(bytes[i]) << 16 |
                                (i + 1 < bytes.size() ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t(bytes[i + 2]) : 0);
    text += kDigits[chunk >> 18 & 63];
    text += kDigits[chunk >> 12 & 63];
    text += i + 1 < bytes.size() ? kDigits[chunk >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[chunk & 63] : '=';
  }
  return text;
}

// The buffer of a glTF asset: positions, then the indices, each view 4-byte aligned.
std::vector<std::uint8_t> GltfBuffer(const TTriangleMesh& mesh) {
  std::vector<std::uint8_t> bytes;
  for (const glm::vec3& v : mesh.vertices) {
    AppendF32(bytes, v.x);
    AppendF32(bytes, v.y);
    AppendF32(bytes, v.z);
  }
  for (const auto& face : mesh.faces)
    for (std::uint32_t index : face) AppendU32(bytes, index);
  return bytes;
}

// Describes the layout that GltfBuffer produces, so the two must change together. The parts refer
// to each other by array position: accessor 0 and view 0 are the positions, accessor 1 and view 1
// the indices. The buffer gets no uri here; WriteGltf adds one, and WriteGlb leaves it out, which
// makes the buffer mean the binary chunk of the .glb. The mesh needs at least one vertex, since
// the bounds start from the first.
nlohmann::ordered_json GltfJson(const TTriangleMesh& mesh, const std::optional<glm::vec4>& colour,
                                std::size_t bufferSize) {
  using TJson = nlohmann::ordered_json;
  // glTF requires the minimum and maximum on a position accessor.
  glm::vec3 lo = mesh.vertices.front(), hi = mesh.vertices.front();
  for (const glm::vec3& v : mesh.vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // A vertex is three 4-byte floats, and a face three 4-byte indices. With 4 vertices and 4 faces,
  // the positions fill bytes 0 to 47 and the indices 48 to 95.
  const std::size_t positionBytes = 12 * mesh.vertices.size();
  TJson primitive = {{"attributes", {{"POSITION", 0}}}, {"indices", 1}};
  // Points at the materials entry that is added below under the same condition; one without the
  // other would leave a dangling index or an unused material.
  if (colour) primitive["material"] = 0;
  TJson gltf = {
      {"asset", {{"version", "2.0"}, {"generator", "Vorlix mesh writer"}}},
      {"scene", 0},
      {"scenes", TJson::array({{{"nodes", {0}}}})},
      {"nodes", TJson::array({{{"name", mesh.name}, {"mesh", 0}}})},
      {"meshes", TJson::array({{{"name", mesh.name}, {"primitives", TJson::array({primitive})}}})},
      {"buffers", TJson::array({{{"byteLength", bufferSize}}})},
      {"bufferViews",
       TJson::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", positionBytes}, {"target", 34962}},
                     {{"buffer", 0},
                      {"byteOffset", positionBytes},
                      {"byteLength", 12 * mesh.faces.size()},
                      {"target", 34963}}})},
      {"accessors",
       TJson::array(
           {{{"bufferView", 0},
             {"componentType", 5126},
             {"count", mesh.vertices.size()},
             {"type", "VEC3"},
             {"min", {lo.x, lo.y, lo.z}},
             {"max", {hi.x, hi.y, hi.z}}},
            {{"bufferView", 1}, {"componentType", 5125}, {"count", 3 * mesh.faces.size()}, {"type", "SCALAR"}}})},
  };
  if (colour)
    gltf["materials"] = TJson::array({{{"name", mesh.name + " paint"},
                                       {"pbrMetallicRoughness",
                                        {{"baseColorFactor", {colour->r, colour->g, colour->b, colour->a}},
                                         {"metallicFactor", 0.0},
                                         {"roughnessFactor", 0.8}}}}});
  return gltf;
}

}  // namespace

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> WriteBinaryStl(const TTriangleMesh& mesh) {
  // The header is exactly 80 bytes, padded with zeros or cut off after a long name. Its text does
  // not begin with "solid", the word that opens an ASCII STL.
  std::vector<std::uint8_t> bytes(80, 0);
  const std::string header = "binary STL of " + mesh.name;
  std::copy_n(header.begin(), std::min<std::size_t>(header.size(), 80), bytes.begin());
  AppendU32(bytes, std::uint32_t(mesh.faces.size()));
  for (const auto& face : mesh.faces) {
    const glm::vec3 n = FaceNormal(mesh, face);
    for (float c : {n.x, n.y, n.z}) AppendF32(bytes, c);
    for (std::uint32_t index : face)
      for (int k = 0; k < 3; ++k) AppendF32(bytes, mesh.vertices[index][k]);
    // Two zero bytes for the attribute count end the record, making it 12 floats + 2 = 50 bytes;
    // the file is 84 + 50 bytes per face.
    bytes.push_back(0);
    bytes.push_back(0);
  }
  return bytes;
}

std::string WriteAsciiStl(const TTriangleMesh& mesh) {
  std::string text = "solid " + mesh.name + "\n";
  for (const auto& face : mesh.faces) {
    text += "  facet normal " + Triple(FaceNormal(mesh, face)) + "\n    outer loop\n";
    for (std::uint32_t index : face) text += "      vertex " + Triple(mesh.vertices[index]) + "\n";
    text += "    endloop\n  endfacet\n";
  }
  return text + "endsolid " + mesh.name + "\n";
}

std::string WriteObj(const TTriangleMesh& mesh) {
  std::string text = "# " + mesh.name + "\no " + mesh.name + "\n";
  for (const glm::vec3& v : mesh.vertices) text += "v " + Triple(v) + "\n";
  // OBJ numbers vertices from 1, so the face {0, 1, 2} becomes "f 1 2 3".
  for (const auto& face : mesh.faces)
    text += "f " + std::to_string(face[0] + 1) + " " + std::to_string(face[1] + 1) + " " + std::to_string(face[2] + 1) +
            "\n";
  return text;
}

std::string WritePly(const TTriangleMesh& mesh) {
  std::string text = "ply\nformat ascii 1.0\ncomment " + mesh.name + "\nelement vertex " +
                     std::to_string(mesh.vertices.size()) +
                     "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                     std::to_string(mesh.faces.size()) + "\nproperty list uchar int vertex_indices\nend_header\n";
  for (const glm::vec3& v : mesh.vertices) text += Triple(v) + "\n";
  // The leading 3 is the length of the index list; unlike OBJ, PLY counts vertices from 0.
  for (const auto& face : mesh.faces)
    text += "3 " + std::to_string(face[0]) + " " + std::to_string(face[1]) + " " + std::to_string(face[2]) + "\n";
  return text;
}

TGltfFiles WriteGltf(const TTriangleMesh& mesh, const std::optional<glm::vec4>& colour, const std::string& binName) {
  TGltfFiles files;
  std::vector<std::uint8_t> buffer = GltfBuffer(mesh);
  auto gltf = GltfJson(mesh, colour, buffer.size());
  if (binName.empty()) {
    gltf["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(buffer);
  } else {
    // The name goes into the JSON as it stands, so the caller must save files.buffer where that
    // relative reference finds it. In the embedded case files.buffer stays empty.
    gltf["buffers"][0]["uri"] = binName;
    files.buffer = std::move(buffer);
  }
  files.json = gltf.dump(1) + "\n";
  return files;
}

std::vector<std::uint8_t> WriteGlb(const TTriangleMesh& mesh, const std::optional<glm::vec4>& colour) {
  std::vector<std::uint8_t> buffer = GltfBuffer(mesh);
  // GLB chunks must be multiples of 4 bytes long. JSON is padded with spaces, which a parser
  // skips, and the buffer with zeros: 701 bytes of JSON grow to 704.
  std::string json = GltfJson(mesh, colour, buffer.size()).dump();
  while (json.size() % 4 != 0) json += ' ';
  while (buffer.size() % 4 != 0) buffer.push_back(0);
  std::vector<std::uint8_t> bytes = Bytes("glTF");
  AppendU32(bytes, 2);
  // The whole file's length: a 12-byte file header, then two chunks with 8 bytes of length and
  // type each. It has to be taken after the padding; 704 bytes of JSON and a buffer of 96 give
  // 828.
  AppendU32(bytes, std::uint32_t(12 + 8 + json.size() + 8 + buffer.size()));
  AppendU32(bytes, std::uint32_t(json.size()));
  AppendU32(bytes, 0x4E4F534A);  // "JSON"
  bytes.insert(bytes.end(), json.begin(), json.end());
  AppendU32(bytes, std::uint32_t(buffer.size()));
  // Written lowest byte first, this gives the letters in reading order and a closing zero byte.
  AppendU32(bytes, 0x004E4942);  // "BIN"
  bytes.insert(bytes.end(), buffer.begin(), buffer.end());
  return bytes;
}
