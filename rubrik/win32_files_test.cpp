// The page writer on the Windows API: file attributes that only Windows has.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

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

}  // namespace
