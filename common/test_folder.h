// A fresh folder for one test, removed afterwards, with small file helpers.
#ifndef COMMON_TEST_FOLDER_H_
#define COMMON_TEST_FOLDER_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class TestFolder : public testing::Test {
 protected:
  void SetUp() override {
    // Other builds may run these tests at the same time: a folder of our own.
    std::random_device random;
    do {
      dir_ = std::filesystem::temp_directory_path() /
             ("unit-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(dir_));
  }
  void TearDown() override {
    std::error_code ignored;  // a test may leave a read-only file behind
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const {
    return (dir_ / name).string();
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
};

#endif  // COMMON_TEST_FOLDER_H_
