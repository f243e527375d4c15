/*
 * Tests loading through the free form rather than through a reader directly: the choice by
 * extension, the errors for unknown names and directories, and what happens to the meshes already
 * held. A successful load replaces them, while a failed one must leave them alone. The last test
 * moves a mesh that contains copied vertices.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "scene/GLFile3DS.h"
#include "scene/GLFreeForm.h"
#include "testing/Fixtures3DS.h"
#include "testing/TempDir.h"

namespace {

using namespace fixtures3ds;

class FreeForm : public ::testing::Test {
 protected:
  TTempDir FDir;
  TGLFreeForm FFreeForm;
};

TEST_F(FreeForm, PicksThe3DSReaderWhateverTheExtensionsCase) {
  for (const char* name : {"lower.3ds", "upper.3DS", "mixed.3Ds"}) {
    // A new object for each name, so meshes from the previous round cannot satisfy the check.
    TGLFreeForm freeForm;
    freeForm.LoadFromFile(FDir.Write(name, ThreeMeshes()));
    EXPECT_EQ(freeForm.MeshObjects().size(), 3u) << name;
    EXPECT_EQ(freeForm.AutoScaling(), glm::vec3(1, 1, 1));
    EXPECT_EQ(freeForm.AutoCentering(), 0u);
  }
}

TEST_F(FreeForm, AnUnknownExtensionIsAnOrdinaryErrorNamingTheFile) {
  // The content is valid 3DS data in each case, so only the name can cause the error. The last
  // name counts as .bak, because just the final extension is looked at.
  for (const char* name : {"model.dae", "model", "model.3ds.bak"}) {
    const std::string path = FDir.Write(name, ThreeMeshes());
    try {
      FFreeForm.LoadFromFile(path);
      // Reached only when no exception was thrown. It records the failure without ending the test,
      // so the other names are still tried.
      ADD_FAILURE() << name << " was loaded";
    } catch (const vorlix::Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                path + ": unknown mesh file format (expected .3ds, .stl, .obj, .ply, .gltf or .glb)");
    }
  }
}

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
  // Three meshes followed by one visible mesh must give 1; appending would give 4.
  ASSERT_EQ(FFreeForm.MeshObjects().size(), 1u);
  EXPECT_EQ(FFreeForm.MeshObjects()[0].Name(), "Visible");
}

class FreeFormMalformed : public ::testing::TestWithParam<TMalformed> {};

TEST_P(FreeFormMalformed, AFailedLoadNamesTheFileAndLeavesTheMeshesAsTheyWere) {
  TTempDir dir;
  TGLFreeForm freeForm;
  // Gives the object a known mesh first, so that the checks at the end can tell an untouched list
  // from an emptied or half-filled one.
  freeForm.LoadFromFile(dir.Write("good.3ds", HiddenMeshes()));
  const std::string path = dir.Write(GetParam().name, GetParam().bytes);

  try {
    freeForm.LoadFromFile(path);
    ADD_FAILURE() << "no error";
  } catch (const vorlix::Exception& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
  }
  ASSERT_EQ(freeForm.MeshObjects().size(), 1u);
  EXPECT_EQ(freeForm.MeshObjects()[0].Name(), "Visible");
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeFormMalformed, ::testing::ValuesIn(MalformedFixtures()), [](const auto& info) {
  std::string name = info.param.name.substr(0, info.param.name.find('.'));
  std::erase(name, '-');
  return name;
});

TEST(MeshObject, TranslateMovesEveryVertexIncludingCopiesAndNothingElse) {
  TGLFreeForm freeForm;
  freeForm.MeshObjects() = Read3DSMeshes(Write3DS({Fold(1, 2)}), "fold.3ds");
  TMeshObject& mesh = freeForm.MeshObjects()[0];
  // A copy by value, not a reference, since Translate changes the mesh in place.
  const TMeshObject before = mesh;
  ASSERT_GT(mesh.Vertices().size(), 4u);  // the fold has copies

  mesh.Translate(glm::vec3(-2, 3, 0));

  for (std::size_t i = 0; i < mesh.Vertices().size(); ++i) {
    // Exact comparison works because the expected value comes from the same float addition.
    EXPECT_EQ(mesh.Vertices()[i], before.Vertices()[i] + glm::vec3(-2, 3, 0)) << i;
  }
  EXPECT_EQ(mesh.Normals(), before.Normals());
  EXPECT_EQ(mesh.Faces(), before.Faces());
}

}  // namespace
