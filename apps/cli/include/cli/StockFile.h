#pragma once
// Where the programs find a file that comes with them, the stock robot's hull robot3.3ds: in the
// current folder, as they always have, else in the program's own folder, where the build puts it,
// so that a program started from anywhere finds it. A file named by the user (--mesh FILE) is not
// looked for: it means the path as given.
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/Errors.h"
#include "base/MessageFormat.h"

namespace vorlix::cli {

// After the file errors' own "File not found(NAME)": the folders looked in.
inline constexpr std::string_view SLookedIn = "{}: looked in {}";
inline constexpr std::string_view SLookedInTwo = "{}: looked in {} and {}";

// The stock file as found.
struct TStockFile {
  std::string name;      // as the program names it, relative to the current folder
  std::string path;      // what to open: name, or the file in the program's folder; name when in neither
  std::string notFound;  // in neither: "File not found(NAME): looked in CURRENT and PROGRAM", else empty

  // Whether e is the file error of name found nowhere, whose message notFound improves on.
  bool IsMissing(const std::exception& e) const {
    const auto* error = dynamic_cast<const vorlix::EFileError*>(&e);
    return !notFound.empty() && error && error->Path() == name;
  }
};

// The folder of the running program (where /proc/self/exe leads), or empty where the system does
// not say.
inline std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

// Looks for name (a relative path) in the current folder, then in programFolder. An absolute name
// is taken as it is.
inline TStockFile FindStockFile(const std::string& name, const std::string& programFolder = ProgramFolder()) {
  TStockFile stock{name, name, {}};
  std::error_code error;
  if (std::filesystem::path(name).is_absolute() || std::filesystem::exists(name, error)) return stock;
  const std::filesystem::path beside = std::filesystem::path(programFolder) / name;
  if (!programFolder.empty() && std::filesystem::exists(beside, error)) {
    stock.path = beside.string();
    return stock;
  }
  const std::string current = std::filesystem::current_path(error).string();
  const std::string missing = FormatMessage(SFileNotFound, name);
  stock.notFound = programFolder.empty() || std::filesystem::equivalent(current, programFolder, error)
                       ? FormatMessage(SLookedIn, missing, current)
                       : FormatMessage(SLookedInTwo, missing, current, programFolder);
  return stock;
}

}  // namespace vorlix::cli
