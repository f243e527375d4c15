#pragma once
// The two kinds of failure of Vorlix: an ordinary error (bad input, a missing file) and an
// assertion failure (a broken rule of the program, such as a characteristic set twice).
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlix {

// An ordinary error with a message meant for the user.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed check. The message is the check's text followed by " (FILE, line N)".
class EAssertionFailed : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

inline constexpr std::string_view SAssertionFailed = "Assertion failed";

// Throws EAssertionFailed for the check at file:line; file is reduced to its base name.
[[noreturn]] inline void FailAssertion(std::string_view message, std::string_view file, int line) {
  const auto slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  throw EAssertionFailed(std::string(message) + " (" + std::string(file) + ", line " + std::to_string(line) + ")");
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
