#pragma once
// What a hull mesh file claims about its own size, checked against its bytes before the importer
// allocates for the claim: one file per format (ImportedStlCheck.cpp, ImportedPlyCheck.cpp,
// ImportedGltfCheck.cpp). Each throws vorlix::Exception whose message begins with name.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/MessageFormat.h"

class TMeshSideFiles;

// A binary STL's triangle count against its size.
void CheckStlClaims(std::span<const std::uint8_t> data, const std::string& name);

// A PLY header's lines and element counts, and every list's length against what is left to hold
// it. Returns the bytes the importer is to read when they differ from data (an ASCII file whose
// last line has no line break gets one, so that the importer's line reader never meets its end
// inside a line).
std::optional<std::vector<std::uint8_t>> CheckPlyClaims(std::span<const std::uint8_t> data, const std::string& name);

// A glTF's (binary: .glb container's) buffers, buffer views and accessors against what holds them;
// side buffers are read through sideFiles.
void CheckGltfClaims(std::span<const std::uint8_t> data, bool binary, TMeshSideFiles& sideFiles,
                     const std::string& name);

namespace imported {

[[noreturn]] inline void Fail(std::string_view pattern, std::initializer_list<std::string_view> args) {
  throw vorlix::Exception(FormatMessage(pattern, args));
}

// A count or size as the messages show it: whole numbers in full up to 15 digits.
inline std::string Text(double value) {
  std::ostringstream text;
  text.precision(15);
  text << value;
  return text.str();
}

inline std::uint32_t LittleU32(std::span<const std::uint8_t> data, std::size_t at) {
  return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
         std::uint32_t(data[at + 3]) << 24;
}

}  // namespace imported
