#include "line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "failure.h"
#include "test_folder.h"
#include "utf.h"

namespace {

using LineReaderTest = TestFolder;

// Every line up to the end of the data, read the way the table run reads.
std::vector<std::string> AllLines(const std::string& path,
                                  ByteForm form = ByteForm::kAsStored) {
  std::vector<std::string> lines;
  LineReader reader = OpenLineReader(path, form);
  while (!AtEndOfData(reader)) lines.push_back(ReadNextLine(reader));
  CloseLineReader(reader);
  return lines;
}

TEST_F(LineReaderTest, LineBreaksEndMarkAndEndOfFile) {
  // clang-format off
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a;b\r\nc;d\r\n", {"a;b", "c;d"}},
      {"a;b\nc;d\n", {"a;b", "c;d"}},
      {"a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"a\nlast", {"a", "last"}},             // a last line without a break
      {"\n", {""}},
      {"\r\n\r\nx", {"", "", "x"}},
      {"a\rb\r\n", {"ab"}},                   // a lone CR is dropped
      {"a\r\rb\r\r\n", {"ab"}},
      {"a\r", {"a"}},
      {"\ra\n", {"a"}},
      {"a\n\x1A" "b\nc\n", {"a"}},            // end mark at a line's start
      {"\x1A" "a\n", {}},
      {"ab\x1A" "cd\r\nef\n", {"ab", "ef"}},  // end mark inside a line
      {"ab\x1A" "cd\x1A" "ef\ngh\n", {"ab"}},  // a second mark before the break
      {"ab\x1A" "cd", {"ab"}},
      {"ab\x1A\r\nc", {"ab", "c"}},
      {std::string("a\0b\n\xFF\x80\t\n", 7),
       {std::string("a\0b", 3), "\xFF\x80\t"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const std::string path = Write("input.txt", c.bytes);
    EXPECT_EQ(AllLines(path), c.lines)
        << "bytes: " << testing::PrintToString(c.bytes);
  }
}

TEST_F(LineReaderTest, LinesAcrossReadBlocksComeWhole) {
  // Breaks and marks right at and around the reader's block boundaries.
  const std::string big(std::size_t{3} * 1000 * 1000, 'x');
  const std::string block(std::size_t{64} * 1024 - 1, 'y');
  // clang-format off
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {big + "\r\n" + big, {big, big}},
      // CR ends one block, LF starts the next.
      {block + "\r\nz", {block, "z"}},
      {block + "\rz\n", {block + "z"}},
      {block + "\n\x1A" "z\n", {block}},
      {block + "\x1A" + block + "\nz", {block, "z"}},
      // Long lines are measured ahead and then read: lone CRs, an end mark
      // inside, and the end of the file must all come out as for short ones.
      {big + "\r\r" + big + "\x1A" "cut\r\nnext", {big + big, "next"}},
      {big + "\x1A" + big + "\x1A" "z\n", {big}},
      {block + "yy\r" + big, {block + "yy" + big}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const std::string path = Write("input.txt", c.bytes);
    const std::vector<std::string> lines = AllLines(path);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(lines[i] == c.lines[i])
          << "line " << i << " of " << lines[i].size() << " bytes";
  }
}

TEST_F(LineReaderTest, AtEndOfDataConsumesNothing) {
  LineReader reader = OpenLineReader(Write("input.txt", "a\nb"));
  EXPECT_FALSE(AtEndOfData(reader));
  EXPECT_FALSE(AtEndOfData(reader));
  EXPECT_EQ(ReadNextLine(reader), "a");
  EXPECT_FALSE(AtEndOfData(reader));
  EXPECT_EQ(ReadNextLine(reader), "b");
  EXPECT_TRUE(AtEndOfData(reader));
  EXPECT_TRUE(AtEndOfData(reader));
  CloseLineReader(reader);
}

TEST_F(LineReaderTest, TwoReadersOnOneFileAreIndependent) {
  const std::string path = Write("input.txt", "a\nb\n");
  LineReader first = OpenLineReader(path);
  EXPECT_EQ(ReadNextLine(first), "a");
  LineReader second = OpenLineReader(path);
  EXPECT_EQ(ReadNextLine(second), "a");
  EXPECT_EQ(ReadNextLine(first), "b");
  CloseLineReader(first);
  CloseLineReader(second);
}

TEST_F(LineReaderTest, OpeningAMissingFileIsRaised) {
  try {
    OpenLineReader(Path("missing.txt"));
    FAIL() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(FailureKindName(failure.kind), "EInOutError");
    EXPECT_EQ(failure.message, "File not found");
  }
}

TEST_F(LineReaderTest, FirstLineAsStored) {
  // clang-format off
  const struct {
    std::string bytes;
    std::string first;
  } cases[] = {
      {"", ""},
      {"\x1A" "a;b\n", ""},
      {"name;town\r\n1;2\r\n", "name;town"},
      {"\r\nname;town\r\n", ""},             // blank lines are not skipped
      {" \t \nname;town\n", " \t "},         // nor trimmed
      {"Name#Town", "Name#Town"},            // nor folded
      {"a\rb\x1A" "c\n", "ab"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const std::string path = Write("input.txt", c.bytes);
    EXPECT_EQ(ReadFirstLine(path), c.first)
        << "bytes: " << testing::PrintToString(c.bytes);
  }
}

TEST_F(LineReaderTest, FirstLineOfAPathWithBlanksAroundIt) {
  const std::string path = Write("input.txt", "a;b\n");
  EXPECT_EQ(ReadFirstLine(" \t" + path + " \r\n"), "a;b");
}

TEST_F(LineReaderTest, FirstLineOfNoFileIsEmpty) {
  std::filesystem::create_directory(Path("folder.txt"));
  EXPECT_EQ(ReadFirstLine(Path("folder.txt")), "");
  EXPECT_EQ(ReadFirstLine(Path("missing.txt")), "");
  EXPECT_EQ(ReadFirstLine(""), "");
}

// UTF-8 text as a UTF-16 file with its mark.
std::string Utf16File(const std::string& utf8, ByteForm form) {
  const bool big = form == ByteForm::kUtf16Be;
  std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : utf::Utf8ToUtf16(utf8)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big ? high : low;
    bytes += big ? low : high;
  }
  return bytes;
}

// A marked or UTF-16 input gives the lines its text gives as plain UTF-8,
// whatever the line rules meet at the reader's block boundaries: a unit, a
// surrogate pair, a break or a long line's measuring across them.
TEST_F(LineReaderTest, MarkedAndUtf16InputsGiveTheLinesOfTheirText) {
  const std::string polish =
      "Imi\xC4\x99;\xC5\x81ukasz;\xC5\x81\xC3\xB3"
      "d\xC5\xBA";
  const std::string camera = "\xF0\x9F\x93\xB7";  // a surrogate pair
  const std::string big = std::string(std::size_t{1} * 1000 * 1000, 'x') +
                          polish + camera + std::string(70000, 'y');
  // After the 2-byte mark, a block of 64 KiB holds 32768 units: the
  // pair's units straddle that end.
  const std::string straddle = std::string(32767, 'a') + camera + "b";
  const std::string long_straddle = std::string(131071, 'a') + camera + "b";
  // clang-format off
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {polish + "\r\n" + polish + "\n", {polish, polish}},
      {"a\rb\r\n\x1A" "c\n", {"ab"}},
      {"ab\x1A" "cd\r\n" + camera + "\n", {"ab", camera}},
      {straddle + "\r\nz", {straddle, "z"}},
      // A long line is measured at the end of its fourth block, with the
      // pair's first unit held there.
      {long_straddle + "\nz", {long_straddle, "z"}},
      {std::string(32767, 'a') + "\r\nz", {std::string(32767, 'a'), "z"}},
      {big + "\r\n" + polish, {big, polish}},
      {big + "\r\r" + big + "\x1A" "cut\r\nnext", {big + big, "next"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const std::vector<std::pair<ByteForm, std::string>> files = {
        {ByteForm::kUtf8Marked, "\xEF\xBB\xBF" + c.text},
        {ByteForm::kUtf16Le, Utf16File(c.text, ByteForm::kUtf16Le)},
        {ByteForm::kUtf16Be, Utf16File(c.text, ByteForm::kUtf16Be)},
    };
    for (const auto& [form, bytes] : files) {
      const std::string path = Write("input.txt", bytes);
      const std::vector<std::string> lines = AllLines(path, form);
      ASSERT_EQ(lines.size(), c.lines.size()) << static_cast<int>(form);
      for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i] == c.lines[i])
            << "form " << static_cast<int>(form) << ", line " << i << " of "
            << lines[i].size() << " bytes";
      EXPECT_TRUE(ReadFirstLine(path, form) ==
                  (c.lines.empty() ? std::string() : c.lines[0]));
    }
  }
}

TEST_F(LineReaderTest, BrokenUtf16ComesWithReplacements) {
  // An unpaired surrogate, then half a unit at the end of the file.
  const std::string path =
      Write("input.txt", std::string("\xFF\xFE\x3D\xD8;\x00\x0A\x00x", 9));
  EXPECT_EQ(AllLines(path, ByteForm::kUtf16Le),
            (std::vector<std::string>{"\xEF\xBF\xBD;", "\xEF\xBF\xBD"}));
}

TEST_F(LineReaderTest, ExaminingAnInputFindsItsFormAndCharset) {
  const std::string rows(200000, 'r');  // letters beyond ASCII far behind
  // clang-format off
  const struct {
    std::string bytes;
    ByteForm form;
    bool utf8;
  } cases[] = {
      {"", ByteForm::kAsStored, false},
      {"Imie;Miasto\r\nAla;Krakow\r\n", ByteForm::kAsStored, false},
      {"Imie;Miasto\r\nAla;Krak\xF3w\r\n", ByteForm::kAsStored, false},
      {"Imie;Miasto\r\nAla;Krak\xC3\xB3w\r\n", ByteForm::kAsStored, true},
      {"Imie\r\n" + rows + "\r\n\xC5\x81\xC3\xB3" "d\xC5\xBA\r\n", ByteForm::kAsStored, true},
      {"Imi\xC4\x99\r\n" + rows + "\r\nKrak\xF3w\r\n", ByteForm::kAsStored, false},
      {"Imi\xC4\x99\r\n" + rows + "\r\n\x1A" "Krak\xF3w\r\n", ByteForm::kAsStored, true},
      {"\xEF\xBB\xBF" "Imie;Miasto\r\n", ByteForm::kUtf8Marked, true},
      {"\xEF\xBB\xBF" "Krak\xF3w\r\n", ByteForm::kUtf8Marked, true},
      {std::string("\xFF\xFE" "a\0", 4), ByteForm::kUtf16Le, true},
      {"\xFE\xFF", ByteForm::kUtf16Be, true},
  };
  // clang-format on
  for (const auto& c : cases) {
    const InputText input = ExamineInput(Write("input.txt", c.bytes));
    EXPECT_EQ(input.form, c.form)
        << testing::PrintToString(c.bytes.substr(0, 40));
    EXPECT_EQ(input.utf8, c.utf8)
        << testing::PrintToString(c.bytes.substr(0, 40));
  }
  const InputText missing = ExamineInput(Path("missing.txt"));
  EXPECT_EQ(missing.form, ByteForm::kAsStored);
  EXPECT_FALSE(missing.utf8);
}

}  // namespace
