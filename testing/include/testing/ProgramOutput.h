#pragma once
// For tests of the command-line programs: runs a shell command line and keeps what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct TProgramOutput {
  int status = -1;   // the exit status; -1 when the program did not exit normally or did not start
  std::string text;  // standard output, then standard error
};

// Runs commandLine through the shell with standard input from /dev/null and standard error joined
// to standard output.
inline TProgramOutput RunProgram(const std::string& commandLine) {
  TProgramOutput output;
  const std::string command = commandLine + " </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.text.append(buffer, n);
  const int status = pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}
