#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Throws vorlix::Exception naming the file when nothing is at path, or a directory, or anything
// else that is not a regular file (a device, a pipe).
void RequireRegularFile(const std::string& path);

// The whole content of the regular file at path. Throws vorlix::Exception naming the file when
// it is missing, not a regular file, larger than maxSize bytes or unreadable.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::uintmax_t maxSize);
