/*
 * Writes a drive to a text file as it happens, one line per frame, command or reset, in the form
 * that the drive script parser reads back. Lines go to a partial file beside the wanted name, and
 * Close alone gives it that name, so a file under the final name was closed in full. World and
 * FixedClock belong before the first frame, in that order, and nothing may be written after Close.
 */
#include "world/DriveRecorder.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "physics/Newton.h"

namespace {

// Also the order in which held keys are written: S and A held together give "AS".
constexpr char kDriveKeys[] = "AQEDZS";

// 17 significant digits read back to the same double.
std::string Seconds(double seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", seconds);
  return text;
}

constexpr char SCannotRecord[] = "cannot record to \"{}\": {}";
constexpr char SPartialExists[] = "cannot record to \"{}\": \"{}\" exists, a recording cut short; move it away first";
constexpr char SCannotWrite[] = "cannot write the recording \"{}\": {}";
constexpr char SCannotRename[] = "cannot rename \"{}\" to \"{}\": {}";

// The recorder's failures are all about the file it writes.
[[noreturn]] void Fail(const std::string& path, const std::string& message) { throw vorlix::EFileError(message, path); }

std::string Problem(const std::string& path, int error) {
  return FormatMessage(SCannotRecord, path, std::strerror(error));
}

}  // namespace

TDriveRecorder::TDriveRecorder(std::string path) : FPath(std::move(path)) {
  std::error_code error;
  // The target is first touched in Close, by the rename; testing it here makes an unusable path
  // fail before anything is driven.
  if (std::filesystem::is_directory(FPath, error)) Fail(FPath, Problem(FPath, EISDIR));
  if (::access(FPath.c_str(), F_OK) == 0 && ::access(FPath.c_str(), W_OK) != 0) Fail(FPath, Problem(FPath, errno));
  // "x": never overwrite a recording that an earlier run left cut short.
  FFile = std::fopen(PartialPath().c_str(), "wx");
  if (!FFile) {
    if (errno == EEXIST) Fail(PartialPath(), FormatMessage(SPartialExists, FPath, PartialPath()));
    Fail(PartialPath(), Problem(PartialPath(), errno));
  }
  Write(
      "# A drive recorded in the window; replay it with: vorlix-sim run FILE, or vorlix --replay FILE\n"
      "# frame SECONDS KEYS: one frame of SECONDS real time with exactly KEYS held (- for none)\n"
      "# wheels SECONDS LEFT RIGHT: one frame that a controller drove with these wheel commands\n"
      "# SECONDS reset: \"Reset world\" after SECONDS of recorded time\n" +
      std::string(kPhysicsPrefix) + std::to_string(NewtonWorldGetVersion()) + "\n");
}

TDriveRecorder::~TDriveRecorder() {
  // Still open means that Close was not reached: the file stays under its partial name.
  if (FFile) std::fclose(FFile);
}

void TDriveRecorder::Write(const std::string& line) {
  VX_ASSERT_MSG(FFile, "A closed recording takes no more lines");
  // Flushed line by line, so that a program that is killed loses at most the line it was writing.
  if (std::fputs(line.c_str(), FFile) < 0 || std::fflush(FFile) != 0)
    Fail(PartialPath(), FormatMessage(SCannotWrite, PartialPath(), std::strerror(errno)));
}

void TDriveRecorder::Frame(double deltaTime, const TKeyDownTable& keys) {
  std::string held;
  for (const char* c = kDriveKeys; *c; ++c)
    if (keys[size_t(*c)]) held += *c;
  Write("frame " + Seconds(deltaTime) + " " + (held.empty() ? "-" : held) + "\n");
  ++FFrames;
  FTime += deltaTime;
}

void TDriveRecorder::Frame(double deltaTime, const TMotorSpeeds& commands) {
  char text[40];
  // 9 significant digits read back to the same float.
  std::snprintf(text, sizeof text, " %.9g %.9g\n", double(commands[0]), double(commands[1]));
  Write("wheels " + Seconds(deltaTime) + text);
  ++FFrames;
  FTime += deltaTime;
}

// FTime is the sum of the frame times written so far. The parser adds the same numbers in the same
// order, so the reset's time equals its own sum exactly.
void TDriveRecorder::Reset() { Write(Seconds(FTime) + " reset\n"); }

void TDriveRecorder::World(const std::string& path) {
  if (!path.empty()) Write("world " + path + "\n");
}

// Takes no time of its own: a replay gives these commands to the next frame line, so they are
// written before it.
void TDriveRecorder::RobotCommands(const std::string& robot, const TMotorSpeeds& commands) {
  char text[40];
  std::snprintf(text, sizeof text, " %.9g %.9g\n", double(commands[0]), double(commands[1]));
  Write("drive " + robot + text);
}

void TDriveRecorder::FixedClock() { Write("clock fixed\n"); }

void TDriveRecorder::Control(std::int64_t step, const std::string& robot, const TMotorSpeeds& commands) {
  char text[80];
  std::snprintf(text, sizeof text, " %.9g %.9g\n", double(commands[0]), double(commands[1]));
  // A step's time in hundredths, exactly as it is meant.
  char time[40];
  // Whole-number division, so no rounding comes in: step 7 gives "0.07" and step 123 gives "1.23".
  std::snprintf(time, sizeof time, "%lld.%02lld", static_cast<long long>(step / 100),
                static_cast<long long>(step % 100));
  Write(std::string("control ") + time + " " + robot + text);
}

void TDriveRecorder::Close(const std::string& lastRow) {
  if (!lastRow.empty()) Write(kLastRowPrefix + lastRow + "\n");
  const int closed = std::fclose(FFile);
  // Cleared before the result is looked at, as fclose ends the stream even when it fails and the
  // destructor must not close it again.
  FFile = nullptr;
  if (closed != 0) Fail(PartialPath(), FormatMessage(SCannotWrite, PartialPath(), std::strerror(errno)));
  if (std::rename(PartialPath().c_str(), FPath.c_str()) != 0)
    Fail(FPath, FormatMessage(SCannotRename, PartialPath(), FPath, std::strerror(errno)));
}
