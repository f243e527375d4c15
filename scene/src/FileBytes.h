#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The whole content of the regular file at path. Throws vorlix::Exception naming the file when
// it is missing, not a regular file, larger than maxSize bytes or unreadable.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::uintmax_t maxSize);
