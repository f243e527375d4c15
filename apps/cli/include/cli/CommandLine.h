#pragma once
// What every command-line program of the bench shares: --help and --version, times in seconds as
// option values, and one way to end on a misuse (the message names the option, exit status 2).
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "base/Seconds.h"
#include "cli/Version.h"

namespace vorlix::cli {

constexpr int kFailed = 1;  // the work failed (a file that cannot be read, a failed run)
constexpr int kUsage = 2;   // the command line is wrong

// Which times an option takes.
enum class TSecondsFloor { kAboveZero, kZeroOrMore };

// A program's options: --help (CLI11's own) and --version, printing "NAME VERSION".
inline void SetUp(CLI::App& app) {
  app.set_version_flag("--version", app.get_name() + " " + kVorlixVersion, "Print the version and exit");
}

// An option NAME SECONDS that stores a time in seconds (see ParseSeconds) in seconds.
inline CLI::Option* AddSecondsOption(CLI::App& app, const std::string& name, double& seconds,
                                     const std::string& description, TSecondsFloor floor = TSecondsFloor::kAboveZero) {
  auto store = [&seconds, name, floor](const std::string& text) {
    const std::optional<double> value = ParseSeconds(text);
    const bool zeroAllowed = floor == TSecondsFloor::kZeroOrMore;
    if (!value || (*value == 0 && !zeroAllowed))
      throw CLI::ValidationError(name, std::string("needs a number of seconds ") +
                                           (zeroAllowed ? "of 0 or more" : "above 0") + ", not \"" + text + "\"");
    seconds = *value;
  };
  return app.add_option_function<std::string>(name, store, description)->type_name("SECONDS");
}

// Parses the command line. Returns -1 when the program goes on; otherwise the status to exit
// with: 0 after --help or --version (printed on standard output), kUsage after a misuse (the
// problem on standard error, naming the option).
inline int Parse(CLI::App& app, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
    return -1;
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << app.get_name() << ": " << e.what() << "\n"
              << "Run " << app.get_name() << " --help for the options.\n";
    return kUsage;
  }
}

}  // namespace vorlix::cli
