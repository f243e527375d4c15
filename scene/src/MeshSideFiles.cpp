/*
 * Gives the Assimp importer the mesh from memory and the side files it names from disk. Exists,
 * Open and Bytes all go through Load, which checks a name, reads the file and keeps either its
 * bytes or a refusal message under that name, so asking again gives the same answer without
 * touching the disk. A null stream carries no reason, so refusals are also listed in order, and
 * Refusal and RefusedUnsafe tell afterwards what went wrong. Streams and spans point into the
 * bytes held here and must not outlive this object.
 */
#include "MeshSideFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <assimp/MemoryIOWrapper.h>

#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "scene/GLFileImported.h"

namespace {

// Takes the mesh's name, the side file's name and one of the reasons below; a reason with its own
// placeholder is formatted first.
constexpr char SSideFile[] = "{}: side file \"{}\" {}";
constexpr char SSideFileInMemory[] = "is named by a mesh held in memory, which has no folder to read it from";
constexpr char SSideFileAbsolute[] = "is an absolute path; side files are read only from the mesh file's folder";
constexpr char SSideFileOutside[] = "lies outside the mesh file's folder";
constexpr char SSideFileMissing[] = "is not found";
constexpr char SSideFileDirectory[] = "is a directory";
constexpr char SSideFileNotRegular[] = "is not a regular file";
constexpr char SSideFileCannotOpen[] = "cannot be opened ({})";
constexpr char SSideFileReadError[] = "cannot be read ({})";
constexpr char SSideFileTooLarge[] = "is larger than {} bytes, the most a hull mesh may hold";
constexpr char SSideFileChanged[] = "changed while it was read";
constexpr char SSideFilesTooLarge[] = "takes the side files beyond {} bytes, the most a hull mesh may hold in them";

// Closes a descriptor on every way out.
class TDescriptor {
 public:
  explicit TDescriptor(int fd) : FFd(fd) {}
  ~TDescriptor() {
    // A failed open leaves -1 here, and there is nothing to close.
    if (FFd >= 0) ::close(FFd);
  }
  // A copy would close the same descriptor a second time.
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

}  // namespace

TMeshSideFiles::TMeshSideFiles(std::span<const std::uint8_t> data, std::string mainName, std::string folder,
                               std::string meshName)
    : FData(data), FMainName(std::move(mainName)), FFolder(std::move(folder)), FMeshName(std::move(meshName)) {}

TMeshSideFiles::~TMeshSideFiles() = default;

const TMeshSideFiles::TSideFile& TMeshSideFiles::Load(const std::string& name) const {
  if (auto found = FSideFiles.find(name); found != FSideFiles.end()) return found->second;
  // The entry is made before the checks, so a refusal is remembered too. The key is the name as
  // given: "a.bin" and "./a.bin" are read and counted separately. Later insertions into a std::map
  // leave this reference valid.
  TSideFile& file = FSideFiles[name];
  const auto refuse = [&](std::string_view reason, bool missing = false) -> const TSideFile& {
    file.refusal = FormatMessage(SSideFile, FMeshName, name, reason);
    file.missing = missing;
    FRefusalOrder.push_back(name);
    return file;
  };
  if (FFolder.empty()) return refuse(SSideFileInMemory);
  const std::filesystem::path relative(name);
  // Must come before the join below: joining an absolute path to FFolder would drop the folder.
  if (relative.has_root_path()) return refuse(SSideFileAbsolute);
  const std::filesystem::path normal = relative.lexically_normal();
  // Normalizing moves each ".." that cancels nothing to the front, so the first element decides:
  // "sub/../a.bin" becomes "a.bin" and passes, "sub/../../a.bin" becomes "../a.bin" and is
  // refused.
  if (normal.empty() || *normal.begin() == "..") return refuse(SSideFileOutside);
  const std::string path = (std::filesystem::path(FFolder) / normal).string();

  // O_NONBLOCK: a FIFO opens at once, writer or not, and is then refused as not a regular file.
  const TDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    const int reason = errno;
    // ENOTDIR means that a folder on the way is really a file, so the name leads nowhere either.
    if (reason == ENOENT || reason == ENOTDIR) return refuse(SSideFileMissing, true);
    return refuse(FormatMessage(SSideFileCannotOpen, std::strerror(reason)));
  }
  // Asks the open descriptor, not the path, so the file checked is the file read even if the name
  // is replaced meanwhile.
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) return refuse(FormatMessage(SSideFileCannotOpen, std::strerror(errno)));
  if (S_ISDIR(status.st_mode)) return refuse(SSideFileDirectory);
  if (!S_ISREG(status.st_mode)) return refuse(SSideFileNotRegular);
  const std::uintmax_t bound = kMaxImportedMeshFileSize;
  if (std::uintmax_t(status.st_size) > bound) return refuse(FormatMessage(SSideFileTooLarge, bound));
  // The bound also holds for the sum: at 67108864 bytes, with 60000000 held, a file of 10000000 is
  // refused though it would fit alone.
  if (FSideBytes + std::uintmax_t(status.st_size) > bound) return refuse(FormatMessage(SSideFilesTooLarge, bound));

  // Read up to the size it had when opened, and one byte more to see that it did not grow.
  file.bytes.resize(std::size_t(status.st_size) + 1);
  std::size_t have = 0;
  while (have < file.bytes.size()) {
    const ssize_t got = ::read(fd.Get(), file.bytes.data() + have, file.bytes.size() - have);
    // A signal came before any byte was read; the read is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      file.bytes.clear();
      return refuse(FormatMessage(SSideFileReadError, std::strerror(errno)));
    }
    if (got == 0) break;
    have += std::size_t(got);
  }
  // For a file of 10 bytes the buffer has 11; filling the 11th shows that it grew.
  if (have > std::size_t(status.st_size)) {
    file.bytes.clear();
    return refuse(SSideFileChanged);
  }
  file.bytes.resize(have);
  FSideBytes += have;
  return file;
}

// Reads the whole file, not just its status, so a following Open finds the bytes ready. A failed
// probe is recorded as a refusal.
bool TMeshSideFiles::Exists(const char* file) const {
  if (!file) return false;
  if (FMainName == file) return true;
  return Load(file).refusal.empty();
}

Assimp::IOStream* TMeshSideFiles::Open(const char* file, const char* mode) {
  if (!file || !mode || std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+')) return nullptr;
  // The stream does not own the buffer it is given, so deleting it in Close leaves the bytes in
  // place.
  if (FMainName == file) return new Assimp::MemoryIOStream(FData.data(), FData.size());
  const TSideFile& side = Load(file);
  if (!side.refusal.empty()) return nullptr;
  return new Assimp::MemoryIOStream(side.bytes.data(), side.bytes.size());
}

void TMeshSideFiles::Close(Assimp::IOStream* stream) { delete stream; }

std::span<const std::uint8_t> TMeshSideFiles::Bytes(const std::string& name) {
  const TSideFile& side = Load(name);
  if (!side.refusal.empty()) throw vorlix::Exception(side.refusal);
  return side.bytes;
}

// A missing file is reported only if nothing else was refused: after a missing "a.mtl" and then
// "../b.bin", the message is that of "../b.bin".
std::optional<std::string> TMeshSideFiles::Refusal() const {
  const TSideFile* missing = nullptr;
  for (const std::string& name : FRefusalOrder) {
    const TSideFile& side = FSideFiles.at(name);
    if (!side.missing) return side.refusal;
    if (!missing) missing = &side;
  }
  if (missing) return missing->refusal;
  return std::nullopt;
}

bool TMeshSideFiles::RefusedUnsafe() const {
  for (const std::string& name : FRefusalOrder)
    if (!FSideFiles.at(name).missing) return true;
  return false;
}
