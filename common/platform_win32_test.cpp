// The Windows platform layer on the Windows API. The code-page cases hold
// for a Polish system: ANSI code page 1250, OEM code page 852.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "failure.h"
#include "files.h"
#include "platform.h"
#include "platform_win32.h"
#include "test_folder.h"
#include "text.h"

namespace {

// Checks the platform functions against literal inputs and against real files. The conversions,
// path rules and error predicates are compared with exact bytes or flags and share no state, while
// the disk cases run in a fixture that gives each test a new folder and puts its path before the
// names. An error travels as a native code in the system category, which InOutErrorCode and
// InOutErrorMessage turn into the text of a report. Cases whose expected bytes depend on the
// system's code pages or locale skip themselves unless LC_ALL names a Polish one.
std::error_code Win32Error(int code) { return {code, std::system_category()}; }

// A search that may match at position 0 only is a prefix test: "pl_PL.UTF-8" passes, "en_US" and
// an unset variable do not. It reads the environment and does not ask Windows for its code pages.
bool PolishSystem() {
  const char* locale = std::getenv("LC_ALL");
  return locale != nullptr && std::string(locale).rfind("pl_PL", 0) == 0;
}

// char8_t is a type of its own, so a u8 literal does not convert to std::string. The bytes are
// copied one by one and stay as they are.
std::string Utf8(const std::u8string& text) {
  return std::string(text.begin(), text.end());
}

TEST(Win32TextTest, UnicodeAndBackKeepsEveryNameWindowsCanHold) {
  // Windows names are sequences of 16-bit units and need not be valid UTF-16. A lone or reversed
  // surrogate must therefore survive Narrow and Widen, or a file found under such a name could not
  // be opened again.
  const std::wstring names[] = {
      L"\u017c\u00f3\u0142w.jpg",
      L"\u043a\u043e\u0442.jpg",
      L"\u732b\U0001F408.png",
      L"lone \xD83D high",
      L"lone \xDE00 low",
      L"\xDE00\xD83D reversed",
      L"\xD83D",
  };
  for (const std::wstring& name : names)
    EXPECT_EQ(platform::Widen(platform::Narrow(name)), name);
  // The round trip alone would pass with any reversible encoding; this line pins the bytes to
  // UTF-8, the pair D83D DC08 becoming one four-byte character. The literals further down are
  // split because a hex escape takes in the hex digits after it: "\xFFb" would be one escape.
  EXPECT_EQ(platform::Narrow(L"\u0142\U0001F408"), Utf8(u8"\u0142\U0001F408"));
  // A byte that starts no character, an overlong form, a cut-off one.
  EXPECT_EQ(platform::Widen("a\xFF"
                            "b\xC0\xAF"
                            "c\xE2\x82"),
            L"a\xFFFD"
            L"b\xFFFD\xFFFD"
            L"c\xFFFD\xFFFD");
}

// Two routes must agree: pure ASCII goes through FoldWindows1250, other text through the system's
// mapping. LowerCase folds each well-formed stretch and copies the bytes between them unchanged,
// so a stray byte does not stop the letters after it from folding.
TEST(Win32TextTest, LowerCaseIsUnicodesAndThatOfCodePage1250) {
  // Every byte of code page 1250 folds as the code page folds it.
  for (int c = 1; c < 256; ++c) {
    const std::string byte(1, static_cast<char>(c));
    // For byte A3 the path is U+0141, held as C5 81, folded to C5 82 and turned back into B3,
    // which is what FoldWindows1250 gives for A3.
    const std::string utf8 = platform::FromCodePage(byte, 1250);
    EXPECT_EQ(platform::ToCodePage(platform::LowerCase(utf8), 1250),
              FoldWindows1250(byte))
        << "byte " << c;
  }
  // Most of these letters lie outside code page 1250, so only the system's mapping can fold them.
  // The pair of U+1F408 must come through a mapping that works one UTF-16 unit at a time.
  const std::pair<std::u8string, std::u8string> cases[] = {
      {u8"\u0141\u00d3D\u0179.JPG", u8"\u0142\u00f3d\u017a.jpg"},
      {u8"\u041a\u041e\u0422.JPG", u8"\u043a\u043e\u0442.jpg"},
      {u8"\u0391\u0398\u0397\u039d\u0391", u8"\u03b1\u03b8\u03b7\u03bd\u03b1"},
      {u8"ESPA\u00d1A", u8"espa\u00f1a"},
      {u8"\u732b\U0001F408 A", u8"\u732b\U0001F408 a"},
      {u8"\u023a", u8"\u2c65"},  // two bytes fold to three
  };
  for (const auto& [text, folded] : cases)
    EXPECT_EQ(platform::LowerCase(Utf8(text)), Utf8(folded));
  // Bytes that are no UTF-8 stay; the letters around them fold.
  EXPECT_EQ(platform::LowerCase("\xA3"
                                "A\xFF\xC5\x81"),
            "\xA3"
            "a\xFF\xC5\x82");
}

TEST(Win32CodePageTest, RedirectedStreamsGetTheCodePages) {
  // ToOemCodePage and ToAnsiCodePage use whatever code pages the system has set, so the bytes
  // below are right only for 852 and 1250.
  if (!PolishSystem()) GTEST_SKIP() << "needs code pages 1250 and 852";
  const std::string polish = Utf8(u8"at \u0105\u0107\u0119\u0142.");
  // The same letter has different bytes in the two code pages: U+0142 is 88 in 852 and B3 in 1250.
  // Mixing up the two functions would show here.
  EXPECT_EQ(platform::ToOemCodePage(polish), "at \xA5\x86\xA9\x88.");
  EXPECT_EQ(platform::ToAnsiCodePage(polish), "at \xB9\xE6\xEA\xB3.");
  // A character the code page lacks: its best fit, or "?".
  EXPECT_EQ(platform::ToAnsiCodePage(Utf8(u8"\u043a\u043e\u0442")), "???");
  // A character beyond U+FFFF is one character, whatever UTF-16 makes of it.
  EXPECT_EQ(platform::ToAnsiCodePage(Utf8(u8"\U0001F408.jpg \U0001F4F7")),
            "?.jpg ?");
  EXPECT_EQ(platform::ToOemCodePage(Utf8(u8"\U0001F408")), "?");
  // The Windows conversion call gives no size for a text of length zero, and the result must still
  // be empty.
  EXPECT_EQ(platform::ToAnsiCodePage(""), "");
  EXPECT_EQ(platform::FromCodePage("\xBF\xF3\xB3w", 1250),
            Utf8(u8"\u017c\u00f3\u0142w"));
}

// A day's date takes the genitive ("25 grudnia", not "grudzie\xF1"), in the
// charset the page declares.
TEST(Win32LocaleTest, MonthNamesAreTheGenitiveInThePagesCharset) {
  if (!PolishSystem()) GTEST_SKIP() << "needs a Polish locale";
  using platform::Charset;
  // This name is plain ASCII and shows only the grammatical case. September shows the charset: its
  // U+015B is the one byte 9C in code page 1250 and the two bytes C5 9B in UTF-8.
  EXPECT_EQ(platform::LongMonthName(12, Charset::kWindows1250), "grudnia");
  EXPECT_EQ(platform::LongMonthName(2, Charset::kWindows1250), "lutego");
  EXPECT_EQ(platform::LongMonthName(9, Charset::kWindows1250), "wrze\x9Cnia");
  EXPECT_EQ(platform::LongMonthName(9, Charset::kUtf8), "wrze\xC5\x9Bnia");
  // The literal is split after BA because the "d" that follows is a hex digit and would join the
  // escape.
  EXPECT_EQ(platform::LongMonthName(10, Charset::kUtf8),
            "pa\xC5\xBA"
            "dziernika");
  // Months run from 1 to 12; a number outside gives an empty text.
  EXPECT_EQ(platform::LongMonthName(0, Charset::kUtf8), "");
}

TEST(Win32PathTest, DriveLettersAndTwoSeparatorsMakeAPathAbsolute) {
  // The character before the colon need not be a letter, as "?:\x" shows, and the two leading
  // separators may be of different kinds, as in "\/x".
  for (const char* path : {"c:\\", "?:\\x", "c:/x", "\\\\srv\\x", "//srv/x",
                           "\\\\?\\c:\\x", "\\\\.\\c:\\x", "\\/x"})
    EXPECT_TRUE(platform::IsAbsolutePath(path)) << path;
  // "c:" and "c:x" depend on the current folder of that drive, "\x" and "/x" on the current drive,
  // so none of them is absolute. Two separators count only at the start.
  for (const char* path : {"c:", "c:x", "\\x", "/x", "x\\\\y", ""})
    EXPECT_FALSE(platform::IsAbsolutePath(path)) << path;
  // The colon counts as a separator because in "c:x" the name begins right after it.
  for (char c : {'\\', '/', ':'}) EXPECT_TRUE(platform::IsPathSeparator(c));
  EXPECT_EQ(platform::NormalizePath(" \tC:\\Foto\\A.JPG\r\n"),
            "c:\\foto\\a.jpg");
}

TEST(Win32ProcessTest, ModuleNameKeepsItsExtension) {
  // The expected text is the file name of the test program itself, so renaming that program means
  // changing this line.
  EXPECT_EQ(platform::ModuleName(), "common_tests.exe");
}

TEST(Win32ErrorTest, AFullDiskIsReportedAsOne) {
  // A full disk (a write that took nothing too) is "Disk full" in the report.
  EXPECT_EQ(
      InOutErrorMessage(platform::InOutErrorCode(Win32Error(ERROR_DISK_FULL))),
      "Disk full");
}

TEST(Win32ErrorTest, SystemTextsHaveNoLineBreakAtTheEnd) {
  // Code 2 is ERROR_FILE_NOT_FOUND. Windows ends its message texts with CR LF, hence the check for
  // both characters.
  const std::string text = platform::SystemErrorText(Win32Error(2));
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
}

TEST(Win32ErrorTest, RefusedNothingThereInUseAndDiskFull) {
  // Each error belongs to one class at most. A missing file and a missing folder are both "nothing
  // there", though their report messages differ. An invalid handle stands for errors outside the
  // four classes, and success must fall into none.
  const struct {
    int native;
    bool refused, nothing_there, in_use, disk_full;
  } cases[] = {
      {ERROR_ACCESS_DENIED, true, false, false, false},
      {ERROR_FILE_NOT_FOUND, false, true, false, false},
      {ERROR_PATH_NOT_FOUND, false, true, false, false},
      {ERROR_SHARING_VIOLATION, false, false, true, false},
      {ERROR_DISK_FULL, false, false, false, true},
      {ERROR_INVALID_HANDLE, false, false, false, false},
      {ERROR_SUCCESS, false, false, false, false},
  };
  for (const auto& c : cases) {
    const std::error_code error = Win32Error(c.native);
    EXPECT_EQ(platform::IsAccessRefused(error), c.refused) << c.native;
    EXPECT_EQ(platform::IsNothingThere(error), c.nothing_there) << c.native;
    EXPECT_EQ(platform::IsInUse(error), c.in_use) << c.native;
    EXPECT_EQ(platform::IsDiskFull(error), c.disk_full) << c.native;
  }
}

class Win32Folder : public TestFolder {
 protected:
  // The base class goes first because it creates the folder and sets dir_. The backslash at the
  // end lets a test append a bare name to folder_.
  void SetUp() override {
    TestFolder::SetUp();
    folder_ = dir_.string() + "\\";
  }
  // Through the layer under test, so that any UTF-8 name can be made.
  void Touch(const std::string& name) {
    // CreateNewFile refuses a name that is taken, so a test can touch each name once. The file
    // holds the single byte "x". A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    platform::Result<platform::File> file =
        platform::CreateNewFile(folder_ + name);
    ASSERT_FALSE(file.error) << name;
    ASSERT_FALSE(platform::WriteBytes(file.value, "x").error);
  }
  // Makes one read of at most 64 bytes, so longer files come back cut. A file that does not open
  // gives a text that no test expects, and the comparison then fails with a readable message.
  std::string Contents(const std::string& name) {
    platform::Result<platform::File> file =
        platform::OpenForReading(folder_ + name);
    if (file.error) return "(cannot open)";
    char buffer[64];
    return std::string(
        buffer,
        static_cast<size_t>(
            platform::ReadBytes(file.value, buffer, sizeof buffer).value));
  }
  // Sorts by byte value, so capitals come before small letters: "B.HTM" stands before "a.htm". It
  // is for comparisons that should not depend on the order in which the folder is listed.
  static std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string folder_;
};

TEST_F(Win32Folder, FindFilesMatchesWithoutCaseAndSkipsFolders) {
  Touch("b.JPG");
  Touch("A.jpg");
  Touch("c.png");
  std::filesystem::create_directory(dir_ / "d.jpg");
  // The extension matches in any case, but names come back spelled as on disk. The list is
  // compared unsorted, so its order counts too. The folder "d.jpg" must be missing from it.
  EXPECT_EQ(platform::FindFiles(folder_, ".jpg"),
            (std::vector<std::string>{"A.jpg", "b.JPG"}));
  // A missing folder gives an empty list, the same as a folder without matches.
  EXPECT_TRUE(platform::FindFiles(folder_ + "missing\\", ".jpg").empty());
}

TEST_F(Win32Folder, OnlyLongNamesMatchAndEveryNameIsFound) {
  // Where a volume keeps 8.3 short names, "index.html" also has one such as INDEX~1.HTM, and a
  // Windows wildcard search for *.htm matches that as well. The near misses here must be kept out
  // by comparing the long name.
  const std::u8string names[] = {
      u8"index.html",
      u8"notes.htmlx",
      u8"a.htm",
      u8"B.HTM",
      u8"IMG_0001.JPG_original",
      u8"a.jpg~",
      u8"x.jpg",
      u8"\u043a\u043e\u0442.jpg",
      u8"\u0434\u043e\u043c.jpg",
      u8"Espa\u00f1a.JPG",
      u8"\u732b\U0001F408.jpg",
      u8"\u0396\u03ce\u03bf.\u017bAB",
  };
  for (const std::u8string& name : names) Touch(Utf8(name));
  // Made on disk under the very names, not under look-alikes.
  EXPECT_TRUE(std::filesystem::exists(
      dir_ / std::filesystem::path(u8"\u043a\u043e\u0442.jpg")));
  EXPECT_EQ(Sorted(platform::FindFiles(folder_, ".htm")),
            (std::vector<std::string>{"B.HTM", "a.htm"}));
  EXPECT_EQ(
      Sorted(platform::FindFiles(folder_, ".jpg")),
      Sorted(
          {Utf8(u8"Espa\u00f1a.JPG"), "x.jpg", Utf8(u8"\u0434\u043e\u043c.jpg"),
           Utf8(u8"\u043a\u043e\u0442.jpg"), Utf8(u8"\u732b\U0001F408.jpg")}));
  // Letters beyond ASCII are matched without regard to case too.
  EXPECT_EQ(platform::FindFiles(folder_, Utf8(u8".\u017cab")),
            (std::vector<std::string>{Utf8(u8"\u0396\u03ce\u03bf.\u017bAB")}));
  // Shows that a name with a surrogate pair can be opened again from its UTF-8 form.
  EXPECT_EQ(Contents(Utf8(u8"\u732b\U0001F408.jpg")), "x");
}

TEST_F(Win32Folder, AnEntryIsNamedOnlyByItsExactSpelling) {
  Touch("Dane.txt");
  Touch(Utf8(u8"\u017b\u00f3\u0142w.txt"));
  EXPECT_TRUE(platform::FolderHasEntryNamed(folder_, "Dane.txt"));
  // Windows would open Dane.txt under this spelling, so merely opening the file cannot answer the
  // question; the stored name has to be compared.
  EXPECT_FALSE(platform::FolderHasEntryNamed(folder_, "dane.txt"));
  EXPECT_FALSE(platform::FolderHasEntryNamed(folder_, "DANE.TXT"));
  EXPECT_TRUE(platform::FolderHasEntryNamed(folder_,
                                            Utf8(u8"\u017b\u00f3\u0142w.txt")));
  EXPECT_FALSE(platform::FolderHasEntryNamed(
      folder_, Utf8(u8"\u017c\u00f3\u0142w.txt")));
  EXPECT_FALSE(platform::FolderHasEntryNamed(folder_, "none.txt"));
  // An empty name, like a missing folder below, is answered with false.
  EXPECT_FALSE(platform::FolderHasEntryNamed(folder_, ""));
  EXPECT_FALSE(
      platform::FolderHasEntryNamed(folder_ + "missing\\", "Dane.txt"));
}

TEST_F(Win32Folder, FilesAndFoldersAreToldApart) {
  Touch("Dane.txt");
  std::filesystem::create_directory(dir_ / "sub.txt");
  EXPECT_TRUE(platform::FileExists(folder_ + "DANE.TXT"));
  EXPECT_TRUE(platform::FileExists(dir_.string() + "/Dane.txt"));
  EXPECT_FALSE(platform::FileExists(folder_ + "sub.txt"));
  EXPECT_FALSE(platform::FileExists(folder_ + "none.txt"));
  // Devices are no files, wherever they are named.
  for (const std::string& device :
       {std::string("NUL"), std::string("nul"), std::string("CON"),
        std::string("COM1"), folder_ + "con", std::string("\\\\.\\NUL")})
    EXPECT_FALSE(platform::FileExists(device)) << device;
  // Two spellings that differ only in case lead to one file, so comparing the paths as plain text
  // would give the wrong answer.
  EXPECT_TRUE(platform::SameFile(folder_ + "dane.txt", folder_ + "DANE.TXT"));
  EXPECT_FALSE(platform::SameFile(folder_ + "dane.txt", folder_ + "sub.txt"));
}

// Where the full path is "\\.\" and a name alone, the system means the
// device of that name, whatever folder it was given in.
TEST_F(Win32Folder, DeviceNamesAreToldByTheirFullPath) {
  const std::wstring folder = platform::Widen(folder_);
  for (const std::wstring& path :
       {std::wstring(L"NUL"), std::wstring(L"con"), std::wstring(L"COM1"),
        folder + L"con", folder + L"nul", std::wstring(L"\\\\.\\NUL")})
    EXPECT_TRUE(platform::IsDeviceName(path)) << platform::Narrow(path);
  Touch("dane.txt");
  // Here a device name is only part of something else: "console" merely begins with it, and in
  // "con\x" it is a folder. The prefix "\\?\" turns off the system's device parsing. After "\\.\"
  // the texts "pipe\kadrun" and "c:\nul" are more than a name alone.
  for (const std::wstring& path :
       {folder + L"dane.txt", folder + L"console", folder + L"con\\x",
        std::wstring(L"\\\\?\\") + folder + L"con",
        std::wstring(L"\\\\.\\pipe\\kadrun"), std::wstring(L"\\\\.\\c:\\nul")})
    EXPECT_FALSE(platform::IsDeviceName(path)) << platform::Narrow(path);
}

namespace {

// A named pipe of this process, made under `name`.
HANDLE MakeNamedPipe(const std::string& name) {
  // The name must begin with "\\.\pipe\". Failure gives INVALID_HANDLE_VALUE, not null. The caller
  // closes the handle, and the pipe's name lasts only while the pipe is open.
  return CreateNamedPipeW(platform::Widen(name).c_str(), PIPE_ACCESS_DUPLEX,
                          PIPE_TYPE_BYTE, 4, 512, 512, 0, nullptr);
}

std::string PipeName(const std::string& stem) {
  // The process id keeps test runs going on at the same time from meeting under one pipe name.
  return "\\\\.\\pipe\\" + stem + "_" + std::to_string(GetCurrentProcessId());
}

}  // namespace

// A named pipe has a path of its own and opens like a file: only the type of
// the open handle tells it is none.
TEST_F(Win32Folder, ANamedPipeIsNoFile) {
  const std::string name = PipeName("platform_test");
  HANDLE pipe = MakeNamedPipe(name);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  // The pipe must still be open here; once it is closed the name is gone, and the check would pass
  // without testing the handle's type.
  EXPECT_FALSE(platform::FileExists(name));
  CloseHandle(pipe);
}

TEST_F(Win32Folder, FailedCallsGiveTheMessagesOfTheTable) {
  std::filesystem::create_directory(dir_ / "dir.htm");
  const auto message = [](std::error_code error) {
    return InOutErrorMessage(platform::InOutErrorCode(error));
  };
  // A missing last part and a missing folder on the way are different Windows errors, 2 and 3, and
  // get different messages.
  EXPECT_EQ(message(platform::OpenForReading(folder_ + "none.txt").error),
            "File not found");
  EXPECT_EQ(message(platform::OpenForReading(folder_ + "none\\dane.txt").error),
            "Invalid filename");
  EXPECT_EQ(message(platform::OpenForAppend(folder_ + "dir.htm").error),
            "File access denied");
}

TEST_F(Win32Folder, ClearTargetRemovesReadOnlyFilesButNoFolder) {
  Touch("old.htm");
  // Leaving no write permission sets the read-only attribute on Windows, and a plain delete
  // refuses such a file.
  std::filesystem::permissions(dir_ / "old.htm",
                               std::filesystem::perms::owner_read);
  std::filesystem::create_directory(dir_ / "dir.htm");
  ClearTarget(folder_ + "old.htm");
  ClearTarget(folder_ + "dir.htm");
  // A target that does not exist is nothing to clear and must pass quietly.
  ClearTarget(folder_ + "none.htm");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "old.htm"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "dir.htm"));
}

TEST_F(Win32Folder, AppendToTheSameFileAddsAtTheEndAndTakesNoOther) {
  platform::Result<platform::File> made =
      platform::CreateNewFile(folder_ + "page.htm");
  ASSERT_FALSE(made.error);
  // The identity is taken while the file is open and kept after closing. Later opens compare
  // against it, so a different file under the same name can be told apart.
  const platform::FileIdentity page = platform::IdentityOf(made.value).value;
  EXPECT_FALSE(made.value.Close());
  // The size the page should have before the next append. It grows by what each write reports,
  // from 0 to 8 to 16, and a mismatch makes the next open fail.
  std::int64_t size = 0;
  for (const char* line : {"<HTML>", "<HEAD>"}) {
    platform::Result<platform::File> opened =
        platform::OpenSameForAppend(folder_ + "page.htm", page, size);
    ASSERT_FALSE(opened.error);
    // Others may read the page while a line goes in.
    EXPECT_FALSE(platform::OpenForReading(folder_ + "page.htm").error);
    // The empty piece in the middle must neither end the write nor add anything: 6 + 0 + 2 gives
    // the 8 bytes expected below.
    const std::string_view pieces[] = {line, "", "\r\n"};
    const platform::Result<std::int64_t> written =
        platform::WriteGather(opened.value, pieces);
    EXPECT_FALSE(written.error);
    EXPECT_EQ(written.value, 8);
    size += written.value;
    EXPECT_FALSE(opened.value.Close());
  }
  EXPECT_EQ(Contents("page.htm"), "<HTML>\r\n<HEAD>\r\n");
  // A line longer than the joining room goes piece by piece, whole.
  const std::string cell(100000, 'x');
  platform::Result<platform::File> opened =
      platform::OpenSameForAppend(folder_ + "page.htm", page, size);
  ASSERT_FALSE(opened.error);
  const std::string_view pieces[] = {"<TD>", cell, "</TD>\r\n"};
  EXPECT_EQ(platform::WriteGather(opened.value, pieces).value, 100011);
  EXPECT_FALSE(opened.value.Close());
  EXPECT_EQ(std::filesystem::file_size(dir_ / "page.htm"), 16u + 100011u);
  // Another size (someone else wrote), another file, a folder, none.
  EXPECT_TRUE(platform::OpenSameForAppend(folder_ + "page.htm", page, 0).error);
  std::filesystem::create_directory(dir_ / "dir.htm");
  EXPECT_TRUE(platform::OpenSameForAppend(folder_ + "dir.htm", page, 0).error);
  Touch("other.htm");
  EXPECT_TRUE(
      platform::OpenSameForAppend(folder_ + "other.htm", page, 0).error);
  EXPECT_TRUE(platform::OpenSameForAppend(folder_ + "none.htm", page, 0).error);
  // A refused append must not leave a new, empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.htm"));
}

TEST_F(Win32Folder, AppendKeepsWhatTheFileHolds) {
  // Error 2 is ERROR_FILE_NOT_FOUND: opening for append does not create the file.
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
  // One byte from Touch and four from the append make five.
  EXPECT_EQ(platform::ReadBytes(file.value, buffer, sizeof buffer).value, 5);
  EXPECT_EQ(std::string(buffer, 5), "xab\r\n");
  // At the end of the file a read gives 0 bytes.
  EXPECT_EQ(platform::ReadBytes(file.value, buffer, sizeof buffer).value, 0);
}

// The rename puts a draft in place of a page whatever its marks; a folder
// stays, and so does the draft, for the caller to remove.
TEST_F(Win32Folder, RenameOverReplacesAMarkedPageButNoFolder) {
  Touch("ani0000.htm");
  const std::wstring page = platform::Widen(folder_ + "ani0000.htm");
  // The attributes are set through the Windows API because std::filesystem has no permission for
  // hidden or system.
  ASSERT_NE(SetFileAttributesW(page.c_str(), FILE_ATTRIBUTE_READONLY |
                                                 FILE_ATTRIBUTE_HIDDEN |
                                                 FILE_ATTRIBUTE_SYSTEM),
            0);
  const std::string draft = folder_ + "ani0000_htm~";
  platform::Result<platform::File> made = platform::CreateNewFile(draft);
  ASSERT_FALSE(made.error);
  // Creating is exclusive: a draft that exists already is reported, not emptied.
  EXPECT_EQ(platform::CreateNewFile(draft).error.value(), ERROR_FILE_EXISTS);
  ASSERT_FALSE(platform::WriteBytes(made.value, "new").error);
  // The draft is closed before the rename, since an open handle can make Windows refuse to move
  // the file.
  ASSERT_FALSE(made.value.Close());
  EXPECT_FALSE(platform::RenameOver(draft, folder_ + "ani0000.htm"));
  EXPECT_EQ(Contents("ani0000.htm"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ani0000_htm~"));

  std::filesystem::create_directory(dir_ / "ani0001.htm");
  Touch("ani0001_htm~");
  EXPECT_TRUE(
      platform::RenameOver(folder_ + "ani0001_htm~", folder_ + "ani0001.htm"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "ani0001.htm"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "ani0001_htm~"));
}

// An old page is written over only where it is a disk file: a device or a
// folder is refused, and a file keeps what it holds until written.
TEST_F(Win32Folder, OpenRegularForWritingTakesOnlyADiskFile) {
  std::filesystem::create_directory(dir_ / "folder.htm");
  for (const std::string& path :
       {std::string("NUL"), folder_ + "folder.htm", folder_ + "none.htm"})
    EXPECT_TRUE(platform::OpenRegularForWriting(path).error) << path;
  { std::ofstream(dir_ / "page.htm", std::ios::binary) << "old page"; }
  platform::Result<platform::File> opened =
      platform::OpenRegularForWriting(folder_ + "page.htm");
  ASSERT_FALSE(opened.error);
  ASSERT_FALSE(platform::WriteBytes(opened.value, "new").error);
  ASSERT_FALSE(opened.value.Close());
  // The file is opened without being cut: "new" replaces the first three bytes of "old page" and "
  // page" stays.
  EXPECT_EQ(Contents("page.htm"), "new page");
  EXPECT_TRUE(platform::ProcessIsRunning(platform::ProcessId()));
  // The number fits a 32-bit process id, whose limit is 4294967295, so it is not cut down to a
  // smaller id that might be in use.
  EXPECT_FALSE(platform::ProcessIsRunning(4000000000ULL));
}

// What is no disk file is no input: a device, a folder, a named pipe (which
// a path can name, and which opens like a file).
TEST_F(Win32Folder, OpenForReadingTakesOnlyADiskFile) {
  std::filesystem::create_directory(dir_ / "folder.txt");
  const std::string pipe_name = PipeName("reading_test");
  HANDLE pipe = MakeNamedPipe(pipe_name);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  // Windows itself can open NUL and a pipe, so the refusal has to come from a check after opening.
  // The three cases must share one error code, and the pipe has to stay open until the loop ends.
  for (const std::string& path :
       {std::string("NUL"), folder_ + "folder.txt", pipe_name})
    EXPECT_EQ(platform::OpenForReading(path).error.value(), ERROR_ACCESS_DENIED)
        << path;
  CloseHandle(pipe);
  Touch("dane.txt");
  EXPECT_FALSE(platform::OpenForReading(folder_ + "dane.txt").error);
}

}  // namespace
