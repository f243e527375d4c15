// The hull report's JSON: valid whatever a mesh is named, its fields in order, its numbers short.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "MeshReport.h"
#include "testing/ProgramOutput.h"
#include "testing/TempDir.h"
#include "tools/File3DSWriter.h"

namespace {

// A 3DS file of one tetrahedron under the given mesh name, written for the test.
class TTetrahedronFile {
 public:
  TTetrahedronFile(const std::string& meshName, float size) {
    T3DSMesh mesh;
    mesh.name = meshName;
    mesh.vertices = {{0, 0, 0}, {size, 0, 0}, {0, size, 0}, {0, 0, size}};
    mesh.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    const auto bytes = Write3DS({mesh});
    std::ofstream(FPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TTetrahedronFile() { std::filesystem::remove(FPath); }
  const std::string& Path() const { return FPath; }

 private:
  // One file per test: CTest runs the tests of this file side by side, each in its own process.
  std::string FPath = ::testing::TempDir() + "vorlix-report-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".3ds";
};

nlohmann::ordered_json Report(const std::string& path, bool& ok) {
  const std::string line = MeshReport(path, ok);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  return nlohmann::ordered_json::parse(line);  // throws, failing the test, on invalid JSON
}

// Separators and numbers as the report has always written them: ", " and ": ", whole numbers
// without a point, six significant digits, exponents for the very small.
TEST(MeshReport, FieldsComeInTheirOrderWithShortNumbers) {
  const TTetrahedronFile file("Tetra", 3);
  bool ok = false;
  const std::string line = MeshReport(file.Path(), ok);
  ASSERT_TRUE(ok) << line;
  // Faces without smoothing groups keep vertices of their own: 4 x 3.
  EXPECT_EQ(
      line.rfind("{\"file\": \"" + file.Path() +
                     "\", \"mesh_objects\": [{\"name\": \"Tetra\", \"vertex_count\": 12, \"face_count\": 4, "
                     "\"bbox_min\": [0, 0, 0], \"bbox_max\": [3, 3, 3]}], \"hull\": {\"points\": 4, \"faces\": 4, "
                     "\"volume\": 4.5, \"bbox_min\": [",
                 0),
      0u)
      << line;
  const auto report = Report(file.Path(), ok);
  std::vector<std::string> keys;
  for (const auto& [key, value] : report.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"file", "mesh_objects", "hull"}));
  keys.clear();
  for (const auto& [key, value] : report["hull"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"points", "faces", "volume", "bbox_min", "bbox_max"}));
}

TEST(MeshReport, NumbersKeepSixSignificantDigits) {
  const TTetrahedronFile file("Tetra", 1.0f / 3);
  bool ok = false;
  const std::string line = MeshReport(file.Path(), ok);
  ASSERT_TRUE(ok) << line;
  EXPECT_NE(line.find("\"bbox_max\": [0.333333, 0.333333, 0.333333]"), std::string::npos) << line;
}

TEST(MeshReport, AnyMeshNameGivesValidJson) {
  const struct {
    const char* name;
    std::string meshName;
    std::string reported;
  } cases[] = {
      {"quote and backslash", "a\"b\\c", "a\"b\\c"},
      {"control characters", "tab\there\x01", "tab\there\x01"},
      {"not UTF-8", "caf\xe9", "caf\xef\xbf\xbd"},  // the byte becomes U+FFFD
  };
  for (const auto& c : cases) {
    const TTetrahedronFile file(c.meshName, 2);
    bool ok = false;
    const auto report = Report(file.Path(), ok);
    EXPECT_TRUE(ok) << c.name;
    EXPECT_EQ(report["mesh_objects"][0]["name"], c.reported) << c.name;
  }
}

TEST(MeshReport, AFileNameThatIsNotUtf8StillGivesValidJson) {
  bool ok = true;
  const auto report = Report("no-such-\xff.3ds", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(report["file"], "no-such-\xef\xbf\xbd.3ds");
  EXPECT_TRUE(report["error"].is_string());
}

// The report reads its file for the mesh objects and again for the robot's hull: a pipe or FIFO,
// which can be read only once, is read once and both take its bytes (the second read waited for
// good for a writer). The hulls of build/bin, in each format, as a FIFO written once and as a pipe.
TEST(MeshReport, AFileThatCanBeReadOnlyOnceIsReportedWhole) {
  TTempDir dir;
  for (const std::string file : {"robot3.3ds", "robots/long-hull.stl", "robots/round-hull.gltf"}) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty()) << file;
    const std::string fifo = dir.PathOf("hull" + std::filesystem::path(file).extension().string());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << bytes; });
    const TProgramOutput output = RunProgram(std::string(VORLIX_SIM) + " mesh " + fifo);
    writer.join();
    EXPECT_EQ(output.status, 0) << file << ": " << output.text;
    EXPECT_NE(output.text.find("\"hull\": {\"points\""), std::string::npos) << file << ": " << output.text;

    const TProgramOutput piped = RunProgram("{ cat " + file + " | " + VORLIX_SIM + " mesh /dev/stdin; }");
    EXPECT_EQ(piped.status, 0) << file << ": " << piped.text;
    EXPECT_NE(piped.text.find("\"hull\": {\"points\""), std::string::npos) << file << ": " << piped.text;
  }
}

}  // namespace
