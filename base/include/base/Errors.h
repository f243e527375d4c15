#pragma once
// The failures of Vorlix: ordinary errors (bad input, a missing file), each of a kind that callers
// may tell apart, and assertion failures (a broken rule of the program, such as a characteristic
// set twice). Every error our code throws is one of these; its message is meant for the user.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/MessageFormat.h"

namespace vorlix {

// An ordinary error with a message meant for the user.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be read or written as a file: missing, a directory, refused by the system,
// failing while it is read. The message names the path.
class EFileError : public Exception {
 public:
  EFileError(const std::string& message, std::string path) : Exception(message), FPath(std::move(path)) {}
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// Input beyond a bound that keeps the reader's time and memory in hand (a file too large, a line
// too long, too many lines). The message names the bound.
class ELimitError : public Exception {
 public:
  ELimitError(const std::string& message, std::uintmax_t bound) : Exception(message), FBound(bound) {}
  std::uintmax_t Bound() const { return FBound; }

 private:
  std::uintmax_t FBound;
};

// Content that is not what its format allows, at a place in it. Line and column count from 1;
// 0 where the format has no lines (a binary file) or the place is the whole input.
class EParseError : public Exception {
 public:
  EParseError(const std::string& message, std::size_t line, std::size_t column = 0)
      : Exception(message), FLine(line), FColumn(column) {}
  std::size_t Line() const { return FLine; }
  std::size_t Column() const { return FColumn; }

 private:
  std::size_t FLine;
  std::size_t FColumn;
};

// A failed check. The message is the check's text followed by " (FILE, line N)".
class EAssertionFailed : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// One wording per kind of failure, whichever reader meets it.
inline constexpr std::string_view SFileNotFound = "File not found({})";  // EFileError
inline constexpr std::string_view SIsADirectory = "{}: is a directory";  // EFileError
inline constexpr std::string_view SCannotOpen = "{}: cannot open ({})";  // EFileError, the reason
inline constexpr std::string_view SReadError = "{}: read error ({})";    // EFileError, the reason
inline constexpr std::string_view SLargerThan = "larger than {} bytes, the most a {} may hold";   // ELimitError
inline constexpr std::string_view SMoreLinesThan = "more than {} lines, the most a {} may hold";  // ELimitError
inline constexpr std::string_view SLineReadError = "line {}: read error";                         // EFileError
inline constexpr std::string_view SLineTooLong = "line {}: longer than {} bytes";                 // ELimitError
inline constexpr std::string_view SNotText = "line {}: not text (byte {} at column {})";          // EParseError

// A message about one line of a text: its number, then the problem.
inline constexpr std::string_view SAtLine = "line {}: {}";

// Throws EParseError for a problem at one line of a text, worded with SAtLine.
[[noreturn]] inline void FailAtLine(std::size_t line, const std::string& what) {
  throw EParseError(FormatMessage(SAtLine, line, what), line);
}

// A message about one source of input (a file, standard input): its name, then the problem.
inline constexpr std::string_view SInSource = "{}: {}";

// Called in a catch block: throws the error being handled again, of the same kind, with its
// message preceded by "SOURCE: ". Readers of streams leave the source to whoever opened them.
[[noreturn]] void RethrowInSource(std::string_view source);

inline constexpr std::string_view SAssertionFailed = "Assertion failed";

// Throws EAssertionFailed for the check at file:line; file is reduced to its base name.
[[noreturn]] inline void FailAssertion(std::string_view message, std::string_view file, int line) {
  const auto slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  throw EAssertionFailed(FormatMessage("{} ({}, line {})", message, file, line));
}

}  // namespace vorlix

// Assert(condition) and Assert(condition, message): throw EAssertionFailed when the condition fails.
#define VX_ASSERT(condition)                                                                   \
  do {                                                                                         \
    if (!(condition)) ::vorlix::FailAssertion(::vorlix::SAssertionFailed, __FILE__, __LINE__); \
  } while (false)
#define VX_ASSERT_MSG(condition, message)                                     \
  do {                                                                        \
    if (!(condition)) ::vorlix::FailAssertion((message), __FILE__, __LINE__); \
  } while (false)
