// The reader of STL, OBJ, PLY and glTF hulls: files that claim more than they hold are refused
// before the importer sees them, every error names the file, node transforms and the file's own
// colour come through; and the up axes of a hull file.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "scene/GLFileImported.h"
#include "scene/GLFreeForm.h"
#include "scene/MeshOrientation.h"
#include "testing/TempDir.h"
#include "tools/MeshWriters.h"

namespace {

// A tetrahedron: the smallest mesh with a volume.
TTriangleMesh Tetrahedron() {
  // The faces are wound so that their normals point outwards: 0, 2, 1 gives -Z for the side lying
  // in the XY plane.
  return {"tetra", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};
}

// Overwrites four bytes in little-endian order, lowest byte first: 1000 is stored as E8 03 00 00.
// The bytes must already exist, since the vector is not grown.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
}

std::vector<std::uint8_t> StlClaiming(std::uint32_t triangles) {
  std::vector<std::uint8_t> bytes = WriteBinaryStl(Tetrahedron());
  // In binary STL the triangle count follows an 80-byte header. Only the count changes, so the
  // file still holds the tetrahedron's four triangles.
  PutU32(bytes, 80, triangles);
  return bytes;
}

// Starts from a valid document and lets the caller alter one part, so that a refusal can be traced
// to that part.
std::string GltfWith(const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json gltf = nlohmann::json::parse(WriteGltf(Tetrahedron(), std::nullopt).json);
  change(gltf);
  return gltf.dump();
}

struct TMalformed {
  const char* name;
  const char* extension;
  std::vector<std::uint8_t> bytes;
  // An empty text is found in any message, so such a case checks only that the error starts with
  // the name.
  const char* problem;  // a part of the message
};

TEST(ImportedMesh, MalformedFilesAreErrorsNamingTheFile) {
  std::vector<std::uint8_t> longGlb = WriteGlb(Tetrahedron(), std::nullopt);
  // The total length of a glb container stands at byte 8, after the magic and the version; here it
  // claims one byte more than there is.
  PutU32(longGlb, 8, std::uint32_t(longGlb.size() + 1));
  // The wrapping count is 2^31 + 4. Since 50 x 2^31 is a multiple of 2^32, 32-bit arithmetic
  // leaves 84 + 50 x 4 = 284, the real size of the four-triangle file. In the OBJ case, 1e39 is
  // above the largest float, about 3.4e38, so it cannot be stored as a finite coordinate.
  const std::vector<TMalformed> cases = {
      {"empty", ".stl", {}, "the file is empty"},
      {"binary STL claiming more triangles", ".stl", StlClaiming(1000), "claims 1000 triangles"},
      // 84 + 50 x count equals the file's size in 32-bit arithmetic: refused by its true size.
      {"binary STL whose count wraps", ".stl", StlClaiming(2147483652u), "claims 2147483652 triangles"},
      {"short binary STL", ".stl", {1, 2, 3}, "needs 84 bytes"},
      {"PLY claiming more vertices", ".ply",
       Bytes("ply\nformat ascii 1.0\nelement vertex 1000000\nproperty float x\nend_header\n1\n2\n"),
       "claims 1000000 elements \"vertex\""},
      // The importer looped for good on this header line before ASCII data.
      {"PLY header line of no kind", ".ply",
       Bytes("ply\nformat ascii 1.0\nelement vertex 3\nproperty li2\nend_header\n0 0 0\n1 0 0\n0 1 0\n"),
       "line 4 is \"property li2\""},
      {"PLY header closed inside a line", ".ply",
       Bytes("ply\nformat ascii 1.0\nelement vertex 3\nproperty float xJend_header\n0\n1\n2\n"),
       "close with \"end_header\""},
      {"glTF accessor beyond its view", ".gltf",
       Bytes(GltfWith([](nlohmann::json& g) { g["accessors"][0]["count"] = 1000; })), "accessor 0 claims"},
      {"glTF view beyond its buffer", ".gltf",
       Bytes(GltfWith([](nlohmann::json& g) { g["bufferViews"][1]["byteLength"] = 100000; })), "buffer view 1 claims"},
      {"glTF buffer beyond its data", ".gltf",
       Bytes(GltfWith([](nlohmann::json& g) { g["buffers"][0]["byteLength"] = 100000; })), "buffer 0 claims"},
      {"glTF accessor of no view", ".gltf", Bytes(GltfWith([](nlohmann::json& g) {
         // glTF lets an accessor without a buffer view stand for zeros, so no stored data limits
         // its count. The count of 2^30 therefore has to be refused by itself.
         g["accessors"][0].erase("bufferView");
         g["accessors"][0]["count"] = 1u << 30;
       })),
       "accessor 0 claims"},
      {"glTF with sparse accessor", ".gltf", Bytes(GltfWith([](nlohmann::json& g) {
         g["accessors"][0]["sparse"] = {{"count", 1}};
       })),
       "sparse"},
      {"glTF nested too deep", ".gltf", Bytes(std::string(100, '[') + std::string(100, ']')), "nested deeper"},
      {"glb longer than the file", ".glb", longGlb, "the container claims"},
      {"text as glb", ".glb", Bytes("{\"asset\": {\"version\": \"2.0\"}} and then some"), "malformed glTF"},
      {"non-finite vertex", ".obj", Bytes("v 0 0 0\nv 1 0 0\nv 0 1e39 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\n"),
       "not a finite number"},
      {"points only", ".obj", Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\np 1\np 2\n"), "no mesh with at least three vertices"},
      {"garbage PLY", ".ply", Bytes("not a ply file at all\n"), ""},
      {"unknown format", ".dae", Bytes("<COLLADA/>"), "not a mesh format read here"},
  };
  for (const TMalformed& bad : cases) {
    // The extension becomes part of the name, and the name is passed separately from the bytes, so
    // the prefix check below needs no file on disk.
    const std::string name = std::string("bad") + bad.extension;
    try {
      ReadImportedMeshes(bad.bytes, bad.extension, name);
      ADD_FAILURE() << bad.name << " was read";
    } catch (const vorlix::Exception& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(name + ": ", 0), 0u) << bad.name << ": " << message;
      EXPECT_NE(message.find(bad.problem), std::string::npos) << bad.name << ": " << message;
    }
  }
}

TEST(ImportedMesh, NodeTransformsArePlacedAndPolygonsBecomeTriangles) {
  const std::string moved = GltfWith([](nlohmann::json& g) { g["nodes"][0]["translation"] = {10, 20, 30}; });
  const TImportedMeshes gltf = ReadImportedMeshes(Bytes(moved), ".gltf", "moved.gltf");
  ASSERT_EQ(gltf.meshes.size(), 1u);
  // The first vertex is (0, 0, 0) in the mesh, so after the node's translation it equals the
  // translation itself.
  EXPECT_EQ(gltf.meshes[0].Vertices()[0], glm::vec3(10, 20, 30));

  const TImportedMeshes quad =
      ReadImportedMeshes(Bytes("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nf 1 2 3 4\nf 1 2 5\n"), ".obj", "q.obj");
  ASSERT_EQ(quad.meshes.size(), 1u);
  // The square splits into two triangles and the second face is one already, which makes three.
  EXPECT_EQ(quad.meshes[0].Faces().size(), 3u);
  // The OBJ text has no normals, so the reader must supply one for each vertex.
  EXPECT_EQ(quad.meshes[0].Normals().size(), quad.meshes[0].Vertices().size());
}

TEST(ImportedMesh, AFreeFormTakesTheFilesOwnColourAndSideBuffers) {
  TTempDir dir;
  const TGltfFiles painted = WriteGltf(Tetrahedron(), glm::vec4(0.25f, 0.5f, 1.0f, 1.0f), "painted.bin");
  // The glTF text refers to its buffer by this name, so the buffer must be in the same directory
  // before the load.
  dir.Write("painted.bin", painted.buffer);
  TGLFreeForm freeForm;
  freeForm.LoadFromFile(dir.Write("painted.gltf", Bytes(painted.json)));
  ASSERT_TRUE(freeForm.FileColour().has_value());
  // These components are exact in binary, so they can be compared without a tolerance.
  EXPECT_EQ(*freeForm.FileColour(), glm::vec4(0.25f, 0.5f, 1.0f, 1.0f));
  EXPECT_EQ(freeForm.MeshObjects().at(0).Vertices().size(), 4u);

  // Uses the same object again, so the check also shows that the painted file's colour does not
  // outlive the next load.
  freeForm.LoadFromFile(dir.Write("plain.stl", WriteBinaryStl(Tetrahedron())));
  EXPECT_FALSE(freeForm.FileColour().has_value()) << "the importer's default grey is not the file's colour";
}

// The file's up axis goes to +Y by a rotation: no mirror, so faces keep their winding.
TEST(MeshOrientation, EachUpAxisTurnsOntoYWithoutMirroring) {
  const struct {
    const char* name;
    glm::vec3 up;
  } cases[] = {{"+Y", {0, 1, 0}},  {"+Z", {0, 0, 1}}, {"-Y", {0, -1, 0}},
               {"-Z", {0, 0, -1}}, {"+X", {1, 0, 0}}, {"-X", {-1, 0, 0}}};
  for (const auto& c : cases) {
    const std::optional<TMeshUpAxis> up = ParseMeshUpAxis(c.name);
    ASSERT_TRUE(up.has_value()) << c.name;
    // Together with the parse above, this checks the name table in both directions.
    EXPECT_EQ(MeshUpAxisName(*up), c.name);
    TMeshObjectList meshes(1);
    // The first vertex is the up axis under test; the other three are the unit axes, whose images
    // show the whole turn.
    meshes[0].Vertices() = {c.up, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    OrientMeshes(meshes, {2.0f, *up});
    const auto& v = meshes[0].Vertices();
    EXPECT_EQ(v[0], glm::vec3(0, 2, 0)) << c.name;
    // After scaling by 2 the turned axes have length 2, so the cross product of the first two has
    // length 4, twice the third. A mirror would flip its sign.
    EXPECT_EQ(glm::cross(v[1], v[2]), 2.0f * v[3]) << c.name << " mirrors";
  }
  // A name without its sign is not accepted.
  EXPECT_FALSE(ParseMeshUpAxis("Z").has_value());
}

}  // namespace
