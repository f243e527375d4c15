#pragma once
// What the generators in tools/ share: writing one generated file and saying so.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

// Writes bytes to path (replacing it) and prints "wrote PATH (N bytes)" on standard output; on a
// failure prints "PROGRAM: cannot write PATH" on standard error and returns false.
bool WriteGeneratedFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                        std::string_view program);
