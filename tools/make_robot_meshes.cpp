// Writes the sample robots' hull meshes: make_robot_meshes [FOLDER], by default the current one.
#include <filesystem>
#include <string>

#include "cli/CommandLine.h"
#include "tools/GeneratedFile.h"
#include "tools/SampleRobots.h"

namespace {

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  return WriteGeneratedFile(path, bytes, "make_robot_meshes");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Writes the sample robots' hull meshes (glTF and STL)", "make_robot_meshes");
  vorlix::cli::SetUp(app);
  std::string folder = ".";
  app.add_option("FOLDER", folder, "Where to write them")->capture_default_str();
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;

  // The folder must exist already, since opening a file for writing does not create its directory.
  const std::filesystem::path dir(folder);
  // The JSON alone is enough: without a binName the buffer is embedded in it. The && stops at the
  // first failure, so long-hull.stl is not tried once round-hull.gltf has failed.
  const bool ok = Write(dir / "round-hull.gltf", Bytes(WriteGltf(MakeRoundHullMesh(), kRoundHullColour).json)) &&
                  Write(dir / "long-hull.stl", WriteBinaryStl(MakeLongHullMesh()));
  return ok ? 0 : vorlix::cli::kFailed;
}
