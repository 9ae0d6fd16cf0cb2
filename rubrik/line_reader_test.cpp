#include "line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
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

// The same as the table run reads them: examined first, then read no
// further than the examination.
std::vector<std::string> ExaminedLines(const std::string& path) {
  InputText input = ExamineInput(path);
  std::vector<std::string> lines;
  LineReader reader = OpenExaminedInput(path, input);
  while (!AtEndOfData(reader)) {
    lines.emplace_back();
    ReadNextLineInto(reader, lines.back());
  }
  CloseLineReader(reader);
  return lines;
}

LineShape ShapeOf(std::string_view line) {
  LineShape shape;
  AddToShape(shape, line);
  return shape;
}

// The failure a reader's call raised, or "none".
template <typename Call>
std::string FailureOf(Call call) {
  try {
    call();
  } catch (const Failure& failure) {
    return std::string(FailureKindName(failure.kind)) + ": " + failure.message;
  }
  return "none";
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

TEST_F(LineReaderTest, TheFirstLineIsExaminedAsStored) {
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
      {"Name#Town", "Name#Town"},
      {"a\rb\x1A" "c;d\n", "ab"},
      {std::string(200000, ';') + "#\n", std::string(200000, ';') + "#"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const std::string path = Write("input.txt", c.bytes);
    EXPECT_TRUE(ExamineInput(path).first_line == ShapeOf(c.first))
        << "bytes: " << testing::PrintToString(c.bytes.substr(0, 40));
  }
}

TEST_F(LineReaderTest, NoFileExaminedGivesAnEmptyFirstLineAndItsFailure) {
  std::filesystem::create_directory(Path("folder.txt"));
  for (const std::string& path : {Path("folder.txt"), Path("missing.txt")}) {
    InputText input = ExamineInput(path);
    EXPECT_TRUE(input.first_line == LineShape{}) << path;
    EXPECT_FALSE(input.utf8) << path;
    EXPECT_NE(FailureOf([&] { OpenExaminedInput(path, input); }), "none");
  }
}

// The row loop reads the file the examination read, and no further: one
// version of the input, whatever happens to the file in between.
TEST_F(LineReaderTest, TheRowsComeFromTheFileAndBytesExamined) {
  const std::string path = Write("input.txt", "a;b\r\nc;d\r\n");
  {
    // Windows refuses to replace a file held open without delete sharing,
    // as the examination holds it: there the replacement cannot happen.
    InputText input = ExamineInput(path);
    Write("input.txt.new", "x\n");
    std::error_code refused;
    std::filesystem::rename(Path("input.txt.new"), path, refused);
    EXPECT_EQ(FailureOf([&] { OpenExaminedInput(path, input); }),
              refused ? "none" : "EInOutError: I/O error 1006");
  }
  // clang-format off
  const struct {
    std::string now;  // what the file holds after the examination
    std::vector<std::string> lines;
    std::string failure;
  } cases[] = {
      {"a;b\r\nc;d\r\n", {"a;b", "c;d"}, "none"},
      {"a;b\r\nc;d\r\n\xC5\x81\xC3\xB3" "d\xC5\xBA\r\n", {"a;b", "c;d"}, "none"},
      {"a;b\r\nc", {"a;b"}, "EInOutError: Read beyond end of file"},
  };
  // clang-format on
  for (const auto& c : cases) {
    Write("input.txt", "a;b\r\nc;d\r\n");
    InputText input = ExamineInput(path);
    EXPECT_FALSE(input.utf8);
    std::filesystem::resize_file(path, 0);
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(c.now.data(), 1, c.now.size(), file), c.now.size());
    EXPECT_EQ(std::fclose(file), 0);
    std::vector<std::string> lines;
    const std::string failure = FailureOf([&] {
      LineReader reader = OpenExaminedInput(path, input);
      while (!AtEndOfData(reader)) lines.push_back(ReadNextLine(reader));
      CloseLineReader(reader);
    });
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.now);
    EXPECT_EQ(failure, c.failure) << testing::PrintToString(c.now);
  }
}

// A long line is read into room of its own size, found by the examination,
// and a long line's room is given back before the next line is read.
TEST_F(LineReaderTest, LongLinesGetRoomOfTheirOwnSize) {
  const std::string first(300001, 'x');
  const std::string second(200003, 'y');
  const std::string path = Write("input.txt", first + "\r\n\r\n" + second +
                                                  "\x1A"
                                                  "cut\n" +
                                                  first);
  InputText input = ExamineInput(path);
  LineReader reader = OpenExaminedInput(path, input);
  std::string line;
  for (const std::string& want : {first, std::string(), second, first}) {
    ASSERT_FALSE(AtEndOfData(reader));
    ReadNextLineInto(reader, line);
    EXPECT_TRUE(line == want) << line.size();
    if (want.size() > 65536) {
      EXPECT_EQ(line.capacity(), want.size());
    } else {
      EXPECT_LE(line.capacity(), 65536u);
    }
  }
  EXPECT_TRUE(AtEndOfData(reader));
  CloseLineReader(reader);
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
// surrogate pair, a break or a long line across them.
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
      // A long line's fourth block ends with the pair's first unit.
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
      const InputText input = ExamineInput(path);
      EXPECT_EQ(input.form, form);
      EXPECT_TRUE(input.first_line ==
                  ShapeOf(c.lines.empty() ? std::string() : c.lines[0]));
      EXPECT_TRUE(ExaminedLines(path) == lines) << static_cast<int>(form);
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

// Where a block of 64 KiB ends the decoder may hold a unit: a lone high
// surrogate that the next block does not pair gives U+FFFD ahead of that
// block's text, which must still fit (3-byte characters all through it); a
// last block of one byte completes no unit and is followed by the read that
// finds the end, where it becomes U+FFFD.
TEST_F(LineReaderTest, Utf16BlocksThatEndInsideAUnitOrAPair) {
  const std::string euro = "\xE2\x82\xAC";  // U+20AC: 3 bytes of UTF-8
  std::string lone = "\xFF\xFE" + std::string(std::size_t{2} * 32767, 'a');
  for (size_t i = 1; i < lone.size(); i += 2) lone[i] = '\0';
  lone += "\x3D\xD8";  // a high surrogate ends the first block
  std::string euros;
  for (int i = 0; i < 32768; ++i) lone += "\xAC\x20", euros += euro;
  std::vector<std::string> lines =
      AllLines(Write("input.txt", lone), ByteForm::kUtf16Le);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0] == std::string(32767, 'a') + "\xEF\xBF\xBD" + euros);

  for (size_t blocks : {1u, 2u}) {
    std::string odd = "\xFF\xFE" + std::string(65536 * blocks, '\0');
    for (size_t i = 2; i < odd.size(); i += 2) odd[i] = 'b';
    odd += "c";
    lines = AllLines(Write("input.txt", odd), ByteForm::kUtf16Le);
    ASSERT_EQ(lines.size(), 1u) << blocks;
    EXPECT_TRUE(lines[0] == std::string(32768 * blocks, 'b') + "\xEF\xBF\xBD")
        << blocks;
  }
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
