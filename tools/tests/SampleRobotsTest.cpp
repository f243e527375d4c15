// The sample robots' hulls: the committed files are what the generator writes, and read back as
// their robot files declare them they sit above the casters and between the tyres.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <glm/common.hpp>

#include "scene/GLFileImported.h"
#include "scene/MeshOrientation.h"
#include "tools/SampleRobots.h"

namespace {

std::vector<std::uint8_t> Committed(const std::string& name) {
  std::ifstream file(std::string(VORLIX_ROBOTS_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct TSample {
  const char* file;
  std::vector<std::uint8_t> generated;
  TMeshOrientation orientation;  // as the robot file declares it
  float halfTrackInside;         // half the wheels' distance less half a tyre
};

TEST(SampleRobots, CommittedHullsAreWhatTheGeneratorWritesAndClearWheelsAndCasters) {
  const TSample samples[] = {
      {"round-hull.gltf", Bytes(WriteGltf(MakeRoundHullMesh(), kRoundHullColour).json), {}, 8 - 0.75f},
      {"long-hull.stl", WriteBinaryStl(MakeLongHullMesh()), {kLongHullScale, muPlusZ}, 20 - 1.5f},
  };
  for (const TSample& sample : samples) {
    const std::vector<std::uint8_t> committed = Committed(sample.file);
    EXPECT_TRUE(committed == sample.generated)
        << "data/robots/" << sample.file
        << " is out of date: build the target update_sample_robots and commit the file";

    const std::string name = sample.file;
    TMeshObjectList meshes = ReadImportedMeshes(committed, name.substr(name.rfind('.')), name).meshes;
    OrientMeshes(meshes, sample.orientation);
    meshes.at(0).Translate({-2, 3, 0});  // where the robot puts the file's origin
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec3& v : meshes[0].Vertices()) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    EXPECT_GE(lo.y, 2.0f - 1e-4f) << sample.file << ": below the casters' tops";
    EXPECT_LT(std::max(-lo.z, hi.z), sample.halfTrackInside) << sample.file << ": into a tyre";
    EXPECT_LT(lo.x, 0.0f) << sample.file;
    EXPECT_GT(hi.x, 0.0f) << sample.file << ": the centre of mass (the origin) outside the hull";
  }
}

}  // namespace
