#include "MeshFileBytes.h"

#include <sys/stat.h>

#include <exception>
#include <map>
#include <mutex>
#include <utility>
#include <variant>

#include "base/FileBytes.h"

namespace {

// A stream is known by what the system names it by, so /dev/stdin and /dev/fd/0 of one pipe are
// one stream.
using TStreamKey = std::pair<dev_t, ino_t>;
using TStreamRead = std::variant<TMeshFileBytes, std::exception_ptr>;

std::mutex GStreamsLock;
std::map<TStreamKey, TStreamRead> GStreams;  // held for the process: at most maxBytes each

}  // namespace

bool IsMeshStream(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

TMeshFileBytes ReadMeshFileBytes(const std::string& path, std::uintmax_t maxBytes, std::string_view what) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
    return std::make_shared<const std::vector<std::uint8_t>>(ReadBoundedFile(path, maxBytes, what));
  // Held while the stream is read, so that a second reader waits for the first one's bytes
  // instead of opening the stream again.
  const std::lock_guard lock(GStreamsLock);
  const TStreamKey key{status.st_dev, status.st_ino};
  auto found = GStreams.find(key);
  if (found == GStreams.end()) {
    TStreamRead read;
    try {
      read = std::make_shared<const std::vector<std::uint8_t>>(ReadBoundedFile(path, maxBytes, what));
    } catch (...) {
      read = std::current_exception();
    }
    found = GStreams.emplace(key, std::move(read)).first;
  }
  if (const auto* failure = std::get_if<std::exception_ptr>(&found->second)) std::rethrow_exception(*failure);
  return std::get<TMeshFileBytes>(found->second);
}
