// Path splitting under the Windows rules: "\", "/" and ":" end folder names;
// a drive letter, ":" and a separator, or two separators in front, make a path
// absolute; a single separator in front stands on the current drive.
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

// Folds A to Z only, on its own copy; other bytes stay as they are.
std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// The cut falls just after the last separator, which stays in the result: in "c:a.jpg" the colon
// at index 1 leaves "c:".
TEST(PathsWin32Test, FolderPartRunsUpToTheLastBackslashOrColon) {
  const PathCase cases[] = {
      {"", ""},
      {"a.jpg", ""},
      {"c:\\foto\\a.jpg", "c:\\foto\\"},
      {"c:a.jpg", "c:"},
      {"c:\\\\a.jpg", "c:\\\\"},
      {"\\\\srv\\share\\a.jpg", "\\\\srv\\share\\"},
      {"c:\\x\\sub/a.jpg", "c:\\x\\sub/"},  // shown as given
      {"c:/foto/a.jpg", "c:/foto/"},
      {"\\\\?\\c:\\foto\\a.jpg", "\\\\?\\c:\\foto\\"},
      {"c:\\a.b\\c", "c:\\a.b\\"},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(FolderPart(c.path), c.expected) << "path: " << c.path;
}

// A separator after the last dot means the dot belongs to a folder or drive part: in "a.b:c" the
// colon at 3 follows the dot at 1, so the result is empty.
TEST(PathsWin32Test, ExtensionOnlyAfterTheLastBackslashOrColon) {
  const PathCase cases[] = {
      {"c:\\f\\a.jpg", ".jpg"},   {"c:\\f.d\\a", ""},
      {"c:\\f\\a.jpg\\", ""},     {"a.b:c", ""},
      {"c:\\f\\a.b/c", ""},       {"c:/f.d/a.png", ".png"},
      {"c:\\f\\*.jpeg", ".jpeg"},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(ExtensionPart(c.path), c.expected) << "path: " << c.path;
}

// The current directory belongs to the whole process, so it is put back after each test, even one
// that failed, or later tests would start in the wrong folder.
class CurrentDirectoryTest : public testing::Test {
 protected:
  void SetUp() override { saved_ = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(saved_); }
  std::filesystem::path saved_;
};

// The \\?\C: row follows the network rule: "?" is read as the server and "C:" as the share,
// because a colon does not end either name. A server without a share comes back whole.
TEST(PathsWin32Test, DrivePartIsTheLetterOrTheShare) {
  const PathCase cases[] = {
      {"C:\\users\\x", "C:"},
      {"c:", "c:"},
      {"\\\\server\\share\\dir", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"//server/share/dir", "//server/share"},
      {"\\\\server", "\\\\server"},
      {"\\\\?\\C:\\dir", "\\\\?\\C:"},
      {"dir\\x", ""},
      {"\\dir", ""},
      {"", ""},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(DrivePart(c.path), c.expected) << "path: " << c.path;
}

TEST_F(CurrentDirectoryTest, RelativePathsGetTheFoldedCurrentDirectory) {
  // The capitals in the name make the folding of the current directory visible.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "Paths-Win32-Test";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  // Read back from the system, so the expectation has the spelling it reports for the folder.
  const std::string folder =
      AsciiLower(std::filesystem::current_path().string()) + "\\";
  EXPECT_EQ(CurrentFolder(), folder);
  // Only the part put in front is folded, so "\Foto" keeps its capital. "c:a.jpg" has no separator
  // after the colon and therefore counts as relative.
  const PathCase cases[] = {
      {"x:\\foto\\a.jpg", "x:\\foto\\a.jpg"},
      {"x:\\", "x:\\"},
      {"a.jpg", folder + "a.jpg"},
      {"c:a.jpg", folder + "c:a.jpg"},
      {"x:/foto/a.jpg", "x:/foto/a.jpg"},
      {"\\\\srv\\share\\a.jpg", "\\\\srv\\share\\a.jpg"},
      {"//srv/share/a.jpg", "//srv/share/a.jpg"},
      {"\\\\?\\x:\\a.jpg", "\\\\?\\x:\\a.jpg"},
      {"\\\\.\\x:\\a.jpg", "\\\\.\\x:\\a.jpg"},
      {"\\Foto\\a.jpg", folder.substr(0, 2) + "\\Foto\\a.jpg"},
      {"/x/a.jpg", folder.substr(0, 2) + "/x/a.jpg"},
      {"", folder},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(AbsolutePath(c.path), c.expected) << "path: " << c.path;
  // Windows does not remove a folder that is a process's current directory, so the test leaves it
  // first.
  std::filesystem::current_path(saved_);
  std::filesystem::remove(dir);
}

// The system reports a drive root with its backslash, and CurrentFolder appends another without
// looking.
TEST_F(CurrentDirectoryTest, AtADriveRootTheFolderEndsInTwoBackslashes) {
  std::filesystem::current_path("C:\\");
  EXPECT_EQ(CurrentFolder(), "c:\\\\");
  EXPECT_EQ(AbsolutePath("a.jpg"), "c:\\\\a.jpg");
}

}  // namespace
