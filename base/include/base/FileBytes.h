#pragma once
// Reading files within bounds. Every reader of outside input goes through here, so that a file
// that never ends (a device, an endless pipe), a directory or a huge file is refused early, in the
// same words whichever reader meets it:
//   "File not found(PATH)"                                  nothing at PATH           EFileError
//   "PATH: is a directory"                                                            EFileError
//   "PATH: cannot open (REASON)"                            refused by the system     EFileError
//   "PATH: read error (REASON)"                             failing while read        EFileError
//   "PATH: larger than N bytes, the most a WHAT may hold"   beyond the size bound     ELimitError
// The wordings are in base/Errors.h. Devices and pipes are read as streams up to the bound, as their content decides
// what they are.
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Throws vorlix::EFileError when nothing is at path or a directory is.
void RequireFile(const std::string& path);

// Opens the file at path for reading in binary. Throws vorlix::EFileError as above, and
// vorlix::ELimitError, before reading a byte, for a regular file above maxBytes; what names what
// the file holds ("scene description"). Whoever reads the stream keeps to maxBytes for the rest.
std::ifstream OpenBoundedFile(const std::string& path, std::uintmax_t maxBytes, std::string_view what);

// The whole content of the file at path, at most maxBytes; throws as above.
std::vector<std::uint8_t> ReadBoundedFile(const std::string& path, std::uintmax_t maxBytes, std::string_view what);

// The bytes of the files read through ReadBoundedFile while a TKeepingFiles of it was current, by
// the path they were read by: what is built from files can be built again from the same bytes
// after a file has changed or gone, or from a pipe, which can be read only once, and without the
// disk's time.
struct TKeptFiles {
  std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> files;
};

// While it lives, this thread's ReadBoundedFile gives a file that kept holds from kept (its size
// bound checked again) and adds to it every file it reads, and RequireFile takes a kept file as
// there. Scopes nest: the innermost is current.
class TKeepingFiles {
 public:
  explicit TKeepingFiles(TKeptFiles& kept);
  ~TKeepingFiles();
  TKeepingFiles(const TKeepingFiles&) = delete;
  TKeepingFiles& operator=(const TKeepingFiles&) = delete;

 private:
  TKeptFiles* FPrevious;
};
