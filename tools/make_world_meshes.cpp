// Writes the sample worlds' meshes into FOLDER/meshes/ and the generated world files (the maze,
// the room of crates) into FOLDER: make_world_meshes [FOLDER], by default the current one.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/CommandLine.h"
#include "tools/SampleWorlds.h"
#include "tools/WorldMeshes.h"

namespace {

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    std::cerr << "make_world_meshes: cannot write " << path.string() << "\n";
    return false;
  }
  std::cout << "wrote " << path.string() << " (" << bytes.size() << " bytes)\n";
  return true;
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
