#include "video/VideoWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "testing/ProgramOutput.h"
#include "testing/TempDir.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

// A picture whose top half is red and bottom half blue: a video that swapped the colours' order
// or turned the rows upside down decodes to another one.
std::vector<std::uint8_t> RedOverBlue() {
  std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
      p[0] = y < kHeight / 2 ? 220 : 20;
      p[2] = y < kHeight / 2 ? 20 : 220;
    }
  return rgb;
}

TEST(VideoWriter, WritesEveryFrameAtItsSizeAndColours) {
  TTempDir dir;
  // A name that ffmpeg would take for an option or a protocol, given bare.
  const std::string path = dir.PathOf("-run:1.mp4");
  const std::vector<std::uint8_t> picture = RedOverBlue();
  {
    TVideoWriter video(path, kWidth, kHeight);
    for (int i = 0; i < 45; ++i) video.AddFrame(picture.data(), picture.size());
    video.Finish();
    EXPECT_EQ(video.Frames(), 45);
  }
  const TProgramOutput probe = RunProgram(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames,width,height,codec_name,r_frame_rate -of csv=p=0 'file:" +
      path + "'");
  EXPECT_EQ(probe.status, 0) << probe.text;
  EXPECT_EQ(probe.text, "h264,64,48,30/1,45\n");

  const std::string frame = dir.PathOf("frame.rgb");
  const TProgramOutput decode =
      RunProgram("ffmpeg -v error -i 'file:" + path + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + frame + "'");
  ASSERT_EQ(decode.status, 0) << decode.text;
  std::ifstream in(frame, std::ios::binary);
  const std::vector<char> rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(rgb.size(), picture.size());
  const auto at = [&](int x, int y, int channel) { return int(std::uint8_t(rgb[(y * kWidth + x) * 3 + channel])); };
  EXPECT_GT(at(32, 8, 0), 180);
  EXPECT_LT(at(32, 8, 2), 60);
  EXPECT_LT(at(32, 40, 0), 60);
  EXPECT_GT(at(32, 40, 2), 180);
}

// An encoder that fails: each is an error that names it and quotes what it said, never SIGPIPE.
struct TFailureCase {
  const char* name;
  const char* encoder;  // a shell script standing for ffmpeg, or empty: ffmpeg itself
  const char* output;   // the video's name in the test's folder
  std::vector<std::string> said;
};

class VideoWriterFailure : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(VideoWriterFailure, NamesTheEncoderAndWhatItSaid) {
  const TFailureCase& c = GetParam();
  TTempDir dir;
  std::string program = "ffmpeg";
  if (*c.encoder) {
    program = dir.PathOf("encoder");
    std::ofstream(program) << "#!/bin/sh\n" << c.encoder << '\n';
    chmod(program.c_str(), 0755);
  }
  const std::vector<std::uint8_t> picture = RedOverBlue();
  std::string message;
  try {
    TVideoWriter video(dir.PathOf(c.output), kWidth, kHeight, 30, program);
    // More than a socket's buffer holds, so that frames are still being sent when it has gone.
    for (int i = 0; i < 200; ++i) video.AddFrame(picture.data(), picture.size());
    video.Finish();
  } catch (const vorlix::Exception& e) {
    message = e.what();
  }
  ASSERT_FALSE(message.empty()) << "no error";
  EXPECT_EQ(message.rfind(program + ": ", 0), 0u) << message;
  for (const std::string& words : c.said) EXPECT_NE(message.find(words), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, VideoWriterFailure,
    ::testing::Values(TFailureCase{"EndsAtOnce",
                                   "echo 'starting' >&2; echo 'no encoder here' >&2; exit 3",
                                   "run.mp4",
                                   {"ended with status 3", "no encoder here", "run.mp4"}},
                      TFailureCase{
                          "Crashes", "head -c 100000 >/dev/null; kill -SEGV $$", "run.mp4", {"ended by signal 11"}},
                      TFailureCase{"FailsOnlyAtTheEnd",
                                   "cat >/dev/null; echo 'trailer lost' >&2; exit 1",
                                   "run.mp4",
                                   {"ended with status 1", "trailer lost"}},
                      TFailureCase{"CannotWriteTheFile", "", "no-such-folder/run.mp4", {"No such file or directory"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VideoWriterStart, NamesAMissingEncoderAndAnOddSize) {
  EXPECT_THROW(
      {
        try {
          TVideoWriter("run.mp4", kWidth, kHeight, 30, "vorlix-no-such-encoder");
        } catch (const vorlix::Exception& e) {
          EXPECT_EQ(std::string(e.what()).rfind("vorlix-no-such-encoder: not found", 0), 0u) << e.what();
          throw;
        }
      },
      vorlix::Exception);
  EXPECT_THROW(TVideoWriter("run.mp4", 65, 48), vorlix::Exception);
  EXPECT_THROW(TVideoWriter("run.mp4", 64, 0), vorlix::Exception);
}

TEST(VideoWriterStart, RefusesAFrameOfAnotherSize) {
  TTempDir dir;
  TVideoWriter video(dir.PathOf("run.mp4"), kWidth, kHeight);
  const std::vector<std::uint8_t> small(10);
  EXPECT_THROW(video.AddFrame(small.data(), small.size()), vorlix::Exception);
}

}  // namespace
