// Path splitting under the POSIX rules: "/" is the only separator, "\" and
// ":" are ordinary bytes, and a path is absolute when it starts with "/".
#include "paths.h"

#include <gtest/gtest.h>

#include <string>

#include "platform.h"

namespace {

struct PathCase {
  std::string path;
  std::string expected;
};

TEST(PathsPosixTest, FolderPartRunsUpToTheLastSlash) {
  const PathCase cases[] = {
      {"", ""},
      {"a.jpg", ""},
      {"/", "/"},
      {"//", "//"},
      {"/a.jpg", "/"},
      {"/home/u/foto/a.jpg", "/home/u/foto/"},
      {"/home/u/foto/", "/home/u/foto/"},
      {"/home/u/foto", "/home/u/"},
      {"//a.jpg", "//"},
      {"sub/a.jpg", "sub/"},
      {"/x/c:\\foto\\a.jpg", "/x/"},  // backslash and colon are plain bytes
      {"c:\\foto\\a.jpg", ""},
      {"/a.b/c.d/e", "/a.b/c.d/"},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(FolderPart(c.path), c.expected) << "path: " << c.path;
}

TEST(PathsPosixTest, ExtensionOnlyAfterTheLastSlash) {
  const PathCase cases[] = {
      {"", ""},
      {"a", ""},
      {"a.jpg", ".jpg"},
      {"/f/a.JPG", ".JPG"},
      {"/f/a.tar.gz", ".gz"},
      {"/f/a.", "."},
      {"/f/.hidden", ".hidden"},
      {"/f/*.jpg", ".jpg"},
      {"/f.d/a", ""},  // a dot in a folder name does not count
      {"/f.d/", ""},
      {"/f/a.b\\c", ".b\\c"},  // backslash is no separator here
      {"/f/a.b:c", ".b:c"},    // nor is the colon
      {"/f/a.j pg", ".j pg"},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(ExtensionPart(c.path), c.expected) << "path: " << c.path;
}

TEST(PathsPosixTest, RelativePathsGetTheCurrentDirectoryAndASlash) {
  const platform::Result<std::string> current = platform::CurrentDirectory();
  ASSERT_FALSE(current.error);
  const std::string& cwd = current.value;
  const std::string folder = cwd == "/" ? "//" : cwd + "/";
  EXPECT_EQ(CurrentFolder(), folder);
  const PathCase cases[] = {
      {"/abs/a.jpg", "/abs/a.jpg"},
      {"//net/a.jpg", "//net/a.jpg"},
      {"a.jpg", folder + "a.jpg"},
      {"sub/a.jpg", folder + "sub/a.jpg"},
      {"c:\\foto\\a.jpg", folder + "c:\\foto\\a.jpg"},
      {"", folder},
      {"A.JPG", folder + "A.JPG"},  // not folded
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(AbsolutePath(c.path), c.expected) << "path: " << c.path;
}

}  // namespace
