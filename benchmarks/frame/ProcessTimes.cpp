#include "ProcessTimes.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/Errors.h"

namespace {
constexpr char kStat[] = "/proc/self/stat";
}  // namespace

double SecondsSinceProcessStart() {
  // Field 22 of /proc/self/stat: the start time in clock ticks after boot. The command name (field
  // 2) may hold spaces, so the fields are counted from its closing parenthesis.
  std::ifstream file(kStat);
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos)
    throw vorlix::EFileError(FormatMessage(vorlix::SReadError, kStat, "no command name"), kStat);
  std::istringstream fields(stat.substr(nameEnd + 2));
  std::string field;
  for (int i = 3; i < 22; ++i) fields >> field;
  unsigned long long startTicks = 0;
  fields >> startTicks;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 -
         static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
