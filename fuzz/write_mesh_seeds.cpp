// Writes the sample and test robots' hulls in every format the mesh fuzzer reads, each behind the
// byte that picks its format, as fuzzing seeds: write_mesh_seeds <directory>.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "MeshSeedFormats.h"
#include "tools/RobotHull.h"
#include "tools/SampleRobots.h"

namespace {

// format serves twice, as the index that picks the extension and as the file's first byte. It is
// not checked here, so it must be below kMeshSeedFormatCount.
bool WriteSeed(const std::filesystem::path& directory, const std::string& name, std::uint8_t format,
               const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(directory / (name + kMeshSeedFormats[format]), std::ios::binary | std::ios::trunc);
  // The fuzzer takes this byte modulo the format count and hands the reader only what follows it:
  // 3 stays 3 and selects .gltf.
  file.put(static_cast<char>(format));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_mesh_seeds <directory>\n";
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  bool ok = true;
  const std::vector<std::pair<std::string, TTriangleMesh>> meshes = {
      {"round", MakeRoundHullMesh()}, {"long", MakeLongHullMesh()}, {"stock", ToTriangleMesh(MakeRobotHullMesh())}};
  for (const auto& [name, mesh] : meshes) {
    // Both STL variants use format 0 and so the same extension; the name suffix keeps
    // round-binary.stl and round-ascii.stl from overwriting each other.
    ok &= WriteSeed(directory, name + "-binary", 0, WriteBinaryStl(mesh));
    ok &= WriteSeed(directory, name + "-ascii", 0, Bytes(WriteAsciiStl(mesh)));
    // The numbers 1 to 4 are positions in kMeshSeedFormats, so reordering that table means
    // changing them here.
    ok &= WriteSeed(directory, name, 1, Bytes(WriteObj(mesh)));
    ok &= WriteSeed(directory, name, 2, Bytes(WritePly(mesh)));
    ok &= WriteSeed(directory, name, 3, Bytes(WriteGltf(mesh, kRoundHullColour).json));
    ok &= WriteSeed(directory, name, 4, WriteGlb(mesh, kRoundHullColour));
  }
  if (!ok) std::cerr << "write_mesh_seeds: cannot write into " << directory << "\n";
  return ok ? 0 : 1;
}
