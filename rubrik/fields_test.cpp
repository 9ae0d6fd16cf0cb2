#include "fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text.h"

namespace {

TEST(FirstLineTest, SeparatorAndColumnCount) {
  // clang-format off
  const struct {
    std::string line;
    std::string separator;
    int columns;
  } cases[] = {
      {"name;town;age", ";", 3},
      {"name#town#age", "#", 3},
      {"a;b#c;d", "#", 2},  // "#" wins wherever it stands
      {"#a#b", "#", 3},
      {"a;b;", ";", 3},
      {";;;", ";", 4},
      {" \tx;y\t ", ";", 2},
      {"", ";", 0},
      {" \t\r\x01 ", ";", 0},
      {"one field", ";", 1},
      {"  #  ", "#", 2},  // a separator among blanks is no blank line
      {"\xB3\xF3" "d\xBF;\xA0", ";", 2},  // bytes above 127 are ordinary
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseSeparator(c.line), c.separator) << "line: " << c.line;
    EXPECT_EQ(CountColumns(c.separator, c.line), c.columns)
        << "line: " << c.line;
  }
}

// The cells a row gives when cut into `columns` fields, trimmed as the
// table run trims them.
std::vector<std::string> Cells(std::string_view separator, std::string_view row,
                               int columns) {
  std::vector<std::string> cells;
  cells.reserve(static_cast<size_t>(columns));
  for (int i = 0; i < columns; ++i)
    cells.emplace_back(TrimView(TakeField(separator, row)));
  return cells;
}

TEST(TakeFieldTest, RowsCutIntoThreeColumns) {
  const struct {
    std::string row;
    std::vector<std::string> cells;
  } cases[] = {
      {"1;2;3", {"1", "2", "3"}},
      {"1;2", {"1", "2", "2"}},  // the last field repeats
      {"7", {"7", "7", "7"}},
      {"1;2;", {"1", "2", ""}},  // nothing after the last separator
      {"1;;3", {"1", "", "3"}},
      {";2", {"", "2", "2"}},
      {"1;2;3;4;5", {"1", "2", "3"}},  // the surplus is dropped
      {"1 ; 2 ; 3", {"1", "2", "3"}},
      {"\t a b ;\tc d\t; e ", {"a b", "c d", "e"}},  // blanks inside stay
      {"a#b;c", {"a#b", "c", "c"}},  // the other separator is plain text
      {";;", {"", "", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cells(";", c.row, 3), c.cells) << "row: " << c.row;
}

TEST(TakeFieldTest, TrimsTheLineItKeepsOnEveryCall) {
  const struct {
    std::string line;
    std::string field;
    std::string rest;
  } cases[] = {
      {"  a ; b  ", "a ",
       " b"},  // blanks before the separator stay in the field
      {" \t ", "", ""},
      {"  a  ", "a", "a"},  // no separator: the line stays as it is, trimmed
      {";b", "", "b"},
      {"a;", "a", ""},
  };
  for (const auto& c : cases) {
    std::string_view line = c.line;
    EXPECT_EQ(TakeField(";", line), c.field) << "line: " << c.line;
    EXPECT_EQ(line, c.rest) << "line: " << c.line;
  }
}

TEST(TakeFieldTest, AnEmptySeparatorGivesEmptyFields) {
  std::string_view line = " a;b ";
  EXPECT_EQ(TakeField("", line), "");
  EXPECT_EQ(line, "a;b");
}

TEST(TakeFieldTest, ManyFieldsAreCutInOrderWithoutLosingAny) {
  std::string row;
  const int count = 20000;
  for (int i = 0; i < count; ++i)
    row += std::to_string(i) + (i + 1 < count ? "#" : "");
  ASSERT_EQ(CountColumns("#", row), count);
  std::string_view line = row;
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(TakeField("#", line), std::to_string(i));
  EXPECT_EQ(TakeField("#", line), std::to_string(count - 1));
}

}  // namespace
