#include "line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure.h"
#include "test_folder.h"

namespace {

using LineReaderTest = TestFolder;

// Every line up to the end of the data, read the way the table run reads.
std::vector<std::string> AllLines(const std::string& path) {
  std::vector<std::string> lines;
  LineReader reader = OpenLineReader(path);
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

}  // namespace
