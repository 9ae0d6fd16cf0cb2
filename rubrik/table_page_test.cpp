#include "table_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console.h"
#include "test_folder.h"

namespace {

std::string Indent(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

std::string Joined(const CellLine& line) {
  std::string text(line.before);
  text.append(line.cell).append(line.after);
  return text;
}

TEST(TablePageTest, HeadLinesByteForByte) {
  const std::string credit = kAuthorCredit;
  const std::vector<std::string> expected = {
      "<HTML>",
      "<!-- Kratel 2.4 -->",
      "<!-- " + credit + " -->",
      "<!-- Data wykonania strony: 5 stycznia 2012r. -->",
      "<HEAD>",
      Indent(2) + R"(<META HTTP-EQUIV="Content-Language" CONTENT="pl">)",
      Indent(2) +
          R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=windows-1250">)",
      Indent(2) + "<TITLE>Tabela danych</TITLE>",
      "</HEAD>",
      R"(<BODY BGCOLOR="white">)",
      "",
      Indent(2) + "<!-- Tabela danych -->",
      Indent(2) + "<BR><BR>",
      Indent(2) + R"(<CENTER><FONT FACE="Verdana" COLOR ="black" SIZE="3">)",
      Indent(4) +
          R"(<TABLE BORDER="1" STYLE="border-collapse: collapse" BORDERCOLOR="black" BGCOLOR="white">)",
  };
  EXPECT_EQ(HeadLines("5 stycznia 2012"), expected);
  EXPECT_EQ(HeadLines("5 stycznia 2012", platform::Charset::kWindows1250),
            expected);
  // A UTF-8 input's page: its charset word, and nothing else, changes.
  std::vector<std::string> utf8 = expected;
  utf8[6] =
      Indent(2) +
      R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">)";
  EXPECT_EQ(HeadLines("5 stycznia 2012", platform::Charset::kUtf8), utf8);
}

TEST(TablePageTest, TailLinesByteForByte) {
  const std::vector<std::string> expected = {
      Indent(4) + "</TABLE></FONT></CENTER>",
      Indent(2) + "<!-- Tabela danych -->",
      "",
      "</BODY>",
      "</HTML>",
  };
  EXPECT_EQ(TailLines(), expected);
}

TEST(TablePageTest, RowAndCellLines) {
  EXPECT_EQ(RowOpeningLine(), Indent(8) + R"(<TR HEIGHT="20">)");
  EXPECT_EQ(RowClosingLine(), Indent(8) + "</TR>");
  // Cell texts go in unescaped: markup, ampersands and bytes above 127 stay.
  // clang-format off
  const std::string cells[] = {"", "Imie", "<B>x</B> & y", "\"q\"",
                               "\xB3\xF3" "d\xBF"};
  // clang-format on
  for (const std::string& cell : cells) {
    EXPECT_EQ(Joined(HeaderCellLine(cell)),
              Indent(10) + R"(<TD ALIGN="center" BGCOLOR="#CCCCCC"><B>&nbsp;)" +
                  cell + "&nbsp;</B></TD>");
    EXPECT_EQ(Joined(DataCellLine(cell)),
              Indent(10) + "<TD>&nbsp;" + cell + "&nbsp;</TD>");
    // The cell is the caller's own bytes, not a copy of them.
    EXPECT_EQ(DataCellLine(cell).cell.data(), cell.data());
  }
}

TEST(TablePageTest, DateInTheDayMonthYearPattern) {
  // clang-format off
  const struct {
    platform::Date date;
    std::string month;
    std::string text;
  } cases[] = {
      {{2012, 1, 5}, "January", "5 January 2012"},  // no leading zero
      {{2026, 12, 31}, "grudnia", "31 grudnia 2026"},
      {{987, 3, 10}, "March", "10 March 0987"},     // four year digits
      {{2014, 10, 1}, "pa\xBC" "dziernika", "1 pa\xBC" "dziernika 2014"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(PageDateText(c.date, c.month), c.text);
}

// Today by the C library's own clock, read apart from the program's: the
// local day, the month counted from 1 (tm_mon counts from 0), four digits of
// the year, the month's name in the page's charset.
std::string TodayByTheClock(platform::Charset charset) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = *std::localtime(&now);  // NOLINT(concurrency-mt-unsafe)
  char text[64];
  (void)std::snprintf(
      text, sizeof text, "%d %s %04d", local.tm_mday,
      platform::LongMonthName(local.tm_mon + 1, charset).c_str(),
      local.tm_year + 1900);
  return text;
}

TEST(TablePageTest, TodayIsTheLocalDateOfTheClock) {
  for (platform::Charset charset :
       {platform::Charset::kWindows1250, platform::Charset::kUtf8}) {
    // A midnight between the two readings is the only reason to look again.
    const std::string first = TodayText(charset);
    if (first == TodayByTheClock(charset)) continue;
    EXPECT_EQ(TodayText(charset), TodayByTheClock(charset));
  }
}

TEST(TablePageTest, PagePathReplacesTheExtension) {
  const std::string sep(1, platform::PathSeparator());
  const struct {
    std::string input;
    std::string page;
  } cases[] = {
      {"dane.txt", "dane.htm"},
      {"dane", "dane.htm"},
      {"dane.", "dane.htm"},
      {"dane.csv.txt", "dane.csv.htm"},
      {"dane.htm", "dane.htm"},
      {"a.b" + sep + "dane",
       "a.b" + sep + "dane.htm"},  // a dot in a folder name
      {"a.b" + sep + "dane.txt", "a.b" + sep + "dane.htm"},
      {"a" + sep + ".txt", "a" + sep + ".htm"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TablePagePath(c.input), c.page) << c.input;
}

using AppendLineTest = TestFolder;

TEST_F(AppendLineTest, AppendsWholeLinesToThePageMade) {
  TablePage page{Path("dane.htm")};
  ASSERT_TRUE(ClearPage(page));
  EXPECT_TRUE(AppendLine(page, "<HTML>"));
  EXPECT_EQ(Read(page.path), "<HTML>\r\n");
  EXPECT_TRUE(AppendLine(page, ""));
  EXPECT_TRUE(AppendLine(page, "a\xFF"));
  EXPECT_TRUE(AppendCellLine(page, DataCellLine("")));
  EXPECT_TRUE(AppendCellLine(page, HeaderCellLine("<B>x</B>")));
  EXPECT_EQ(
      Read(page.path),
      "<HTML>\r\n\r\na\xFF\r\n" + Indent(10) + "<TD>&nbsp;&nbsp;</TD>\r\n" +
          Indent(10) +
          R"(<TD ALIGN="center" BGCOLOR="#CCCCCC"><B>&nbsp;<B>x</B>&nbsp;</B></TD>)"
          "\r\n");
}

TEST_F(AppendLineTest, AReadOnlyPageStillTakesTheLine) {
  TablePage page{Path("dane.htm")};
  ASSERT_TRUE(ClearPage(page));
  ASSERT_TRUE(AppendLine(page, "old"));
  std::filesystem::permissions(page.path, std::filesystem::perms::owner_read);
  EXPECT_TRUE(AppendLine(page, "new"));
  EXPECT_EQ(Read(page.path), "old\r\nnew\r\n");
}

TEST_F(AppendLineTest, NoLineWhereNoFileCanBe) {
  std::filesystem::create_directory(Path("folder.htm"));
  Write("file", "x");
  const std::string paths[] = {
      Path("folder.htm"),  // a folder stands there
      Path("missing") + platform::PathSeparator() + "a.htm",  // no such folder
  };
  for (const std::string& path : paths) {
    TablePage page{path};
    EXPECT_FALSE(ClearPage(page)) << path;
    EXPECT_FALSE(AppendLine(page, "<HTML>")) << path;
    EXPECT_FALSE(AppendLine(page, "<HTML>")) << path;  // and again next time
  }
  EXPECT_TRUE(std::filesystem::is_empty(Path("folder.htm")));
  EXPECT_FALSE(std::filesystem::exists(Path("missing")));
}

using ClearPageTest = TestFolder;

// What the lines then append to is a new, empty page of the folder's own.
TEST_F(ClearPageTest, AnOldPageMakesWayForAnEmptyOne) {
  TablePage page{Write("dane.htm", "old page\r\n")};
  std::filesystem::permissions(page.path, std::filesystem::perms::owner_read);
  EXPECT_TRUE(ClearPage(page));
  EXPECT_EQ(std::filesystem::file_size(page.path), 0u);
  EXPECT_NE(std::filesystem::status(page.path).permissions() &
                std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
  EXPECT_TRUE(ClearPage(page));  // an empty page stays empty
  EXPECT_EQ(std::filesystem::file_size(page.path), 0u);
}

// Every line goes into the file ClearPage made, as this run left it: a page
// deleted, replaced or written to by another while the run goes on takes no
// further line, is not made again, and what stands there is left alone.
TEST_F(ClearPageTest, APageThatHasGoneOrChangedTakesNoLine) {
  // clang-format off
  const struct {
    const char* change;
    std::function<void(const std::string&)> apply;
    std::string left;  // what the path holds afterwards
  } cases[] = {
      {"deleted", [](const std::string& path) {
         std::filesystem::remove(path); }, "(none)"},
      {"replaced", [this](const std::string& path) {
         std::filesystem::rename(Write("other.htm", "other\r\n"), path); },
       "other\r\n"},
      {"written to", [](const std::string& path) {
         std::FILE* f = std::fopen(path.c_str(), "ab");
         EXPECT_GE(std::fputs("x\r\n", f), 0);
         EXPECT_EQ(std::fclose(f), 0); }, "<HTML>\r\nx\r\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    TablePage page{Path("dane.htm")};
    ASSERT_TRUE(ClearPage(page));
    EXPECT_TRUE(AppendLine(page, "<HTML>"));
    c.apply(page.path);
    EXPECT_FALSE(AppendLine(page, "<HEAD>")) << c.change;
    EXPECT_FALSE(AppendCellLine(page, DataCellLine("a"))) << c.change;
    EXPECT_EQ(std::filesystem::exists(page.path) ? Read(page.path) : "(none)",
              c.left)
        << c.change;
  }
}

TEST_F(ClearPageTest, NoPageWhereNoneCanBeMade) {
  TablePage page{Path("missing/dane.htm")};
  EXPECT_FALSE(ClearPage(page));
}

}  // namespace
