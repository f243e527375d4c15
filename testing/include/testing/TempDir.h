#pragma once
// A fresh directory for one test's files, removed with everything in it when the test ends.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class TTempDir {
 public:
  TTempDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vorlix-") + test->test_suite_name() + "-" + test->name() + "-" +
                       std::to_string(std::random_device{}());
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests have '/' in names
    FPath = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(FPath);
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  std::string PathOf(const std::string& fileName) const { return (FPath / fileName).string(); }

  // Writes bytes to fileName in the directory and returns the file's path.
  std::string Write(const std::string& fileName, const std::vector<std::uint8_t>& bytes) const {
    const std::string path = PathOf(fileName);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  std::filesystem::path FPath;
};
