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
// the marks must stay as they were. Which of the two this system does is
// asked first, of a file of its own, so that each case checks one outcome.
bool OpensReadOnlyForAppending(const std::filesystem::path& probe,
                               DWORD marks) {
  { std::ofstream(probe, std::ios::binary) << "x"; }
  if (SetFileAttributesW(probe.c_str(), marks) == 0) return false;
  HANDLE handle = CreateFileW(probe.c_str(), FILE_APPEND_DATA, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool opened = handle != INVALID_HANDLE_VALUE;
  if (opened) CloseHandle(handle);
  (void)SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  return opened;
}

// The marks after a line went into a page that had `marks`.
void ExpectMarksAfterLine(DWORD after, DWORD marks, bool open_was_refused) {
  if (open_was_refused)
    EXPECT_EQ(after, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  else
    EXPECT_EQ(after & marks, marks)
        << "reset although the open was not refused";
}

TEST_F(Win32FilesTest, AReadOnlyHiddenPageTakesTheLine) {
  const DWORD marks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  const bool refused = !OpensReadOnlyForAppending(dir_ / "probe", marks);
  TablePage table_page{Path("dane.htm")};
  ASSERT_TRUE(ClearPage(table_page));
  ASSERT_TRUE(AppendLine(table_page, "<HTML>"));
  const std::string& page = table_page.path;
  ASSERT_TRUE(SetFileAttributesA(page.c_str(), marks));
  EXPECT_TRUE(AppendLine(table_page, "<HEAD>"));
  ExpectMarksAfterLine(GetFileAttributesA(page.c_str()), marks, refused);
  EXPECT_EQ(Read(page), "<HTML>\r\n<HEAD>\r\n");
  (void)SetFileAttributesA(page.c_str(), FILE_ATTRIBUTE_ARCHIVE);
}

// A name the ANSI code page cannot hold, given in UTF-8 as the programs
// hold their texts.
TEST_F(Win32FilesTest, APageNamedBeyondTheCodePageIsMadeAndReset) {
  const bool refused =
      !OpensReadOnlyForAppending(dir_ / "probe", FILE_ATTRIBUTE_READONLY);
  const std::filesystem::path wide =
      dir_ /
      std::filesystem::path(u8"\u0434\u0430\u043d\u043d\u044b\u0435.htm");
  const std::u8string utf8 = wide.u8string();
  TablePage page{std::string(utf8.begin(), utf8.end())};
  ASSERT_TRUE(ClearPage(page));
  EXPECT_TRUE(AppendLine(page, "<HTML>"));
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(AppendLine(page, "<HEAD>"));
  ExpectMarksAfterLine(GetFileAttributesW(wide.c_str()),
                       FILE_ATTRIBUTE_READONLY, refused);
  (void)SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  std::ifstream in(wide, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "<HTML>\r\n<HEAD>\r\n");
}

// Each line's open looks for the file that ClearPage made, from the first
// line on: whatever took the page's place since (another file, under Wine
// also a host's link) takes no line, a page deleted is not made again, and
// the run loses its page.
TEST_F(Win32FilesTest, APageReplacedOrDeletedTakesNoLine) {
  for (const bool deleted : {false, true}) {
    TablePage page{Path("dane.htm")};
    ASSERT_TRUE(ClearPage(page));
    if (deleted) {
      EXPECT_TRUE(AppendLine(page, "<HTML>"));
      std::filesystem::remove(page.path);
    } else {
      std::filesystem::rename(Write("theirs.htm", "their own\r\n"), page.path);
    }
    EXPECT_FALSE(AppendLine(page, "<HEAD>")) << deleted;
    EXPECT_FALSE(AppendCellLine(page, DataCellLine("x"))) << deleted;
    if (deleted) {
      EXPECT_FALSE(std::filesystem::exists(page.path));
    } else {
      EXPECT_EQ(Read(page.path), "their own\r\n");
    }
  }
}

// A reader holds the old page open, sharing deletion: a delete would only
// mark it, the name would stay taken, and once the reader let go the page
// would be gone with nothing in its place. It is emptied and takes the new
// lines instead (or its name is freed at once where the system can).
TEST_F(Win32FilesTest, AnOldPageHeldOpenByAReaderIsNeverLost) {
  TablePage page{Write("dane.htm", "old page\r\n")};
  const std::filesystem::path path = dir_ / "dane.htm";
  HANDLE reader =
      CreateFileW(path.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const bool cleared = ClearPage(page);
  const bool written = AppendLine(page, "<HTML>");
  CloseHandle(reader);
  ASSERT_TRUE(std::filesystem::exists(path));
  if (cleared) {
    EXPECT_TRUE(written);
    EXPECT_EQ(Read(page.path), "<HTML>\r\n");
  } else {
    EXPECT_FALSE(written);
    EXPECT_EQ(Read(page.path), "old page\r\n");
  }
}

}  // namespace
