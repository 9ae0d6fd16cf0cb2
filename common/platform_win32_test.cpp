// The Windows platform layer on the Windows API. The code-page cases hold
// for a Polish system: ANSI code page 1250, OEM code page 852.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <system_error>
#include <string>
#include <vector>

#include "failure.h"
#include "files.h"
#include "platform.h"
#include "test_folder.h"
#include "text.h"

namespace platform {
// Not part of the shared interface; the failure report goes through it.
std::string ToConsoleCodePage(std::string_view text);
}  // namespace platform

namespace {

std::error_code Win32Error(int code) { return {code, std::system_category()}; }

bool PolishSystem() {
  const char* locale = std::getenv("LC_ALL");
  return locale && std::string(locale).rfind("pl_PL", 0) == 0;
}

TEST(Win32CodePageTest, LowerCaseIsTheMappingOfCodePage1250) {
  if (!PolishSystem()) GTEST_SKIP() << "needs code page 1250";
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string folded = platform::LowerCase(all);
  ASSERT_EQ(folded.size(), 256u);
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(static_cast<unsigned char>(folded[c]),
              static_cast<unsigned char>(FoldWindows1250(all.substr(c, 1))[0]))
        << "byte " << c;
}

TEST(Win32CodePageTest, ConversionsOfTheNamesAndTheReport) {
  if (!PolishSystem()) GTEST_SKIP() << "needs code pages 1250 and 852";
  // a-ogonek, c-acute, e-ogonek, l-stroke: 1250 to 852.
  EXPECT_EQ(platform::ToConsoleCodePage("at \xB9\xE6\xEA\xB3."),
            "at \xA5\x86\xA9\x88.");
  EXPECT_EQ(platform::FileNameForUtf8Page("\xBF\xF3\xB3w #1.jpg"),
            "\xC5\xBC\xC3\xB3\xC5\x82w #1.jpg");
  EXPECT_EQ(platform::FileNameForUtf8Page(""), "");
  EXPECT_EQ(platform::LongMonthName(12), "grudzie\xF1");
  EXPECT_EQ(platform::LongMonthName(2), "luty");
}

TEST(Win32PathTest, OnlyCharactersTwoAndThreeMakeAPathAbsolute) {
  EXPECT_TRUE(platform::IsAbsolutePath("c:\\"));
  EXPECT_TRUE(platform::IsAbsolutePath("?:\\x"));
  EXPECT_FALSE(platform::IsAbsolutePath("c:"));
  EXPECT_FALSE(platform::IsAbsolutePath("c:x"));
  EXPECT_FALSE(platform::IsAbsolutePath("\\\\srv\\x"));
  EXPECT_FALSE(platform::IsAbsolutePath("/x"));
  EXPECT_EQ(platform::NormalizePath(" \tC:\\Foto\\A.JPG\r\n"), "c:\\foto\\a.jpg");
}

TEST(Win32ProcessTest, ModuleNameKeepsItsExtension) {
  EXPECT_EQ(platform::ModuleName(), "common_tests.exe");
}

TEST(Win32ErrorTest, WindowsNumbersAreTheTableCodes) {
  for (int code : {2, 3, 4, 5, 32, 112})
    EXPECT_EQ(platform::InOutErrorCode(Win32Error(code)), code);
  const std::string text = platform::SystemErrorText(Win32Error(2));
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
}

class Win32Folder : public TestFolder {
 protected:
  void SetUp() override {
    TestFolder::SetUp();
    folder_ = dir_.string() + "\\";
  }
  void Touch(const std::string& name) {
    std::ofstream(folder_ + name, std::ios::binary) << "x";
  }
  std::string folder_;
};

TEST_F(Win32Folder, FindFilesMatchesWithoutCaseAndSkipsFolders) {
  Touch("b.JPG");
  Touch("A.jpg");
  Touch("c.png");
  std::filesystem::create_directory(dir_ / "d.jpg");
  EXPECT_EQ(platform::FindFiles(folder_, ".jpg"),
            (std::vector<std::string>{"A.jpg", "b.JPG"}));
  EXPECT_TRUE(platform::FindFiles(folder_ + "missing\\", ".jpg").empty());
}

TEST_F(Win32Folder, FilesAndFoldersAreToldApart) {
  Touch("Dane.txt");
  std::filesystem::create_directory(dir_ / "sub.txt");
  EXPECT_TRUE(platform::FileExists(folder_ + "DANE.TXT"));
  EXPECT_FALSE(platform::FileExists(folder_ + "sub.txt"));
  EXPECT_FALSE(platform::FileExists(folder_ + "none.txt"));
  EXPECT_TRUE(platform::SameFile(folder_ + "dane.txt", folder_ + "DANE.TXT"));
  EXPECT_FALSE(platform::SameFile(folder_ + "dane.txt", folder_ + "sub.txt"));
}

TEST_F(Win32Folder, ClearTargetRemovesReadOnlyFilesButNoFolder) {
  Touch("old.htm");
  std::filesystem::permissions(dir_ / "old.htm",
                               std::filesystem::perms::owner_read);
  std::filesystem::create_directory(dir_ / "dir.htm");
  ClearTarget(folder_ + "old.htm");
  ClearTarget(folder_ + "dir.htm");
  ClearTarget(folder_ + "none.htm");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "old.htm"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "dir.htm"));
}

TEST_F(Win32Folder, ANewPageIsSharedWithNoOtherOpener) {
  platform::Result<platform::File> page =
      platform::CreateEmptyFile(folder_ + "ani0000.htm");
  ASSERT_FALSE(page.error);
  const std::error_code refused =
      platform::OpenForReading(folder_ + "ani0000.htm").error;
  EXPECT_EQ(InOutErrorMessage(platform::InOutErrorCode(refused)), "I/O error 32");
  ClearTarget(folder_ + "ani0000.htm");  // fails silently while it is open
  EXPECT_FALSE(page.value.Close());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "ani0000.htm"));
}

TEST_F(Win32Folder, AppendKeepsWhatTheFileHolds) {
  EXPECT_EQ(platform::OpenForAppend(folder_ + "none.htm").error.value(), 2);
  Touch("page.htm");
  platform::Result<platform::File> file =
      platform::OpenForAppend(folder_ + "page.htm");
  ASSERT_FALSE(file.error);
  const platform::Result<std::int64_t> written =
      platform::WriteBytes(file.value, "ab\r\n");
  EXPECT_FALSE(written.error);
  EXPECT_EQ(written.value, 4);
  EXPECT_FALSE(file.value.Close());
  file = platform::OpenForReading(folder_ + "page.htm");
  ASSERT_FALSE(file.error);
  char buffer[16];
  EXPECT_EQ(platform::ReadBytes(file.value, buffer, sizeof buffer).value, 5);
  EXPECT_EQ(std::string(buffer, 5), "xab\r\n");
  EXPECT_EQ(platform::ReadBytes(file.value, buffer, sizeof buffer).value, 0);
}

}  // namespace
