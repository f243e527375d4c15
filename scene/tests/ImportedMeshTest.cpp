// The reader of STL, OBJ, PLY and glTF hulls: files that claim more than they hold are refused
// before the importer sees them, every error names the file, node transforms and the file's own
// colour come through; and the up axes of a hull file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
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

// A PLY of the tetrahedron whose header and data lines are given.
std::vector<std::uint8_t> Ply(const std::string& format, const std::string& faceProperties, const std::string& data) {
  return Bytes("ply\nformat " + format +
               " 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\nelement face 4\n" +
               faceProperties + "end_header\n" + data);
}
const std::string kVertexLines = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
const std::string kListProperty = "property list uchar int vertex_indices\n";

// The same in binary little endian: each face a count of countBytes bytes, then three ints.
std::vector<std::uint8_t> BinaryPly(const std::string& countType, std::size_t countBytes, std::int64_t lastCount) {
  std::vector<std::uint8_t> bytes =
      Ply("binary_little_endian", "property list " + countType + " int vertex_indices\n", "");
  const auto put = [&](std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
  };
  const float vertices[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto& v : vertices)
    for (float c : v) {
      std::uint32_t bits;
      std::memcpy(&bits, &c, 4);
      put(bits, 4);
    }
  const std::uint32_t faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  for (int f = 0; f < 4; ++f) {
    put(std::uint64_t(f == 3 ? lastCount : 3), countBytes);
    for (std::uint32_t index : faces[f]) put(index, 4);
  }
  return bytes;
}

// A face's list count makes the importer allocate that many values before it reads one: a 224-byte
// file claiming 200,000,000 took 6 GB. Every list is held to what is left to hold it.
TEST(ImportedMesh, APlyListLongerThanWhatFollowsItIsRefusedBeforeTheImporterSizesIt) {
  const std::string faces = "3 0 2 1\n3 0 1 3\n3 0 3 2\n";
  const std::vector<TMalformed> cases = {
      {"ASCII list of 200,000,000", ".ply",
       Ply("ascii", "property list uint int vertex_indices\n", kVertexLines + faces + "200000000 1 2 3\n"),
       "instance 3 of element \"face\" claims a list of 200000000 values in \"vertex_indices\", but only 3 values"},
      // An element of a name the importer does not know gets its count from the name.
      {"count in an unknown element's name", ".ply",
       Bytes("ply\nformat ascii 1.0\nelement 4444444444444444vertex 4\nproperty float x\nproperty float y\n"
             "property float z\nelement face 4\n" +
             kListProperty + "end_header\n" + kVertexLines + faces + "3 1 2 3\n"),
       "element \"4444444444444444vertex\": the importer reads the count of an element of a name it does not know"},
      {"ASCII count of -1", ".ply",
       Ply("ascii", "property list int int vertex_indices\n", kVertexLines + faces + "-1 1 2 3\n"),
       "claims a list of -1 values"},
      // The importer reads a list from its own line only.
      {"ASCII list run onto the next line", ".ply",
       Ply("ascii", kListProperty, kVertexLines + "4 0 2\n1 3\n3 0 1 3\n3 0 3 2\n3 1 2 3\n"),
       "claims a list of 4 values"},
      // Its line reader leaves the end of the longer line before in place after a short line's
      // last value, where a list's count would be read from.
      {"ASCII line shorter than its element", ".ply",
       Ply("ascii", "property uchar flags\n" + kListProperty, kVertexLines + "1 3 0 2 1\n1 3 0 1 3\n1 3 0 3 2\n1\n"),
       "line 18: too few values for element \"face\""},
      {"ASCII value its type does not take", ".ply", Ply("ascii", kListProperty, kVertexLines + faces + "3.5 1 2 3\n"),
       "\"3.5\" is not a value of type uchar"},
      {"ASCII data that ends early", ".ply", Ply("ascii", kListProperty, kVertexLines + faces),
       "the data ends before element \"face\" 3"},
      {"ASCII line broken by a form feed", ".ply", Ply("ascii", kListProperty, kVertexLines + faces + "3 1\f2 3\n"),
       "line 17 holds the control character 0x0C"},
      {"binary list of 200,000,000", ".ply", BinaryPly("uint", 4, 200000000),
       "instance 3 of element \"face\" claims a list of 200000000 values in \"vertex_indices\", but 12 bytes follow "
       "it"},
      {"binary count of -1", ".ply", BinaryPly("int", 4, -1), "claims a list of -1 values"},
  };
  for (const TMalformed& bad : cases) {
    try {
      ReadImportedMeshes(bad.bytes, bad.extension, "bad.ply");
      ADD_FAILURE() << bad.name << " was read";
    } catch (const vorlix::Exception& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("bad.ply: ", 0), 0u) << bad.name << ": " << message;
      EXPECT_NE(message.find(bad.problem), std::string::npos) << bad.name << ": " << message;
    }
  }
  // What the checks must still take: Windows line breaks and no break after the last line, values
  // beyond those of the header's properties, binary counts that fit.
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{
           {"CRLF without a last break",
            [&] {
              std::string text;
              for (std::uint8_t c : Ply("ascii", kListProperty, kVertexLines + faces + "3 1 2 3")) {
                if (c == '\n') text += '\r';
                text += char(c);
              }
              return Bytes(text);
            }()},
           {"extra values", Ply("ascii", kListProperty, "0 0 0 7 7\n1 0 0\n0 1 0\n0 0 1\n" + faces + "3 1 2 3 9\n")},
           {"binary", BinaryPly("uchar", 1, 3)},
       }) {
    const TImportedMeshes read = ReadImportedMeshes(bytes, ".ply", name);
    ASSERT_EQ(read.meshes.size(), 1u) << name;
    EXPECT_EQ(read.meshes[0].Faces().size(), 4u) << name;
  }
}

// A side file's name comes from inside the mesh: it is read only when it is a regular file inside
// the mesh file's folder, within the size bound; anything else is an error naming the mesh and the
// name (a FIFO nobody writes made the importer wait for good).
TEST(ImportedMesh, SideFilesAreReadOnlyWhenRegularInsideTheFolderAndSmallEnough) {
  TTempDir dir;
  const TGltfFiles gltf = WriteGltf(Tetrahedron(), std::nullopt, "buffer.bin");
  dir.Write("buffer.bin", gltf.buffer);
  std::filesystem::create_directories(dir.PathOf("sub"));
  dir.Write("sub/buffer.bin", gltf.buffer);
  ASSERT_EQ(::mkfifo(dir.PathOf("fifo.bin").c_str(), 0600), 0);
  dir.Write("huge.bin", {});
  std::filesystem::resize_file(dir.PathOf("huge.bin"), kMaxImportedMeshFileSize + 1);  // sparse: no disk taken
  const auto withUri = [&](const std::string& uri) {
    return Bytes(GltfWith([&](nlohmann::json& g) {
      g = nlohmann::json::parse(gltf.json);
      g["buffers"][0]["uri"] = uri;
    }));
  };
  const struct {
    const char* name;
    std::string uri;
    const char* problem;
  } cases[] = {
      {"FIFO", "fifo.bin", "is not a regular file"},
      {"absolute", dir.PathOf("buffer.bin"), "is an absolute path"},
      {"up and out", "../" + std::filesystem::path(dir.PathOf("")).parent_path().filename().string() + "/buffer.bin",
       "lies outside the mesh file's folder"},
      {"folder", "sub", "is a directory"},
      {"missing", "none.bin", "is not found"},
      {"larger than the bound", "huge.bin", "is larger than 67108864 bytes"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write(std::string(c.name) + ".gltf", withUri(c.uri));
    TGLFreeForm freeForm;
    try {
      freeForm.LoadFromFile(path);
      ADD_FAILURE() << c.name << " was read";
    } catch (const vorlix::Exception& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(path + ": side file \"" + c.uri + "\" " + c.problem, 0), 0u) << c.name << ": " << message;
    }
  }
  // Inside the folder, a subfolder included, it is read; an OBJ's material library is held to the
  // same, and a mesh held in memory reads none.
  TGLFreeForm freeForm;
  freeForm.LoadFromFile(dir.Write("sub.gltf", withUri("sub/./buffer.bin")));
  EXPECT_EQ(freeForm.MeshObjects().at(0).Vertices().size(), 4u);
  const std::string obj = dir.Write("absolute.obj", Bytes("mtllib /etc/passwd\n" + WriteObj(Tetrahedron())));
  EXPECT_THROW(freeForm.LoadFromFile(obj), vorlix::Exception);
  try {
    ReadImportedMeshes(withUri("buffer.bin"), ".gltf", "memory.gltf");
    ADD_FAILURE() << "a side file of a mesh in memory was read";
  } catch (const vorlix::Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "memory.gltf: side file \"buffer.bin\" is named by a mesh held in memory, which has "
              "no folder to read it from");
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
