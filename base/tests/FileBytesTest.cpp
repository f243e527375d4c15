// Bounded reading: a file or a stream of exactly the bound is read, one byte more is refused, a
// regular file before any byte is read.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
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

// A file read while its bytes are kept is read from them from then on: after it changed, after it
// went, from a pipe that gave its bytes once; outside the scope it is read afresh.
TEST(KeptFiles, GiveTheBytesReadFirstAndCheckTheBoundAgain) {
  TTempDir dir;
  const std::string path = dir.Write("world", std::vector<std::uint8_t>(10, 1));
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "piped", 5), 5);
  ::close(ends[1]);
  const std::string pipe = "/dev/fd/" + std::to_string(ends[0]);
  TKeptFiles kept;
  {
    TKeepingFiles keeping(kept);
    EXPECT_EQ(ReadBoundedFile(path, kBound, "test file").size(), 10u);
    EXPECT_EQ(ReadBoundedFile(pipe, kBound, "test file").size(), 5u);
  }
  dir.Write("world", std::vector<std::uint8_t>(20, 2));
  EXPECT_EQ(ReadBoundedFile(path, kBound, "test file").size(), 20u);
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_THROW(RequireFile(path), vorlix::EFileError);
  {
    TKeepingFiles keeping(kept);
    EXPECT_NO_THROW(RequireFile(path));
    EXPECT_EQ(ReadBoundedFile(path, kBound, "test file"), std::vector<std::uint8_t>(10, 1));
    EXPECT_EQ(ReadBoundedFile(pipe, kBound, "test file").size(), 5u);
    EXPECT_THROW(ReadBoundedFile(path, 9, "test file"), vorlix::ELimitError);
    EXPECT_THROW(RequireFile(dir.PathOf("other")), vorlix::EFileError);
  }
  ::close(ends[0]);
  EXPECT_EQ(kept.files.size(), 2u);
}

}  // namespace
