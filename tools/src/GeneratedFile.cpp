/*
 * Replaces a file with a block of bytes and reports the outcome on the console.
 */
#include "tools/GeneratedFile.h"

#include <fstream>
#include <iostream>

bool WriteGeneratedFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                        std::string_view program) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the one check below covers a failed open, write or
  // flush.
  file.close();
  if (!file) {
    std::cerr << program << ": cannot write " << path.string() << "\n";
    return false;
  }
  std::cout << "wrote " << path.string() << " (" << bytes.size() << " bytes)\n";
  return true;
}
