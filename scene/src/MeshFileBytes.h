#pragma once
// The bytes of a mesh file, read once as a bounded stream. A pipe, a FIFO or /dev/fd/N can be read
// only once: whoever opened it again waited for a writer that had already gone. Such a file is read
// the first time it is asked for, and every later reader of it in this process is given the same
// bytes (or the same failure); a regular file is read afresh each time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TMeshFileBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The whole file at path, at most maxBytes; what names what it holds in messages ("hull mesh").
// Throws what ReadBoundedFile throws (base/FileBytes.h).
TMeshFileBytes ReadMeshFileBytes(const std::string& path, std::uintmax_t maxBytes, std::string_view what);

// True when path names something other than a regular file or a directory: a pipe, a FIFO, a
// device. Its name says nothing of what it holds (/dev/stdin).
bool IsMeshStream(const std::string& path);
