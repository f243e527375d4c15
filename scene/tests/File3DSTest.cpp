/*
 * Tests the 3DS reader on byte images built by the fixtures and on real files. The memory tests
 * check which meshes are kept, that coordinates and faces come through unchanged, and how
 * smoothing groups split vertices and shape normals. Malformed images must raise an exception
 * whose text starts with the source name. The file tests add what only a path can bring: a missing
 * file, a directory, and input above the size bound.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "base/Errors.h"
#include "scene/GLFile3DS.h"
#include "testing/Fixtures3DS.h"
#include "testing/TempDir.h"

namespace {

using namespace fixtures3ds;

// Keeps the order of the list, so comparing the result checks both the selection and the file
// order.
std::vector<std::string> NamesOf(const TMeshObjectList& meshes) {
  std::vector<std::string> names;
  for (const TMeshObject& mesh : meshes) names.push_back(mesh.Name());
  return names;
}

// The message of the vorlix::Exception that reading data throws, or "" when nothing is thrown.
std::string ReadError(const std::vector<std::uint8_t>& data, const std::string& name) {
  try {
    Read3DSMeshes(data, name);
  } catch (const vorlix::Exception& e) {
    return e.what();
  }
  return "";
}

struct TOrderCase {
  const char* name;
  std::vector<std::uint8_t> file;
  std::vector<std::string> expectedMeshes;
};

class Reader3DSMeshSelection : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(Reader3DSMeshSelection, KeepsVisibleMeshesWithThreeVerticesInFileOrder) {
  EXPECT_EQ(NamesOf(Read3DSMeshes(GetParam().file, "model.3ds")), GetParam().expectedMeshes);
}

// The expected lists name only the survivors, so a mesh kept by mistake fails the test as surely
// as one lost.
INSTANTIATE_TEST_SUITE_P(Cases, Reader3DSMeshSelection,
                         ::testing::Values(TOrderCase{"SeveralMeshes", ThreeMeshes(), {"First", "Second", "Third"}},
                                           TOrderCase{"HiddenSkipped", HiddenMeshes(), {"Visible"}},
                                           TOrderCase{"FewerThanThreeVerticesSkipped", SmallMeshes(), {"Enough"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reader3DS, VerticesAndFacesAreKeptExactlyAsStored) {
  const TMeshObjectList meshes = Read3DSMeshes(ThreeMeshes(), "model.3ds");
  ASSERT_EQ(meshes.size(), 3u);
  const TMeshObject& second = meshes[1];
  EXPECT_EQ(second.Vertices(), (std::vector<glm::vec3>{{4, 5, 6}, {5, 5, 6}, {4, 6, 6}}));
  EXPECT_EQ(second.Faces(), (std::vector<glm::uvec3>{{0, 1, 2}}));
  // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), so all three corners get
  // +Z.
  EXPECT_EQ(second.Normals(), (std::vector<glm::vec3>(3, glm::vec3(0, 0, 1))));
}

TEST(Reader3DS, TheStoredLocalMatrixIsNotAppliedAndTheOriginStays) {
  const TMeshObjectList meshes = Read3DSMeshes(MovedLocalMatrix(), "model.3ds");
  ASSERT_EQ(meshes.size(), 1u);
  // The fixture's vertices are expected back as plain unit coordinates; applying the matrix would
  // move them.
  EXPECT_EQ(meshes[0].Vertices(), (std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
}

// The fold's faces: 0 = (v0, v1, v2) with normal +Z, 1 = (v1, v0, v3) with normal +Y.
struct TSmoothingCase {
  const char* name;
  std::uint32_t firstGroups, secondGroups;
  bool shared;  // whether the faces share one normal at v0 and v1
};

// Each case gives the two faces of the fold their masks and states whether the edge they share is
// smooth.
class Reader3DSSmoothing : public ::testing::TestWithParam<TSmoothingCase> {};

TEST_P(Reader3DSSmoothing, GivesEachVertexOneNormalPerSmoothingGroup) {
  const TSmoothingCase& c = GetParam();
  const TMeshObject mesh = Read3DSMeshes(Write3DS({Fold(c.firstGroups, c.secondGroups)}), "fold.3ds")[0];
  const glm::vec3 zAxis(0, 0, 1), yAxis(0, 1, 0), between(0, 0.70710678f, 0.70710678f);
  const std::vector<glm::vec3> originals{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  std::vector<glm::vec3> expectedVertices = originals;
  std::vector<glm::uvec3> expectedFaces{{0, 1, 2}, {1, 0, 3}};
  // v0 and v1 lie on both faces. The faces have equal areas, so the sum of +Z and +Y is (0, 1, 1),
  // which at unit length is (0, 0.7071, 0.7071). v2 belongs to face 0 alone and v3 to face 1
  // alone, so they keep those faces' normals.
  std::vector<glm::vec3> expectedNormals{between, between, zAxis, yAxis};
  if (!c.shared) {
    // Face 1 gets copies of v0 and v1, appended after the originals in vertex order.
    expectedVertices.insert(expectedVertices.end(), {originals[0], originals[1]});
    // v0 is handled before v1, so its copy is vertex 4 and that of v1 is vertex 5. Face 1 = (v1,
    // v0, v3) therefore becomes (5, 4, 3).
    expectedFaces[1] = {5, 4, 3};
    expectedNormals = {zAxis, zAxis, zAxis, yAxis, yAxis, yAxis};
  }
  EXPECT_EQ(mesh.Vertices(), expectedVertices);
  EXPECT_EQ(mesh.Faces(), expectedFaces);
  // Stops the test on a size mismatch, since the loop below indexes both lists.
  ASSERT_EQ(mesh.Normals().size(), expectedNormals.size());
  for (std::size_t i = 0; i < expectedNormals.size(); ++i) {
    EXPECT_NEAR(glm::distance(mesh.Normals()[i], expectedNormals[i]), 0.0f, 1e-6f) << "normal " << i;
  }
}

// Masks 3 and 2 share bit 1, so the faces are smooth although the masks differ; 1 and 2 share
// nothing. Two masks of 0 are equal but have no common bit, which keeps both faces flat.
INSTANTIATE_TEST_SUITE_P(Cases, Reader3DSSmoothing,
                         ::testing::Values(TSmoothingCase{"SameGroup", 1, 1, true},
                                           TSmoothingCase{"OverlappingGroups", 3, 2, true},
                                           TSmoothingCase{"DifferentGroups", 1, 2, false},
                                           TSmoothingCase{"FlatFaces", 0, 0, false},
                                           TSmoothingCase{"OneFlatFace", 1, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reader3DS, WithoutSmoothingGroupsEveryFaceIsFlat) {
  T3DSMesh fold = Fold(1, 1);
  // With the list emptied the result must match two masks of 0: both shared vertices are copied,
  // giving 4 + 2 = 6.
  fold.smoothingGroups.clear();
  const TMeshObject mesh = Read3DSMeshes(Write3DS({fold}), "fold.3ds")[0];
  EXPECT_EQ(mesh.Vertices().size(), 6u);
  EXPECT_EQ(mesh.Faces()[1], glm::uvec3(5, 4, 3));
}

class Reader3DSMalformed : public ::testing::TestWithParam<TMalformed> {};

TEST_P(Reader3DSMalformed, IsAnOrdinaryErrorNamingTheSourceAndTheFault) {
  const TMalformed& c = GetParam();
  const std::string message = ReadError(c.bytes, c.name);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(message.rfind(c.name + ": ", 0), 0u) << message;
  EXPECT_NE(message.find(c.expectedMessage), std::string::npos) << message;
}

// GoogleTest accepts only letters, digits and underscores in these names, so the fixture's name is
// cut at its first dot and loses its hyphens. Names must still differ after that.
INSTANTIATE_TEST_SUITE_P(Cases, Reader3DSMalformed, ::testing::ValuesIn(MalformedFixtures()), [](const auto& info) {
  std::string name = info.param.name.substr(0, info.param.name.find('.'));
  std::erase(name, '-');
  return name;
});

class Reader3DSFile : public ::testing::Test {
 protected:
  std::string ErrorOfFile(const std::string& path) {
    try {
      Read3DSFile(path);
    } catch (const vorlix::Exception& e) {
      return e.what();
    }
    return "";
  }
  // GoogleTest builds a new fixture object for each test, so the tests do not share a directory.
  TTempDir FDir;
};

TEST_F(Reader3DSFile, ReadsTheSameMeshesAsFromMemory) {
  const std::string path = FDir.Write("three.3ds", ThreeMeshes());
  EXPECT_EQ(NamesOf(Read3DSFile(path)), (std::vector<std::string>{"First", "Second", "Third"}));
}

TEST_F(Reader3DSFile, AMissingFileOrADirectoryIsNamed) {
  const std::string missing = FDir.PathOf("missing.3ds");
  EXPECT_EQ(ErrorOfFile(missing), "File not found(" + missing + ")");
  const std::string folder = FDir.PathOf("folder.3ds");
  // The folder carries the .3ds ending to show that the name does not make it pass as a file.
  std::filesystem::create_directory(folder);
  EXPECT_EQ(ErrorOfFile(folder), folder + ": is a directory");
}

// A file above the bound is refused before reading (the sparse file costs no disk space); a
// device that never ends is read up to the bound.
TEST_F(Reader3DSFile, AFileOrADeviceAboveTheSizeBoundIsRefused) {
  const std::string path = FDir.Write("huge.3ds", ThreeMeshes());
  // Grows a valid file to one byte over the bound, so its size is the only ground for refusal.
  std::filesystem::resize_file(path, kMax3DSFileSize + 1);
  const std::string bound = ": larger than 67108864 bytes, the most a 3DS mesh may hold";
  EXPECT_EQ(ErrorOfFile(path), path + bound);
  EXPECT_EQ(ErrorOfFile("/dev/zero"), "/dev/zero" + bound);
}

}  // namespace
