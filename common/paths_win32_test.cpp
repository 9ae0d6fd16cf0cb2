// Path splitting under the Windows rules: "\" and ":" end folder names, "/"
// is an ordinary byte, and only a drive letter, ":" and "\" make a path
// absolute.
#include "paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform.h"

namespace {

struct PathCase {
  std::string path;
  std::string expected;
};

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

TEST(PathsWin32Test, FolderPartRunsUpToTheLastBackslashOrColon) {
  const PathCase cases[] = {
      {"", ""},
      {"a.jpg", ""},
      {"c:\\foto\\a.jpg", "c:\\foto\\"},
      {"c:a.jpg", "c:"},
      {"c:\\\\a.jpg", "c:\\\\"},
      {"\\\\srv\\share\\a.jpg", "\\\\srv\\share\\"},
      {"c:\\x\\sub/a.jpg", "c:\\x\\"},  // a slash is a plain byte
      {"c:\\a.b\\c", "c:\\a.b\\"},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(FolderPart(c.path), c.expected) << "path: " << c.path;
}

TEST(PathsWin32Test, ExtensionOnlyAfterTheLastBackslashOrColon) {
  const PathCase cases[] = {
      {"c:\\f\\a.jpg", ".jpg"},
      {"c:\\f.d\\a", ""},
      {"c:\\f\\a.jpg\\", ""},
      {"a.b:c", ""},
      {"c:\\f\\a.b/c", ".b/c"},
      {"c:\\f\\*.jpeg", ".jpeg"},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(ExtensionPart(c.path), c.expected) << "path: " << c.path;
}

class CurrentDirectoryTest : public testing::Test {
 protected:
  void SetUp() override { saved_ = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(saved_); }
  std::filesystem::path saved_;
};

TEST_F(CurrentDirectoryTest, RelativePathsGetTheFoldedCurrentDirectory) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "Paths-Win32-Test";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  const std::string folder =
      AsciiLower(std::filesystem::current_path().string()) + "\\";
  EXPECT_EQ(CurrentFolder(), folder);
  const PathCase cases[] = {
      {"x:\\foto\\a.jpg", "x:\\foto\\a.jpg"},
      {"x:\\", "x:\\"},
      {"a.jpg", folder + "a.jpg"},
      {"c:a.jpg", folder + "c:a.jpg"},
      {"\\\\srv\\a.jpg", folder + "\\\\srv\\a.jpg"},
      {"\\a.jpg", folder + "\\a.jpg"},
      {"/x/a.jpg", folder + "/x/a.jpg"},
      {"", folder},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(AbsolutePath(c.path), c.expected) << "path: " << c.path;
  std::filesystem::current_path(saved_);
  std::filesystem::remove(dir);
}

TEST_F(CurrentDirectoryTest, AtADriveRootTheFolderEndsInTwoBackslashes) {
  std::filesystem::current_path("C:\\");
  EXPECT_EQ(CurrentFolder(), "c:\\\\");
  EXPECT_EQ(AbsolutePath("a.jpg"), "c:\\\\a.jpg");
}

}  // namespace
