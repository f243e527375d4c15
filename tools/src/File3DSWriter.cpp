/*
 * Builds a 3DS file in two stages: meshes become a tree of chunks in memory, then the tree is
 * flattened depth first into bytes. Building first lets a chunk's length, which stands ahead of
 * its contents, be worked out from the finished subtree. Write3DS runs the whole path, through
 * NamedObjectChunk, FileChunk and Serialize; callers can also enter at any of these to assemble or
 * alter a tree themselves. Numbers go through the little-endian appenders, so the bytes do not
 * depend on the host's byte order.
 */
#include "tools/File3DSWriter.h"

#include <bit>

namespace {

constexpr std::uint16_t kMainChunk = 0x4D4D;
constexpr std::uint16_t kVersionChunk = 0x0002;
constexpr std::uint16_t kEditorChunk = 0x3D3D;
constexpr std::uint16_t kMeshVersionChunk = 0x3D3E;
constexpr std::uint16_t kNamedObjectChunk = 0x4000;
constexpr std::uint16_t kObjectHiddenChunk = 0x4010;
constexpr std::uint16_t kTriangleMeshChunk = 0x4100;
constexpr std::uint16_t kVertexListChunk = 0x4110;
constexpr std::uint16_t kFaceListChunk = 0x4120;
constexpr std::uint16_t kSmoothingGroupChunk = 0x4150;
constexpr std::uint16_t kLocalMatrixChunk = 0x4160;

constexpr std::uint32_t kFileVersion = 3;
constexpr std::uint32_t kMeshVersion = 3;
// Face flags: all three edges visible, as modelling programs write them.
constexpr std::uint16_t kFaceEdgesVisible = 0x0007;

// The true size of the chunk with its subtree: 6 bytes of header (2 for the id, 4 for the length),
// its data and its children. A chunk with one 32-bit value counts 6 + 4 = 10. An overridden length
// is ignored here.
std::size_t SerializedSize(const T3DSChunk& chunk) {
  std::size_t size = 6 + chunk.data.size();
  for (const T3DSChunk& child : chunk.children) size += SerializedSize(child);
  return size;
}

void SerializeInto(const T3DSChunk& chunk, std::vector<std::uint8_t>& bytes) {
  AppendU16(bytes, chunk.id);
  // An override changes only the number written: the contents still follow in full, and the
  // parents' lengths still count the true size.
  AppendU32(bytes, chunk.length.value_or(static_cast<std::uint32_t>(SerializedSize(chunk))));
  bytes.insert(bytes.end(), chunk.data.begin(), chunk.data.end());
  for (const T3DSChunk& child : chunk.children) SerializeInto(child, bytes);
}

T3DSChunk U32Chunk(std::uint16_t id, std::uint32_t value) {
  T3DSChunk chunk{id};
  AppendU32(chunk.data, value);
  return chunk;
}

T3DSChunk TriangleMeshChunk(const T3DSMesh& mesh) {
  T3DSChunk vertexList{kVertexListChunk};
  // The count is a 16-bit field, as are the face count and the indices, so a mesh must stay within
  // 65535 vertices and 65535 faces.
  AppendU16(vertexList.data, static_cast<std::uint16_t>(mesh.vertices.size()));
  for (const glm::vec3& v : mesh.vertices) {
    AppendF32(vertexList.data, v.x);
    AppendF32(vertexList.data, v.y);
    AppendF32(vertexList.data, v.z);
  }

  T3DSChunk localMatrix{kLocalMatrixChunk};
  for (const glm::vec3& row : mesh.localMatrix) {
    for (int i = 0; i < 3; ++i) AppendF32(localMatrix.data, row[i]);
  }

  T3DSChunk faceList{kFaceListChunk};
  AppendU16(faceList.data, static_cast<std::uint16_t>(mesh.faces.size()));
  for (const auto& face : mesh.faces) {
    // A face record takes 8 bytes: three indices and the flags.
    for (std::uint16_t index : face) AppendU16(faceList.data, index);
    AppendU16(faceList.data, kFaceEdgesVisible);
  }
  // The groups are a sub-chunk of the face list, so they follow the face records and count towards
  // that chunk's length. No count of their own is written; they match the faces by position alone.
  if (!mesh.smoothingGroups.empty()) {
    T3DSChunk smoothing{kSmoothingGroupChunk};
    for (std::uint32_t group : mesh.smoothingGroups) AppendU32(smoothing.data, group);
    faceList.children.push_back(std::move(smoothing));
  }

  T3DSChunk trimesh{kTriangleMeshChunk};
  trimesh.children = {std::move(vertexList), std::move(localMatrix), std::move(faceList)};
  return trimesh;
}

}  // namespace

void AppendU16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  AppendU16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
  AppendU16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// Stores the bit pattern of the float: 1.0f is 0x3F800000 and gives 00 00 80 3F.
void AppendF32(std::vector<std::uint8_t>& bytes, float value) { AppendU32(bytes, std::bit_cast<std::uint32_t>(value)); }

void AppendCString(std::vector<std::uint8_t>& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
}

std::vector<std::uint8_t> Serialize(const T3DSChunk& chunk) {
  std::vector<std::uint8_t> bytes;
  // Only saves reallocations; the size is exact even with overridden lengths.
  bytes.reserve(SerializedSize(chunk));
  SerializeInto(chunk, bytes);
  return bytes;
}

T3DSChunk NamedObjectChunk(const T3DSMesh& mesh) {
  T3DSChunk object{kNamedObjectChunk};
  AppendCString(object.data, mesh.name);
  // An empty chunk serves as the flag: its presence hides the object, and a visible one simply
  // lacks it.
  if (mesh.hidden) object.children.push_back(T3DSChunk{kObjectHiddenChunk});
  object.children.push_back(TriangleMeshChunk(mesh));
  return object;
}

T3DSChunk FileChunk(std::vector<T3DSChunk> objects) {
  T3DSChunk editor{kEditorChunk};
  editor.children.push_back(U32Chunk(kMeshVersionChunk, kMeshVersion));
  for (T3DSChunk& object : objects) editor.children.push_back(std::move(object));
  T3DSChunk main{kMainChunk};
  main.children = {U32Chunk(kVersionChunk, kFileVersion), std::move(editor)};
  return main;
}

std::vector<std::uint8_t> Write3DS(const std::vector<T3DSMesh>& meshes) {
  std::vector<T3DSChunk> objects;
  for (const T3DSMesh& mesh : meshes) objects.push_back(NamedObjectChunk(mesh));
  return Serialize(FileChunk(std::move(objects)));
}
