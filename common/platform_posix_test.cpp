// The POSIX platform layer where it meets the file system and errno.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files.h"
#include "platform.h"
#include "test_folder.h"

namespace {

TEST(InOutErrorCodeTest, ErrnoAsTheWindowsNumberOfTheTable) {
  const struct {
    int native;
    int code;
  } cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EISDIR, 5},
      {ENOSPC, 101}, {EFBIG, 101}, {EBADF, 6}, {EBUSY, 32},
      {EIO, 1117},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::InOutErrorCode({c.native, std::system_category()}), c.code) << "errno " << c.native;
}

class TempFolder : public TestFolder {
 protected:
  void SetUp() override {
    TestFolder::SetUp();
    folder_ = dir_.string() + "/";
  }
  void Touch(const std::string& name) {
    std::FILE* f = std::fopen((folder_ + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fclose(f), 0);
  }
  std::string folder_;
};

TEST_F(TempFolder, FindFilesSkipsFoldersAndSortsLikeNtfs) {
  for (const char* name : {"b.jpg", "A.JPG", ".h.jpg", "_u.jpg", "c.png",
                           "d.jpg.txt", "Z.Jpg"})
    Touch(name);
  ASSERT_EQ(mkdir((folder_ + "sub.jpg").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((folder_ + "real").c_str(), 0755), 0);
  ASSERT_EQ(symlink((folder_ + "real").c_str(), (folder_ + "link.jpg").c_str()), 0);
  ASSERT_EQ(symlink((folder_ + "b.jpg").c_str(), (folder_ + "file-link.jpg").c_str()), 0);
  const std::vector<std::string> expected = {".h.jpg", "A.JPG", "b.jpg",
                                             "file-link.jpg", "Z.Jpg", "_u.jpg"};
  EXPECT_EQ(platform::FindFiles(folder_, ".jpg"), expected);
  EXPECT_EQ(platform::FindFiles(folder_, ".JPG"), expected);
  EXPECT_TRUE(platform::FindFiles(folder_ + "missing/", ".jpg").empty());
}

TEST_F(TempFolder, ClearTargetRemovesReadOnlyFilesAndNothingElse) {
  Touch("page.htm");
  ASSERT_EQ(chmod((folder_ + "page.htm").c_str(), 0444), 0);
  ClearTarget(folder_ + "page.htm");
  EXPECT_FALSE(platform::FileExists(folder_ + "page.htm"));

  ClearTarget(folder_ + "missing.htm");  // nothing there: nothing happens

  ASSERT_EQ(mkdir((folder_ + "folder.htm").c_str(), 0755), 0);
  ClearTarget(folder_ + "folder.htm");
  struct stat info;
  ASSERT_EQ(stat((folder_ + "folder.htm").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// A page line goes to an existing file only: a folder or nothing at the path
// means create, and a read-only page must become writable first.
TEST_F(TempFolder, ResetAttributesIfFileExistsTellsFilesAndUnlocksThem) {
  Touch("page.htm");
  ASSERT_EQ(chmod((folder_ + "page.htm").c_str(), 0444), 0);
  EXPECT_TRUE(platform::ResetAttributesIfFileExists(folder_ + "page.htm"));
  struct stat info;
  ASSERT_EQ(stat((folder_ + "page.htm").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IWUSR);

  ASSERT_EQ(symlink((folder_ + "page.htm").c_str(), (folder_ + "link.htm").c_str()), 0);
  EXPECT_TRUE(platform::ResetAttributesIfFileExists(folder_ + "link.htm"));

  ASSERT_EQ(mkdir((folder_ + "folder.htm").c_str(), 0755), 0);
  EXPECT_FALSE(platform::ResetAttributesIfFileExists(folder_ + "folder.htm"));
  EXPECT_FALSE(platform::ResetAttributesIfFileExists(folder_ + "missing.htm"));
}

// A link at a page's path is refused, never followed: the file it points to
// stays as it was, and a dangling one creates nothing.
TEST_F(TempFolder, CreateEmptyFileRefusesALinkAtThePath) {
  ASSERT_EQ(mkdir((folder_ + "elsewhere").c_str(), 0755), 0);
  const std::string theirs = Write("elsewhere/theirs.txt", "kept");
  const std::string missing = folder_ + "elsewhere/missing.txt";
  ASSERT_EQ(symlink(theirs.c_str(), (folder_ + "ani0000.htm").c_str()), 0);
  ASSERT_EQ(symlink(missing.c_str(), (folder_ + "ani0001.htm").c_str()), 0);
  for (const char* page : {"ani0000.htm", "ani0001.htm"}) {
    platform::Result<platform::File> created =
        platform::CreateEmptyFile(folder_ + page);
    EXPECT_FALSE(created.value.IsOpen()) << page;
    EXPECT_EQ(created.error.value(), ELOOP) << page;
  }
  EXPECT_EQ(Read(theirs), "kept");
  EXPECT_FALSE(platform::FileExists(missing));
}

TEST(FoldFileNameTest, FoundNamesStayAsFound) {
  for (const std::string name :
       {"  lead.png", "trail.png \t", "\r\nA.JPG", "\xA3\xF3" "d\xBC.jpg", ""})
    EXPECT_EQ(platform::FoldFileName(name), name);
}

// The month names of a Polish locale, spelled in utf-8 there, reach the
// windows-1250 page in its bytes. The locale is made for the test where the
// system has the tools; elsewhere the case is skipped.
TEST_F(TempFolder, MonthNamesOfTheLocaleComeInWindows1250) {
  const std::string make = "localedef -i pl_PL -f UTF-8 '" + folder_ +
                           "pl_PL.UTF-8' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef or pl_PL missing";
  const char* old_path = std::getenv("LOCPATH");
  const std::string saved = old_path ? old_path : "";
  setenv("LOCPATH", folder_.c_str(), 1);
  const bool polish = std::setlocale(LC_TIME, "pl_PL.UTF-8") != nullptr;
  const std::string september = platform::LongMonthName(9);
  const std::string october = platform::LongMonthName(10);
  const std::string december = platform::LongMonthName(12);
  (void)std::setlocale(LC_TIME, "C");
  if (old_path) setenv("LOCPATH", saved.c_str(), 1); else unsetenv("LOCPATH");
  if (!polish) GTEST_SKIP() << "the Polish locale did not load";
  // The locale gives the genitive forms of a date ("22 grudnia 2026").
  EXPECT_EQ(september, "wrze\x9Cnia");
  EXPECT_EQ(october, "pa\x9F" "dziernika");
  EXPECT_EQ(december, "grudnia");
}

TEST(LongMonthNameTest, TheCLocaleGivesEnglishNames) {
  ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
  EXPECT_EQ(platform::LongMonthName(1), "January");
  EXPECT_EQ(platform::LongMonthName(12), "December");
}

}  // namespace
