/*
 * Loads meshes into a free form from regular files, FIFOs and pipes, and checks the meshes it then
 * holds or the exact error. The file tests vary the name, the content or the order of loads while
 * the rest stays valid, so that a failure points at one cause. The stream tests send one
 * tetrahedron in each format through a writer thread, since reader and writer of a pipe wait for
 * each other. The last test moves a mesh directly, without a load from disk.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "scene/GLFile3DS.h"
#include "scene/GLFreeForm.h"
#include "testing/Fixtures3DS.h"
#include "testing/TempDir.h"
#include "tools/MeshWriters.h"

namespace {

using namespace fixtures3ds;

class FreeForm : public ::testing::Test {
 protected:
  TTempDir FDir;
  TGLFreeForm FFreeForm;
};

// The bytes are the same each time, so only the extension can change the outcome.
TEST_F(FreeForm, PicksThe3DSReaderWhateverTheExtensionsCase) {
  for (const char* name : {"lower.3ds", "upper.3DS", "mixed.3Ds"}) {
    TGLFreeForm freeForm;
    freeForm.LoadFromFile(FDir.Write(name, ThreeMeshes()));
    EXPECT_EQ(freeForm.MeshObjects().size(), 3u) << name;
    EXPECT_EQ(freeForm.AutoScaling(), glm::vec3(1, 1, 1));
    EXPECT_EQ(freeForm.AutoCentering(), 0u);
  }
}

// The content is valid 3DS, so the name alone causes the error. "model.3ds.bak" shows that only
// the last extension counts.
TEST_F(FreeForm, AnUnknownExtensionIsAnOrdinaryErrorNamingTheFile) {
  for (const char* name : {"model.dae", "model", "model.3ds.bak"}) {
    const std::string path = FDir.Write(name, ThreeMeshes());
    try {
      FFreeForm.LoadFromFile(path);
      ADD_FAILURE() << name << " was loaded";
    } catch (const vorlix::Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                path + ": unknown mesh file format (expected .3ds, .stl, .obj, .ply, .gltf or .glb)");
    }
  }
}

// "folder" has no extension, yet the error is not about an unknown format: being a directory is
// reported first.
TEST_F(FreeForm, ADirectoryIsNamedAsOneWhateverItsName) {
  for (const char* name : {"folder.3ds", "folder"}) {
    const std::string path = FDir.PathOf(name);
    std::filesystem::create_directory(path);
    try {
      FFreeForm.LoadFromFile(path);
      ADD_FAILURE() << name << " was loaded";
    } catch (const vorlix::Exception& e) {
      EXPECT_EQ(std::string(e.what()), path + ": is a directory");
    }
  }
}

TEST_F(FreeForm, LoadingReplacesTheMeshObjects) {
  FFreeForm.LoadFromFile(FDir.Write("three.3ds", ThreeMeshes()));
  FFreeForm.LoadFromFile(FDir.Write("hidden.3ds", HiddenMeshes()));
  // Appending instead of replacing would leave four meshes here, three from the first file and one
  // from the second.
  ASSERT_EQ(FFreeForm.MeshObjects().size(), 1u);
  EXPECT_EQ(FFreeForm.MeshObjects()[0].Name(), "Visible");
}

class FreeFormMalformed : public ::testing::TestWithParam<TMalformed> {};

TEST_P(FreeFormMalformed, AFailedLoadNamesTheFileAndLeavesTheMeshesAsTheyWere) {
  TTempDir dir;
  TGLFreeForm freeForm;
  // A good load comes first, so that there is a mesh to lose if the failing load cleared the list
  // before it had read the new file.
  freeForm.LoadFromFile(dir.Write("good.3ds", HiddenMeshes()));
  const std::string path = dir.Write(GetParam().name, GetParam().bytes);

  try {
    freeForm.LoadFromFile(path);
    ADD_FAILURE() << "no error";
  } catch (const vorlix::Exception& e) {
    const std::string message = e.what();
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the path.
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
  }
  ASSERT_EQ(freeForm.MeshObjects().size(), 1u);
  EXPECT_EQ(freeForm.MeshObjects()[0].Name(), "Visible");
}

// GoogleTest takes only letters, digits and underscores in a case name, so the extension and the
// hyphens go: "bad-size.3ds" would become "badsize".
INSTANTIATE_TEST_SUITE_P(Cases, FreeFormMalformed, ::testing::ValuesIn(MalformedFixtures()), [](const auto& info) {
  std::string name = info.param.name.substr(0, info.param.name.find('.'));
  std::erase(name, '-');
  return name;
});

// A tetrahedron in each format the free form reads.
struct TFormatBytes {
  // Includes the dot, as it is appended straight to a file name.
  const char* extension;
  std::vector<std::uint8_t> bytes;
};

std::vector<TFormatBytes> TetrahedronInEveryFormat() {
  const TTriangleMesh tetra{
      "tetra", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};
  T3DSMesh mesh;
  mesh.name = "tetra";
  mesh.vertices = tetra.vertices;
  // 3DS stores vertex indices in 16 bits; the indices here run from 0 to 3.
  for (const auto& face : tetra.faces)
    mesh.faces.push_back({std::uint16_t(face[0]), std::uint16_t(face[1]), std::uint16_t(face[2])});
  return {{".3ds", Write3DS({mesh})},
          {".stl", WriteBinaryStl(tetra)},
          {".obj", Bytes(WriteObj(tetra))},
          {".ply", Bytes(WritePly(tetra))},
          {".gltf", Bytes(WriteGltf(tetra, std::nullopt).json)},
          {".glb", WriteGlb(tetra, std::nullopt)}};
}

// A pipe or FIFO can be read once: a reader that opened it again waited for good for a writer that
// had gone. Every later load of it takes the bytes the first one read.
TEST(FreeFormStream, AFifoWrittenOnceIsReadOnceAndEveryLoadGetsItsMeshes) {
  TTempDir dir;
  for (const TFormatBytes& format : TetrahedronInEveryFormat()) {
    const std::string path = dir.PathOf(std::string("hull") + format.extension);
    // ReadMeshFileBytes remembers a stream by device and inode. No FIFO is removed within the
    // loop, so each format has an inode of its own and cannot be given the bytes of an earlier
    // one.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    // Opening a FIFO for writing waits until a reader opens it, so on the test's own thread this
    // would never return.
    std::thread writer([&] {
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(format.bytes.data()), std::streamsize(format.bytes.size()));
    });
    for (int load = 0; load < 2; ++load) {
      TGLFreeForm freeForm;
      freeForm.LoadFromFile(path);
      ASSERT_EQ(freeForm.MeshObjects().size(), 1u) << format.extension << " load " << load;
      // At least 4, not exactly: STL gives every triangle its own three corners, 12 for these four
      // faces, and formats may differ in how many vertices remain.
      EXPECT_GE(freeForm.MeshObjects()[0].Vertices().size(), 4u) << format.extension;
    }
    writer.join();
  }
}

// /dev/fd/N of a pipe says nothing of its format: it is taken from the first bytes.
TEST(FreeFormStream, APipesFormatIsTakenFromItsContent) {
  for (const TFormatBytes& format : TetrahedronInEveryFormat()) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // A pipe holds a limited amount, so a large write may have to wait for the load to take bytes
    // out.
    std::thread writer([&] {
      const auto* at = format.bytes.data();
      // One write may take only part of the bytes. Closing the end after the loop is what lets the
      // reader see the end of the data.
      for (std::size_t left = format.bytes.size(); left > 0;) {
        const ssize_t wrote = ::write(ends[1], at, left);
        if (wrote <= 0) break;
        at += wrote;
        left -= std::size_t(wrote);
      }
      ::close(ends[1]);
    });
    TGLFreeForm freeForm;
    // The exception is caught here because one leaving the test while the writer is still joinable
    // would end the whole process.
    EXPECT_NO_THROW(freeForm.LoadFromFile("/dev/fd/" + std::to_string(ends[0]))) << format.extension;
    EXPECT_EQ(freeForm.MeshObjects().size(), 1u) << format.extension;
    // Joined before the read end is closed: writing to a pipe without a reader raises SIGPIPE.
    writer.join();
    ::close(ends[0]);
  }
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Six bytes fit into the pipe's buffer, so this needs no writer thread.
  ASSERT_EQ(::write(ends[1], "hello\n", 6), 6);
  ::close(ends[1]);
  const std::string path = "/dev/fd/" + std::to_string(ends[0]);
  TGLFreeForm freeForm;
  try {
    freeForm.LoadFromFile(path);
    ADD_FAILURE() << "text was read as a mesh";
  } catch (const vorlix::Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind(path + ": unknown mesh file format", 0), 0u) << e.what();
  }
  ::close(ends[0]);
}

TEST(MeshObject, TranslateMovesEveryVertexIncludingCopiesAndNothingElse) {
  TGLFreeForm freeForm;
  freeForm.MeshObjects() = Read3DSMeshes(Write3DS({Fold(1, 2)}), "fold.3ds");
  TMeshObject& mesh = freeForm.MeshObjects()[0];
  // A full copy, because Translate changes the mesh in place.
  const TMeshObject before = mesh;
  // Without copies the test would still pass, but would say nothing about them.
  ASSERT_GT(mesh.Vertices().size(), 4u);  // the fold has copies

  mesh.Translate(glm::vec3(-2, 3, 0));

  for (std::size_t i = 0; i < mesh.Vertices().size(); ++i) {
    // Exact comparison works because the expected value comes from the same float addition.
    EXPECT_EQ(mesh.Vertices()[i], before.Vertices()[i] + glm::vec3(-2, 3, 0)) << i;
  }
  // Normals are directions, which a shift leaves alone, and faces refer to vertices by index.
  EXPECT_EQ(mesh.Normals(), before.Normals());
  EXPECT_EQ(mesh.Faces(), before.Faces());
}

}  // namespace
