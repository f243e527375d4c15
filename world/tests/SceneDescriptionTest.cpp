/*
 * Checks that JSON scene descriptions turn into the right objects and that faulty ones are refused
 * with a message naming the place and the problem. There are three ways in: LoadStoredScene for
 * the built-in scene, ReadSceneDescription for text in memory and LoadSceneDescription for files
 * on disk. Each gives a scene whose objects the tests look up by name and class to compare places,
 * sizes and colours. For faulty input, small helpers catch the vorlix::Exception and hand its text
 * to the comparison. Child order and message wording are asserted as well, so changing either in
 * the loader shows up here.
 */
#include "world/SceneDescription.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scene/GLGeomObjects.h"
#include "scene/GLLightSource.h"
#include "scene/GLObjects.h"

namespace {

// Takes the direct children only, in index order, so a list tells both who the parent is and where
// each child stands. Grandchildren have to be asked of their own parent, as GLWorldOrigin is
// below.
std::vector<std::string> ChildNames(const TGLBaseSceneObject& parent) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < parent.Count(); ++i) names.push_back(parent.Children(i)->Name());
  return names;
}

// Compares the distance between the points, so the 1e-4 bounds the whole vector and not each
// component. A failed EXPECT_NEAR would report just that distance, which is why the actual vector
// is added.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f) << actual.x << ", " << actual.y << ", " << actual.z;
}

std::unique_ptr<TStoredScene> Read(const std::string& json) { return ReadSceneDescription(json, "test.json"); }

// Text that reads without an exception gives "no error", so a fault that goes unnoticed fails the
// comparison and prints something readable. Exceptions of other types pass through and fail the
// test in GoogleTest.
std::string ErrorOf(const std::string& json) {
  try {
    Read(json);
  } catch (const vorlix::Exception& e) {
    return e.what();
  }
  return "no error";
}

// GoogleTest builds a new fixture for each test, so each one loads its own scene and cannot see
// changes made by another.
class StoredWindowScene : public ::testing::Test {
 protected:
  std::unique_ptr<TStoredScene> stored = LoadStoredScene();
};

TEST_F(StoredWindowScene, HoldsTheObjectsInOrderUnderTheirParents) {
  EXPECT_EQ(
      ChildNames(stored->Scene().Objects()),
      (std::vector<std::string>{"GLLightSource2", "GLLightSource1", "GLWorldOrigin", "GLArrowLine1", "GLCamera1"}));
  const auto& origin = stored->Object<TGLDummyCube>("GLWorldOrigin");
  EXPECT_EQ(ChildNames(origin), (std::vector<std::string>{"GLGround", "GLSphere1", "GLCylinder1"}));
  EXPECT_EQ(origin.Matrix(), glm::mat4(1.0f)) << "the bodies' poses rely on an identity parent";
  EXPECT_TRUE(origin.ShowAxes());
}

TEST_F(StoredWindowScene, BallRestsOnPillarStandingOnGround) {
  const auto& ground = stored->Object<TGLCube>("GLGround");
  const auto& ball = stored->Object<TGLSphere>("GLSphere1");
  const auto& pillar = stored->Object<TGLCylinder>("GLCylinder1");
  // The positions are those of the centres, so a top or bottom face lies half a height away. The
  // pillar's centre at y = 1 with its bottom at 0 makes it 2 high; its top at 2 must meet the
  // ball's lowest point, which with the centre at y = 10 means a radius of 8.
  EXPECT_FLOAT_EQ(ground.AbsolutePosition().y + ground.CubeHeight() / 2, 0.0f);
  EXPECT_FLOAT_EQ(ground.CubeWidth(), 500.0f);
  EXPECT_FLOAT_EQ(ground.CubeDepth(), 500.0f);
  EXPECT_FLOAT_EQ(pillar.AbsolutePosition().y - pillar.Height() / 2, 0.0f);
  EXPECT_FLOAT_EQ(pillar.AbsolutePosition().y + pillar.Height() / 2, ball.AbsolutePosition().y - ball.Radius());
  EXPECT_FLOAT_EQ(pillar.TopRadius(), 5.0f);
  EXPECT_EQ(pillar.Slices(), 36);
  EXPECT_EQ(pillar.Stacks(), 1);
  ExpectVec(ball.AbsolutePosition(), {40, 10, 0});
  ExpectVec(pillar.AbsolutePosition(), {40, 1, 0});
  // Colours are compared exactly, without a tolerance: the decimals in the description must round
  // to the same floats as these literals.
  EXPECT_EQ(ground.Material().FrontProperties().Diffuse().Color(), glm::vec4(0.8f, 0.9843137f, 0.41960785f, 1.0f));
  EXPECT_EQ(ball.Material().FrontProperties().Diffuse().Color(), glm::vec4(0.372549f, 0.623529f, 0.623529f, 1.0f));
}

TEST_F(StoredWindowScene, CameraLooksAtWorldOriginAndIsTheViewersCamera) {
  auto& camera = stored->Object<TGLCamera>("GLCamera1");
  // Compares addresses: the viewer must use the very object in the scene, so that moving GLCamera1
  // moves the view.
  EXPECT_EQ(stored->ViewerCamera(), &camera);
  EXPECT_EQ(camera.TargetObject(), &stored->Object<TGLDummyCube>("GLWorldOrigin"));
  ExpectVec(camera.AbsolutePosition(), {40, 40, 80});
  EXPECT_FLOAT_EQ(camera.FocalLength(), 50.0f);
  EXPECT_FLOAT_EQ(camera.DepthOfView(), 10000.0f);
}

TEST_F(StoredWindowScene, SpotLightsAimAtTheOrigin) {
  for (const char* name : {"GLLightSource1", "GLLightSource2"}) {
    const auto& light = stored->Object<TGLLightSource>(name);
    // The target is the origin, so the way there from the light is its position negated. A cosine
    // above 0.9999 allows about 0.8 degrees between the two directions, whatever their lengths.
    const glm::vec3 toOrigin = -light.AbsolutePosition();
    EXPECT_GT(glm::dot(glm::normalize(light.SpotDirection()), glm::normalize(toOrigin)), 0.9999f) << name;
    EXPECT_FLOAT_EQ(light.ConstAttenuation(), 1.0f);
  }
  EXPECT_FLOAT_EQ(stored->Object<TGLLightSource>("GLLightSource2").SpotCutOff(), 15.0f);
  EXPECT_FLOAT_EQ(stored->Object<TGLLightSource>("GLLightSource1").SpotCutOff(), 23.0f);
  EXPECT_EQ(stored->Object<TGLLightSource>("GLLightSource1").Ambient().Color(), glm::vec4(0.75f, 0.75f, 0.75f, 1));
}

TEST_F(StoredWindowScene, ArrowIsHiddenAlongXWithUpAlongMinusZ) {
  const auto& arrow = stored->Object<TGLArrowLine>("GLArrowLine1");
  EXPECT_FALSE(arrow.Visible());
  ExpectVec(arrow.Position(), {0, 10, 0});
  ExpectVec(arrow.Direction(), {1, 0, 0});
  ExpectVec(arrow.Up(), {0, 0, -1});
  EXPECT_FLOAT_EQ(arrow.Height(), 10.0f);
  EXPECT_FLOAT_EQ(arrow.BottomArrowHeadRadius(), 2.0f);
  EXPECT_EQ(arrow.Material().FrontProperties().Diffuse().Color(), glm::vec4(0, 0.5f, 0, 1));
}

TEST_F(StoredWindowScene, MaterialLibraryHoldsTheTransparentHullMaterial) {
  ASSERT_EQ(stored->MaterialLibrary().Count(), 1u);
  TGLLibMaterial* hull = stored->MaterialLibrary().LibMaterialByName("MatRobotHull");
  // ASSERT and not EXPECT, as the lines after it dereference the pointer.
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(hull->Material().FrontProperties().Diffuse().Color(), glm::vec4(0.5411765f, 0.29411766f, 1.0f, 0.77f));
  // The diffuse alpha of 0.77 has an effect only when the material blends, so the mode is checked
  // along with the colour.
  EXPECT_EQ(hull->Material().BlendingMode(), bmTransparency);
}

// The lookup throws both for a name of another class (GLGround is a TGLCube) and for an unknown
// name. It never has to return null, which is why the other tests use its reference unchecked.
TEST_F(StoredWindowScene, TypedLookupRefusesAnotherClass) {
  EXPECT_THROW(stored->Object<TGLSphere>("GLGround"), vorlix::Exception);
  EXPECT_THROW(stored->Object<TGLCube>("NoSuchObject"), vorlix::Exception);
}

// A world file may leave the camera and the lights out: the view then looks from the stored
// scene's camera position at the origin, lit by its two spot lights.
TEST(SceneDescription, WithoutViewerOrLightsTheStoredCameraAndLightsServe) {
  auto stored = Read(R"({"Scene": {"Objects": [{"Name": "B", "Class": "TGLSphere"}]}})");
  ASSERT_NE(stored->ViewerCamera(), nullptr);
  ExpectVec(stored->ViewerCamera()->AbsolutePosition(), glm::vec3(40, 40, 80));
  // From (40, 40, 80) to the origin is (-40, -40, -80); both sides are normalized because only the
  // direction matters.
  ExpectVec(glm::normalize(stored->ViewerCamera()->Direction()), glm::normalize(glm::vec3(-40, -40, -80)));
  // The defaults go around the file's own objects, lights ahead and camera last, the same order as
  // in the stored scene.
  EXPECT_EQ(ChildNames(stored->Scene().Objects()),
            (std::vector<std::string>{"GLLightSource2", "GLLightSource1", "B", "GLCamera1"}));

  // A single light in the file replaces both stored ones, while the camera is still supplied: the
  // two defaults are decided separately.
  auto lit = Read(R"({"Scene": {"Objects": [{"Name": "L", "Class": "TGLLightSource"}]}})");
  EXPECT_EQ(ChildNames(lit->Scene().Objects()), (std::vector<std::string>{"L", "GLCamera1"}));
}

// Cam names its target before that object appears in the list, so a lookup made while Cam itself
// is being read would not find it yet.
TEST(SceneDescription, ResolvesReferencesToObjectsDeclaredLater) {
  auto stored = Read(R"({
    "Scene": {"Objects": [
      {"Name": "Cam", "Class": "TGLCamera", "TargetObject": "Later"},
      {"Name": "Later", "Class": "TGLDummyCube", "Position": [1, 2, 3]}]},
    "Viewer": {"Camera": "Cam"}})");
  EXPECT_EQ(stored->Object<TGLCamera>("Cam").TargetObject(), stored->FindObject("Later"));
  EXPECT_EQ(stored->ViewerCamera(), stored->FindObject("Cam"));
}

// One faulty description. The name also becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct TBadDescription {
  const char* name;
  std::string json;
  // Looked for anywhere in the message, so a row may leave out the source name ahead of it and the
  // value found after it.
  std::string expectedMessagePart;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TBadDescription& description, std::ostream* out) { *out << description.name; }

// Puts the objects after a valid camera that the viewer uses, so the only fault is the one passed
// in. That camera is Objects[0] and the first object given is Objects[1], the index the
// MissingName case expects. The text must not be empty, or the comma before it would itself be a
// syntax error.
std::string WithObjects(const std::string& objects) {
  return R"({"Scene": {"Objects": [{"Name": "Cam", "Class": "TGLCamera"}, )" + objects +
         R"(]}, "Viewer": {"Camera": "Cam"}})";
}

class SceneDescriptionErrors : public ::testing::TestWithParam<TBadDescription> {};

TEST_P(SceneDescriptionErrors, NameThePlaceAndTheProblem) {
  EXPECT_NE(ErrorOf(GetParam().json).find(GetParam().expectedMessagePart), std::string::npos)
      << ErrorOf(GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneDescriptionErrors,
    ::testing::Values(
        TBadDescription{"MalformedJson", "{\n\"Scene\": {\n\"Objects\": [,]}}", "test.json: line 3"},
        TBadDescription{"NotAnObject", "[1, 2]", "expected a JSON object at the top"},
        TBadDescription{"NoScene", R"({"Viewer": {"Camera": "Cam"}})", "has no \"Scene\""},
        TBadDescription{"UnknownTopLevel", R"({"Scene": {"Objects": []}, "Scenery": 1})", "unknown field \"Scenery\""},
        TBadDescription{"UnknownClass", WithObjects(R"({"Name": "X", "Class": "TGLTeapot"})"),
                        "X: unknown class \"TGLTeapot\""},
        TBadDescription{"MisspelledSetting", WithObjects(R"({"Name": "B", "Class": "TGLSphere", "Raduis": 3})"),
                        "B: unknown field \"Raduis\""},
        TBadDescription{"SettingOfAnotherClass", WithObjects(R"({"Name": "B", "Class": "TGLSphere", "CubeWidth": 3})"),
                        "B: unknown field \"CubeWidth\""},
        TBadDescription{"MissingName", WithObjects(R"({"Class": "TGLSphere"})"),
                        "Objects[1].Name: expected a non-empty text"},
        TBadDescription{"DuplicateName", WithObjects(R"({"Name": "Cam", "Class": "TGLSphere"})"),
                        "Cam: a second object has this name"},
        TBadDescription{
            "DuplicateNameAmongChildren",
            WithObjects(R"({"Name": "G", "Class": "TGLDummyCube", "Children": [{"Name": "G", "Class": "TGLCube"}]})"),
            "G: a second object has this name"},
        TBadDescription{"NumberAsText", WithObjects(R"({"Name": "B", "Class": "TGLSphere", "Radius": "8"})"),
                        "B.Radius: expected a number, found a text"},
        TBadDescription{"NegativeSize", WithObjects(R"({"Name": "B", "Class": "TGLSphere", "Radius": -1})"),
                        "B.Radius: expected a number of 0 or more"},
        TBadDescription{"FractionalTessellation", WithObjects(R"({"Name": "B", "Class": "TGLSphere", "Slices": 2.5})"),
                        "B.Slices: expected a whole number"},
        TBadDescription{"ShortVector", WithObjects(R"({"Name": "B", "Class": "TGLSphere", "Position": [1, 2]})"),
                        "B.Position: expected a list of three numbers"},
        TBadDescription{"ZeroDirection",
                        WithObjects(R"({"Name": "B", "Class": "TGLArrowLine", "Direction": [0, 0, 0]})"),
                        "B.Direction: an axis cannot be (0, 0, 0)"},
        TBadDescription{"ColourOutOfRange",
                        WithObjects(R"({"Name": "B", "Class": "TGLSphere", "Material": {"Diffuse": [1, 2, 0, 1]}})"),
                        "B.Material.Diffuse[1]: a colour component must lie in 0..1"},
        TBadDescription{"UnknownMaterialSetting",
                        WithObjects(R"({"Name": "B", "Class": "TGLSphere", "Material": {"Colour": [1, 1, 0, 1]}})"),
                        "B.Material: unknown field \"Colour\""},
        TBadDescription{"UnknownBlendingMode",
                        R"({"Scene": {"Objects": [{"Name": "Cam", "Class": "TGLCamera"}]}, "Viewer": {"Camera": "Cam"},
                          "MaterialLibrary": {"Materials": [{"Name": "M", "BlendingMode": "bmGlass"}]}})",
                        "unknown blending mode \"bmGlass\""},
        TBadDescription{"DuplicateMaterial",
                        R"({"Scene": {"Objects": [{"Name": "Cam", "Class": "TGLCamera"}]}, "Viewer": {"Camera": "Cam"},
                          "MaterialLibrary": {"Materials": [{"Name": "M"}, {"Name": "M"}]}})",
                        "M: a second material has this name"},
        TBadDescription{"SpotCutOffOutOfRange",
                        WithObjects(R"({"Name": "L", "Class": "TGLLightSource", "SpotCutOff": 120})"),
                        "L.SpotCutOff: a spot cut-off lies in 0..90, or is 180"},
        TBadDescription{"TargetNotFound",
                        WithObjects(R"({"Name": "C2", "Class": "TGLCamera", "TargetObject": "Nowhere"})"),
                        "C2.TargetObject: no object is named \"Nowhere\""},
        TBadDescription{"ViewerCameraNotACamera",
                        R"({"Scene": {"Objects": [{"Name": "B", "Class": "TGLSphere"}]}, "Viewer": {"Camera": "B"}})",
                        "Viewer.Camera: B is not a camera"}),
    [](const auto& info) { return std::string(info.param.name); });

// A description file, written for the test and removed after it.
class SceneDescriptionFile : public ::testing::Test {
 protected:
  // The directory is the same for each test of the fixture, so it is cleared to keep files from
  // reaching a later one. remove_all accepts a directory that was never made.
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    // Binary mode keeps each "\n" a single byte on every platform. The temporary stream closes at
    // the end of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string ErrorLoading(const std::string& path) {
    try {
      LoadSceneDescription(path);
    } catch (const vorlix::Exception& e) {
      return e.what();
    }
    return "no error";
  }
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "vorlix-scene-description";
};

TEST_F(SceneDescriptionFile, LoadsAFileAndNamesItInItsErrors) {
  const std::string good = Write("good.json", WithObjects(R"({"Name": "B", "Class": "TGLSphere", "Radius": 3})"));
  EXPECT_FLOAT_EQ(LoadSceneDescription(good)->Object<TGLSphere>("B").Radius(), 3.0f);
  EXPECT_EQ(LoadSceneDescription(good)->SourceName(), good);

  const std::string bad = Write("bad.json", WithObjects(R"({"Name": "B", "Class": "TGLSphere", "Radius": -3})"));
  // The whole message is compared here, with the file's path in the place that "test.json" takes
  // for text in memory.
  EXPECT_EQ(ErrorLoading(bad), bad + ": B.Radius: expected a number of 0 or more, found -3.000000");
  const std::string cut = Write("cut.json", "{\n  \"Scene\": {\n");
  EXPECT_EQ(ErrorLoading(cut).rfind(cut + ": line 3, column 1: ", 0), 0u) << ErrorLoading(cut);
  const std::string missing = (dir / "none.json").string();
  EXPECT_EQ(ErrorLoading(missing), "File not found(" + missing + ")");
  // The directory exists by now because Write made it for the files above; before that, this path
  // would simply be missing.
  EXPECT_EQ(ErrorLoading(dir.string()), dir.string() + ": is a directory");
  // /dev/zero never comes to an end, so the limit of 16 * 1024 * 1024 = 16777216 bytes must stop
  // the reading itself; a loader that first read everything would not return.
  EXPECT_EQ(ErrorLoading("/dev/zero"), "/dev/zero: larger than 16777216 bytes, the most a scene description may hold");
}

}  // namespace
