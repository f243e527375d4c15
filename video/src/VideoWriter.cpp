#include "video/VideoWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/MessageFormat.h"

extern char** environ;

namespace {

constexpr char SNotFound[] = "{}: not found (it comes with Debian's ffmpeg package)";
constexpr char SCannotStart[] = "{}: cannot be started ({})";
constexpr char SOddSize[] = "a video of {}x{}: H.264 needs an even width and height of at least 2";
constexpr char SWrongFrame[] = "a frame of {} bytes for a video of {}x{} ({} bytes)";
constexpr char SEnded[] = "{}: {} writing {}";
// How much of the encoder's standard error a message quotes: enough for the error ffmpeg
// names last and the lines that lead to it.
constexpr int kQuotedErrorLines = 4;

// The last lines of the file the encoder wrote its errors into.
std::string LastLines(std::FILE* file) {
  if (!file) return "";
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, n);
    // Only the tail is quoted; an encoder that talks without end is not kept in memory.
    if (text.size() > 64 * 1024) text.erase(0, text.size() - 16 * 1024);
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string last;
  for (std::size_t i = lines.size() > kQuotedErrorLines ? lines.size() - kQuotedErrorLines : 0; i < lines.size(); ++i)
    last += "\n  " + lines[i];
  return last;
}

class TSpawnSettings {
 public:
  TSpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~TSpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  TSpawnSettings(const TSpawnSettings&) = delete;
  TSpawnSettings& operator=(const TSpawnSettings&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

}  // namespace

TVideoWriter::TVideoWriter(const std::string& path, int width, int height, int framesPerSecond,
                           const std::string& program)
    : FPath(path), FProgram(program), FWidth(width), FHeight(height) {
  if (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0)
    throw vorlix::Exception(FormatMessage(SOddSize, width, height));
  // A stream socket rather than a pipe: send() with MSG_NOSIGNAL reports an encoder that is gone as
  // EPIPE without raising SIGPIPE, and no signal disposition of the whole process has to change.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    throw vorlix::Exception(FormatMessage(SCannotStart, program, std::strerror(errno)));
  FInput = ends[0];
  // Its standard error goes to a file, read only when it fails: a pipe would have to be drained
  // while frames are written, or a talkative encoder would block on it.
  FErrors = std::tmpfile();
  if (!FErrors || fcntl(fileno(FErrors), F_SETFD, FD_CLOEXEC) != 0) {
    const std::string reason = std::strerror(errno);
    close(ends[1]);
    close(FInput);
    if (FErrors) std::fclose(FErrors);
    throw vorlix::Exception(FormatMessage(SCannotStart, program, reason));
  }
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string rate = std::to_string(framesPerSecond);
  // "file:" keeps a path that begins with "-" or holds a ":" a file name, not an option or a protocol.
  const std::string output = "file:" + path;
  std::vector<std::string> arguments = {
      program, "-loglevel", "error", "-y",   "-f",      "rawvideo", "-pix_fmt", "rgb24",     "-s",         size,  "-r",
      rate,    "-i",        "-",     "-c:v", "libx264", "-pix_fmt", "yuv420p",  "-movflags", "+faststart", output};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  TSpawnSettings spawn;
  posix_spawn_file_actions_adddup2(&spawn.actions, ends[1], STDIN_FILENO);
  // Our standard output may be the run's CSV: the encoder writes nothing into it.
  posix_spawn_file_actions_addopen(&spawn.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&spawn.actions, fileno(FErrors), STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&spawn.actions, STDERR_FILENO + 1);
  // A process group of its own: Ctrl-C in the terminal reaches the program, which finishes the
  // video, and not the encoder, which would end it early. SIGPIPE as ffmpeg expects it, whatever
  // this process does with it.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&spawn.attributes, &defaults);
  posix_spawnattr_setsigmask(&spawn.attributes, &none);
  posix_spawnattr_setpgroup(&spawn.attributes, 0);
  posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child = -1;
  const int error = posix_spawnp(&child, program.c_str(), &spawn.actions, &spawn.attributes, argv.data(), environ);
  close(ends[1]);
  if (error != 0) {
    close(FInput);
    std::fclose(FErrors);
    if (error == ENOENT) throw vorlix::Exception(FormatMessage(SNotFound, program));
    throw vorlix::Exception(FormatMessage(SCannotStart, program, std::strerror(error)));
  }
  FChild = child;
}

TVideoWriter::~TVideoWriter() {
  if (FInput >= 0) close(FInput);
  if (FChild > 0) Wait();
  if (FErrors) std::fclose(FErrors);
}

void TVideoWriter::AddFrame(const std::uint8_t* rgb, std::size_t size) {
  const std::size_t expected = std::size_t(FWidth) * std::size_t(FHeight) * 3;
  if (size != expected) throw vorlix::Exception(FormatMessage(SWrongFrame, size, FWidth, FHeight, expected));
  if (FInput < 0) throw vorlix::Exception(FormatMessage(SEnded, FProgram, "was finished before this frame", FPath));
  for (std::size_t sent = 0; sent < size;) {
    const ssize_t n = send(FInput, rgb + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string reason = std::strerror(errno);
      close(FInput);
      FInput = -1;
      Wait();
      Failed("stopped taking frames (" + reason + ")");
    }
    sent += std::size_t(n);
  }
  ++FFrames;
}

void TVideoWriter::Finish() {
  if (FInput < 0) throw vorlix::Exception(FormatMessage(SEnded, FProgram, "was finished twice", FPath));
  close(FInput);
  FInput = -1;
  Wait();
  Failed("");
}

int TVideoWriter::Wait() {
  while (FChild > 0) {
    if (waitpid(FChild, &FStatus, 0) == FChild || errno != EINTR) FChild = -1;
  }
  return FStatus;
}

void TVideoWriter::Failed(const std::string& what) {
  std::string how;
  if (WIFEXITED(FStatus) && WEXITSTATUS(FStatus) == 0) {
    if (what.empty()) return;
    how = what + ", and ended";
  } else {
    how = (what.empty() ? "" : what + ": ") +
          (WIFSIGNALED(FStatus)
               ? "ended by signal " + std::to_string(WTERMSIG(FStatus)) + " (" + strsignal(WTERMSIG(FStatus)) + ")"
               : "ended with status " + std::to_string(WEXITSTATUS(FStatus)));
  }
  throw vorlix::Exception(FormatMessage(SEnded, FProgram, how, FPath) + LastLines(FErrors));
}
