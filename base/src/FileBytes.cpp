/*
 * Puts a path through successive checks before its bytes are handed out: RequireFile looks at what
 * stands there, OpenBoundedFile compares a regular file's stated size, and ReadFileBytes counts
 * what really arrives. ReadBoundedFile looks among the kept files before it starts on that route.
 * GKept ties a TKeepingFiles scope to the reads inside it; it is one pointer per thread, so reads
 * on other threads neither use nor fill the scope's files.
 */
#include "base/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/Errors.h"
#include "base/MessageFormat.h"

namespace {

// This thread's current TKeepingFiles' files, or null.
thread_local TKeptFiles* GKept = nullptr;

void RequireSize(const std::string& path, std::uintmax_t size, std::uintmax_t maxBytes, std::string_view what) {
  if (size > maxBytes)
    throw vorlix::ELimitError(
        FormatMessage(vorlix::SInSource, path, FormatMessage(vorlix::SLargerThan, maxBytes, what)), maxBytes);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::uintmax_t maxBytes, std::string_view what);

}  // namespace

// Only the address of kept is held, so it must outlive the scope. Scopes must end in reverse order
// on the thread that began them, as each puts back the pointer it found.
TKeepingFiles::TKeepingFiles(TKeptFiles& kept) : FPrevious(GKept) { GKept = &kept; }
TKeepingFiles::~TKeepingFiles() { GKept = FPrevious; }

void RequireFile(const std::string& path) {
  namespace fs = std::filesystem;
  if (GKept && GKept->files.count(path)) return;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) throw vorlix::EFileError(FormatMessage(vorlix::SFileNotFound, path), path);
  if (fs::is_directory(status)) throw vorlix::EFileError(FormatMessage(vorlix::SIsADirectory, path), path);
}

std::ifstream OpenBoundedFile(const std::string& path, std::uintmax_t maxBytes, std::string_view what) {
  namespace fs = std::filesystem;
  RequireFile(path);
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    // Taken at once, since later calls may change errno. ENOENT is still possible here: the file
    // may have gone since RequireFile looked, or passed there only because it is kept.
    const int reason = errno;
    if (reason == ENOENT) throw vorlix::EFileError(FormatMessage(vorlix::SFileNotFound, path), path);
    throw vorlix::EFileError(FormatMessage(vorlix::SCannotOpen, path, std::strerror(reason)), path);
  }
  // A regular file says its size: one beyond the bound is refused without reading it. Devices and
  // pipes say nothing and are counted as they are read.
  std::error_code error;
  if (fs::is_regular_file(path, error)) {
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > maxBytes)
      throw vorlix::ELimitError(
          FormatMessage(vorlix::SInSource, path, FormatMessage(vorlix::SLargerThan, maxBytes, what)), maxBytes);
  }
  return stream;
}

std::vector<std::uint8_t> ReadBoundedFile(const std::string& path, std::uintmax_t maxBytes, std::string_view what) {
  if (!GKept) return ReadFileBytes(path, maxBytes, what);
  const auto found = GKept->files.find(path);
  if (found != GKept->files.end()) {
    // The bytes may have been kept under a larger bound than this caller's.
    RequireSize(path, found->second->size(), maxBytes, what);
    return *found->second;
  }
  std::vector<std::uint8_t> bytes = ReadFileBytes(path, maxBytes, what);
  // Reached only after a successful read, so a failure leaves nothing kept and the next call tries
  // the file again.
  GKept->files.emplace(path, std::make_shared<const std::vector<std::uint8_t>>(bytes));
  return bytes;
}

namespace {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::uintmax_t maxBytes, std::string_view what) {
  std::ifstream stream = OpenBoundedFile(path, maxBytes, what);
  std::vector<std::uint8_t> bytes;
  constexpr std::size_t kChunk = 1 << 16;
  // One byte beyond the bound tells a stream that goes on from one that ends exactly there.
  while (bytes.size() <= maxBytes) {
    // With maxBytes 100000 the first request is 65536 bytes and the second 34465, which makes
    // 100001 at most. A stream of exactly 100000 ends within the second request; a longer one
    // fills it, ends the loop and is refused below.
    const std::size_t want = std::size_t(std::min<std::uintmax_t>(kChunk, maxBytes + 1 - bytes.size()));
    const std::size_t at = bytes.size();
    bytes.resize(at + want);
    stream.read(reinterpret_cast<char*>(bytes.data() + at), std::streamsize(want));
    bytes.resize(at + std::size_t(stream.gcount()));
    if (stream.bad()) throw vorlix::EFileError(FormatMessage(vorlix::SReadError, path, std::strerror(errno)), path);
    if (stream.eof()) break;
  }
  RequireSize(path, bytes.size(), maxBytes, what);
  bytes.shrink_to_fit();
  return bytes;
}

}  // namespace
