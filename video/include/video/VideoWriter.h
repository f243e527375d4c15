#pragma once
// Videos of the bench: raw RGB frames piped into Debian's ffmpeg program, which encodes them as
// H.264 in an MP4 file. The program, not the libav* libraries: its command line is a stable
// interface where the libraries' ABI changes with every release, and the encoder runs in a process
// of its own, so that a crash or a leak of it is not ours and a failing encoder is a status and a
// message to report.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The frame rate of every video: 30 frames a second of the x5 clock (real seconds of a run's CSV,
// a sixth of a second of simulated time each).
inline constexpr int kVideoFramesPerSecond = 30;

class TVideoWriter {
 public:
  // Starts program (looked up on PATH) writing path, width x height pixels (both even: H.264's
  // 4:2:0 colour halves each), framesPerSecond. Throws vorlix::Exception "ffmpeg: not found" when
  // PATH has no such program, or naming what else failed.
  TVideoWriter(const std::string& path, int width, int height, int framesPerSecond = kVideoFramesPerSecond,
               const std::string& program = "ffmpeg");
  // Without Finish, the encoder is told the input has ended and waited for; the file it leaves
  // is not checked.
  ~TVideoWriter();
  TVideoWriter(const TVideoWriter&) = delete;
  TVideoWriter& operator=(const TVideoWriter&) = delete;

  // One frame: width x height x 3 bytes of RGB, row 0 the top. Throws vorlix::Exception naming
  // the encoder and the last lines it wrote on its standard error when it has stopped taking
  // frames (it ended, or crashed): no SIGPIPE reaches the program.
  void AddFrame(const std::uint8_t* rgb, std::size_t size);
  // Ends the input and waits for the encoder to write the file; throws as AddFrame does when it
  // ends with another status than 0. Once only.
  void Finish();

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  std::int64_t Frames() const { return FFrames; }
  const std::string& Path() const { return FPath; }

 private:
  // Throws, naming the encoder's end (its exit status or signal) and its standard error's last lines,
  // when it ended with another status than 0 or what says what went wrong before.
  void Failed(const std::string& what);
  int Wait();

  std::string FPath;
  std::string FProgram;
  int FWidth, FHeight;
  std::int64_t FFrames = 0;
  int FInput = -1;               // our end of the encoder's standard input (a stream socket)
  std::FILE* FErrors = nullptr;  // the encoder's standard error, an unnamed temporary file
  pid_t FChild = -1;             // -1 once waited for
  int FStatus = 0;               // waitpid's status, once waited for
};
