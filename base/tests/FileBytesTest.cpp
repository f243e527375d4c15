// Bounded reading: a file or a stream of exactly the bound is read, one byte more is refused, a
// regular file before any byte is read.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "testing/TempDir.h"

namespace {

constexpr std::uintmax_t kBound = 100000;  // more than a pipe holds, so the writer must wait for the reader
const std::string kAtMost = " bytes, the most a test file may hold";

// What reading path within kBound gives: its size, or the error's message.
std::string Outcome(const std::string& path) {
  try {
    return std::to_string(ReadBoundedFile(path, kBound, "test file").size());
  } catch (const vorlix::ELimitError& e) {
    EXPECT_EQ(e.Bound(), kBound);
    return e.what();
  }
}

// Reads `bytes` zeros sent through a pipe, by the pipe's path as a user would give it.
std::string OutcomeOfPipe(std::size_t bytes) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    const std::vector<char> zeros(bytes, 0);
    for (std::size_t at = 0; at < bytes;) {
      const ssize_t written = ::write(ends[1], zeros.data() + at, bytes - at);
      if (written <= 0) break;  // the reader stopped at its bound
      at += std::size_t(written);
    }
    ::close(ends[1]);
  });
  const std::string path = "/dev/fd/" + std::to_string(ends[0]);
  const std::string outcome = Outcome(path);
  ::close(ends[0]);
  writer.join();
  return outcome;
}

TEST(ReadBoundedFile, ReadsUpToTheBoundAndRefusesOneByteMore) {
  TTempDir dir;
  const std::string exact = dir.Write("exact", std::vector<std::uint8_t>(kBound, 7));
  const std::string over = dir.Write("over", std::vector<std::uint8_t>(kBound + 1, 7));
  EXPECT_EQ(Outcome(exact), std::to_string(kBound));
  EXPECT_EQ(Outcome(over), over + ": larger than 100000" + kAtMost);
  EXPECT_EQ(Outcome(dir.Write("empty", {})), "0");

  EXPECT_EQ(OutcomeOfPipe(kBound), std::to_string(kBound));
  const std::string pipe = OutcomeOfPipe(kBound + 1);
  EXPECT_EQ(pipe.substr(pipe.find(':')), ": larger than 100000" + kAtMost);
}

TEST(ReadBoundedFile, AMissingFileOrADirectoryIsAFileError) {
  TTempDir dir;
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir.PathOf("none"), "File not found(" + dir.PathOf("none") + ")"},
      {dir.PathOf("none/deeper"), "File not found(" + dir.PathOf("none/deeper") + ")"},
      {dir.PathOf(""), dir.PathOf("") + ": is a directory"},
  };
  for (const auto& c : cases) {
    try {
      ReadBoundedFile(c.path, kBound, "test file");
      ADD_FAILURE() << c.path << " was read";
    } catch (const vorlix::EFileError& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.Path(), c.path);
    }
  }
}

}  // namespace
