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

// Windows refuses to open a read-only file for writing, and the marks are
// then reset before the one retry; Wine lets root open it at once, and then
// the marks stay as they were. Either way the line gets in.
TEST_F(Win32FilesTest, AReadOnlyHiddenPageTakesTheLine) {
  const std::string page = Write("dane.htm", "<HTML>\r\n");
  const DWORD marks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  ASSERT_TRUE(SetFileAttributesA(page.c_str(), marks));
  EXPECT_TRUE(AppendLine(page, "<HEAD>"));
  const DWORD after = GetFileAttributesA(page.c_str());
  EXPECT_TRUE(after == FILE_ATTRIBUTE_ARCHIVE ||
              (after & marks) == marks) << after;
  EXPECT_EQ(Read(page), "<HTML>\r\n<HEAD>\r\n");
  (void)SetFileAttributesA(page.c_str(), FILE_ATTRIBUTE_ARCHIVE);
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
  // As above: reset when the open was refused, kept when it was not.
  const DWORD after = GetFileAttributesW(wide.c_str());
  EXPECT_TRUE(after == FILE_ATTRIBUTE_ARCHIVE ||
              (after & FILE_ATTRIBUTE_READONLY) != 0) << after;
  (void)SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  std::ifstream in(wide, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "<HTML>\r\n<HEAD>\r\n");
}

}  // namespace
