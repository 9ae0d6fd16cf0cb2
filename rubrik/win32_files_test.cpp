// The page writer on the Windows API: file attributes that only Windows has.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "table_page.h"
#include "test_folder.h"

namespace {

using Win32FilesTest = TestFolder;

// Under Wine root may write a read-only file anyway, so what is checked is
// that the marks are gone, not only that the line got in.
TEST_F(Win32FilesTest, AReadOnlyHiddenPageIsResetToArchiveAndTakesTheLine) {
  const std::string page = Write("dane.htm", "<HTML>\r\n");
  ASSERT_TRUE(SetFileAttributesA(
      page.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(AppendLine(page, "<HEAD>"));
  EXPECT_EQ(GetFileAttributesA(page.c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(Read(page), "<HTML>\r\n<HEAD>\r\n");
}

// A name the ANSI code page cannot hold, given in UTF-8 as the programs
// hold their texts.
TEST_F(Win32FilesTest, APageNamedBeyondTheCodePageIsMadeAndReset) {
  const std::filesystem::path wide = dir_ / std::filesystem::path(u8"\u0434\u0430\u043d\u043d\u044b\u0435.htm");
  const std::u8string utf8 = wide.u8string();
  const std::string page(utf8.begin(), utf8.end());
  EXPECT_TRUE(AppendLine(page, "<HTML>"));
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(AppendLine(page, "<HEAD>"));
  EXPECT_EQ(GetFileAttributesW(wide.c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  std::ifstream in(wide, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "<HTML>\r\n<HEAD>\r\n");
}

}  // namespace
