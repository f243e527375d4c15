#pragma once
// Small 3DS files for the reader's tests, also written out as seeds for the reader's fuzzer.
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tools/File3DSWriter.h"

namespace fixtures3ds {

struct TFixture {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// A malformed file and a part of the message it must give.
struct TMalformed {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string expectedMessage;
};

// For GoogleTest's messages: the name says more than the bytes.
inline void PrintTo(const TMalformed& malformed, std::ostream* out) { *out << malformed.name; }

// One triangle with its corners offset from (0, 0, 0).
inline T3DSMesh Triangle(std::string name, glm::vec3 offset = glm::vec3(0.0f)) {
  T3DSMesh mesh;
  mesh.name = std::move(name);
  mesh.vertices = {offset, offset + glm::vec3(1, 0, 0), offset + glm::vec3(0, 1, 0)};
  mesh.faces = {{0, 1, 2}};
  mesh.smoothingGroups = {1};
  return mesh;
}

inline std::vector<std::uint8_t> ThreeMeshes() {
  return Write3DS({Triangle("First", {1, 2, 3}), Triangle("Second", {4, 5, 6}), Triangle("Third", {7, 8, 9})});
}

// "Hidden1" is marked hidden before its mesh, "Hidden2" after it; only "Visible" counts.
inline std::vector<std::uint8_t> HiddenMeshes() {
  T3DSMesh first = Triangle("Hidden1");
  first.hidden = true;
  T3DSChunk second = NamedObjectChunk(Triangle("Hidden2"));
  second.children.push_back(T3DSChunk(0x4010));
  return Serialize(FileChunk({NamedObjectChunk(first), NamedObjectChunk(Triangle("Visible", {5, 5, 5})), second}));
}

// "Pair" has two vertices and no faces, "Empty" none at all; only "Enough" counts.
inline std::vector<std::uint8_t> SmallMeshes() {
  T3DSMesh pair;
  pair.name = "Pair";
  pair.vertices = {{0, 0, 0}, {1, 1, 1}};
  T3DSMesh empty;
  empty.name = "Empty";
  return Write3DS({pair, empty, Triangle("Enough")});
}

// A mesh whose stored local matrix turns and moves it, with a vertex at the origin.
inline std::vector<std::uint8_t> MovedLocalMatrix() {
  T3DSMesh mesh = Triangle("Moved");
  mesh.localMatrix = {glm::vec3(0, 1, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 2), glm::vec3(10, 20, 30)};
  return Write3DS({mesh});
}

// Two triangles folded along the shared edge v0-v1: face 0 lies in the plane z = 0, face 1 in
// the plane y = 0.
inline T3DSMesh Fold(std::uint32_t firstGroups, std::uint32_t secondGroups) {
  T3DSMesh mesh;
  mesh.name = "Fold";
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mesh.faces = {{0, 1, 2}, {1, 0, 3}};
  mesh.smoothingGroups = {firstGroups, secondGroups};
  return mesh;
}

inline std::vector<TFixture> ValidFixtures() {
  return {{"three-meshes.3ds", ThreeMeshes()},        {"hidden-meshes.3ds", HiddenMeshes()},
          {"small-meshes.3ds", SmallMeshes()},        {"moved-local-matrix.3ds", MovedLocalMatrix()},
          {"fold-sharp.3ds", Write3DS({Fold(1, 2)})}, {"fold-smooth.3ds", Write3DS({Fold(1, 1)})}};
}

// The triangle mesh chunk (0x4100) of a named object written by NamedObjectChunk.
inline T3DSChunk& MeshChunkOf(T3DSChunk& object) { return object.children.back(); }
// Its sub-chunks in the writer's order.
inline T3DSChunk& VertexListOf(T3DSChunk& object) { return MeshChunkOf(object).children[0]; }
inline T3DSChunk& FaceListOf(T3DSChunk& object) { return MeshChunkOf(object).children[2]; }

inline std::vector<std::uint8_t> WithObject(T3DSChunk object) { return Serialize(FileChunk({std::move(object)})); }

inline std::vector<TMalformed> MalformedFixtures() {
  std::vector<TMalformed> cases;
  cases.push_back({"empty.3ds", {}, "the file is empty"});
  cases.push_back({"truncated-header.3ds", {0x4D, 0x4D, 0x20}, "truncated chunk header at offset 0"});
  {
    std::vector<std::uint8_t> half = ThreeMeshes();
    half.resize(half.size() / 2);
    cases.push_back({"truncated-file.3ds", half, "chunk 0x4D4D at offset 0 claims"});
  }
  cases.push_back({"not-3ds.3ds", {'s', 'o', 'l', 'i', 'd', ' ', 'c', 'u', 'b', 'e'}, "not a 3DS file"});
  cases.push_back({"no-objects.3ds", Serialize(FileChunk({})), "no visible mesh with at least three vertices"});
  {
    T3DSMesh hidden = Triangle("Hidden");
    hidden.hidden = true;
    T3DSMesh pair;
    pair.name = "Pair";
    pair.vertices = {{0, 0, 0}, {1, 1, 1}};
    cases.push_back({"nothing-usable.3ds", Write3DS({hidden, pair}), "no visible mesh with at least three vertices"});
  }
  {
    T3DSChunk object = NamedObjectChunk(Triangle("Tri"));
    VertexListOf(object).length = 1000;
    cases.push_back({"chunk-longer-than-parent.3ds", WithObject(object), "claims 1000 bytes, but only"});
  }
  {
    T3DSChunk object = NamedObjectChunk(Triangle("Tri"));
    FaceListOf(object).length = 2;
    cases.push_back({"chunk-length-too-small.3ds", WithObject(object), "has an invalid length of 2 bytes"});
  }
  {
    T3DSChunk object = NamedObjectChunk(Triangle("Tri"));
    VertexListOf(object).data[0] = 0xE8;  // 1000 vertices, little-endian
    VertexListOf(object).data[1] = 0x03;
    cases.push_back(
        {"vertex-count-beyond-data.3ds", WithObject(object), "chunk 0x4110 of object \"Tri\" claims 1000 entries"});
  }
  {
    T3DSMesh mesh = Triangle("Tri");
    mesh.smoothingGroups.clear();
    T3DSChunk object = NamedObjectChunk(mesh);
    FaceListOf(object).data[0] = 2;  // two faces, one stored
    cases.push_back(
        {"face-count-beyond-data.3ds", WithObject(object), "chunk 0x4120 of object \"Tri\" claims 2 entries"});
  }
  {
    T3DSMesh mesh = Triangle("Tri");
    mesh.faces = {{0, 1, 3}};
    cases.push_back({"face-index-out-of-range.3ds", Write3DS({mesh}),
                     "face 0 of object \"Tri\" uses vertex 3, but the object has only 3 vertices"});
  }
  {
    T3DSMesh mesh = Fold(1, 2);
    T3DSChunk object = NamedObjectChunk(mesh);
    FaceListOf(object).children[0].data.resize(4);  // one mask for two faces
    cases.push_back(
        {"smoothing-groups-beyond-data.3ds", WithObject(object), "chunk 0x4150 of object \"Fold\" claims 2 entries"});
  }
  {
    T3DSChunk object(0x4000, {'N', 'a', 'm', 'e'});
    cases.push_back({"unterminated-name.3ds", WithObject(object), "is not terminated"});
  }
  {
    T3DSMesh mesh = Triangle("Tri");
    mesh.vertices[1].y = std::numeric_limits<float>::quiet_NaN();
    cases.push_back({"not-a-number.3ds", Write3DS({mesh}), "vertex 1 of object \"Tri\" is not a finite number"});
  }
  {
    T3DSChunk object = NamedObjectChunk(Triangle("Tri"));
    MeshChunkOf(object).children.push_back(VertexListOf(object));
    cases.push_back({"two-vertex-lists.3ds", WithObject(object), "object \"Tri\" holds more than one chunk 0x4110"});
  }
  return cases;
}

}  // namespace fixtures3ds
