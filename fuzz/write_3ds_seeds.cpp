// Writes the 3DS reader tests' fixtures, valid and malformed, into a directory as fuzzing seeds:
// write_3ds_seeds <directory>.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "testing/Fixtures3DS.h"

namespace {

// The stream's state after the write is the result, so a file that did not open and a write that
// failed both give false. An existing file of that name is replaced.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_3ds_seeds <directory>\n";
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  bool ok = true;
  // &= does not short-circuit: after one failure the remaining fixtures are still written, and ok
  // stays false to the end.
  for (const auto& fixture : fixtures3ds::ValidFixtures()) ok &= WriteFile(directory / fixture.name, fixture.bytes);
  for (const auto& fixture : fixtures3ds::MalformedFixtures()) ok &= WriteFile(directory / fixture.name, fixture.bytes);
  if (!ok) std::cerr << "write_3ds_seeds: cannot write into " << directory << "\n";
  // 1 means a seed failed to write, 2 a wrong argument count.
  return ok ? 0 : 1;
}
