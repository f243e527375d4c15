// Writes the sample worlds' meshes into FOLDER/meshes/ and the generated world files (the maze,
// the room of crates) into FOLDER: make_world_meshes [FOLDER], by default the current one.
#include <filesystem>
#include <string>

#include "cli/CommandLine.h"
#include "tools/GeneratedFile.h"
#include "tools/SampleWorlds.h"
#include "tools/WorldMeshes.h"

namespace {

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  return WriteGeneratedFile(path, bytes, "make_world_meshes");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Writes the sample worlds' meshes (binary STL) and the generated world files", "make_world_meshes");
  vorlix::cli::SetUp(app);
  std::string folder = ".";
  app.add_option("FOLDER", folder, "The worlds' folder: the meshes go into its meshes/")->capture_default_str();
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;

  const std::filesystem::path dir(folder);
  std::error_code error;
  std::filesystem::create_directories(dir / "meshes", error);
  const bool ok = Write(dir / "meshes" / "bay.stl", WriteBinaryStl(MakeBayMesh())) &&
                  Write(dir / "meshes" / "ramp.stl", WriteBinaryStl(MakeRampMesh())) &&
                  Write(dir / "meshes" / "tunnel.stl", WriteBinaryStl(MakeTunnelMesh())) &&
                  Write(dir / "maze.json", Bytes(MakeMazeWorld())) &&
                  Write(dir / "crates.json", Bytes(MakeCratesWorld()));
  return ok ? 0 : vorlix::cli::kFailed;
}
