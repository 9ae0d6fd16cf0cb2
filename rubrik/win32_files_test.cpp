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

}  // namespace
