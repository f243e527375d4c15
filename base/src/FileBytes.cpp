#include "base/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/MessageFormat.h"
#include "base/Errors.h"

namespace {

constexpr char SFileNotFound[] = "{}: file not found";
constexpr char SIsADirectory[] = "{}: is a directory";
constexpr char SNotARegularFile[] = "{}: not a regular file";
constexpr char SFileTooLarge[] = "{}: file is too large ({} bytes, at most {} accepted)";
constexpr char SCannotOpen[] = "{}: cannot open the file ({})";
constexpr char SCannotRead[] = "{}: cannot read the file";

[[noreturn]] void Fail(std::string_view pattern, std::initializer_list<std::string_view> args) {
  throw vorlix::Exception(FormatMessage(pattern, args));
}

}  // namespace

void RequireRegularFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) Fail(SFileNotFound, {path});
  if (fs::is_directory(status)) Fail(SIsADirectory, {path});
  if (!fs::is_regular_file(status)) Fail(SNotARegularFile, {path});
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::uintmax_t maxSize) {
  namespace fs = std::filesystem;
  RequireRegularFile(path);
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) Fail(SCannotOpen, {path, error.message()});
  if (size > maxSize) Fail(SFileTooLarge, {path, std::to_string(size), std::to_string(maxSize)});

  std::ifstream stream(path, std::ios::binary);
  if (!stream) Fail(SCannotOpen, {path, std::strerror(errno)});
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (static_cast<std::uintmax_t>(stream.gcount()) != size) Fail(SCannotRead, {path});
  return bytes;
}
