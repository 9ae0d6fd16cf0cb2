#include "slide_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console.h"
#include "failure.h"
#include "folder_search.h"
#include "test_folder.h"

namespace {

const std::string kCrLf = "\r\n";

std::string Indent(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// The page as it must come out, line by line.
std::string ExpectedPage(const std::string& delay, const std::string& next,
                         const std::string& src, const std::string& title,
                         const std::string& gallery, const std::string& number,
                         const std::string& count, const std::string& date) {
  const std::string credit = kAuthorCredit;
  const std::string lines[] = {
      "<HTML><HEAD><TITLE>Lumetta 1.5 " + credit + "</TITLE>",
      "<!-- Lumetta 1.5 -->",
      "<!-- " + credit + " -->",
      "<!-- Data wykonania strony: " + date + " -->",
      R"(<META HTTP-EQUIV="Content-Language" CONTENT="pl">)",
      R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">)",
      R"(<META HTTP-EQUIV="refresh" CONTENT=")" + delay + "; URL=" + next +
          R"(">)",
      R"(</HEAD><BODY BGCOLOR="black">)",
      R"(<CENTER><TABLE BORDER="0">)",
      Indent(15) + R"(<TR><TD WIDTH="10">&nbsp;</TD>)",
      Indent(19) +
          R"(<TD WIDTH="160" ALIGN="left">&nbsp;<FONT FACE="Verdana" SIZE="3" COLOR="#C0C0C0">)" +
          number + "&nbsp;/&nbsp;" + count + "</FONT>&nbsp;</TD>",
      Indent(19) +
          R"(<TD WIDTH="160" ALIGN="right">&nbsp;<A STYLE="text-decoration: none" HREF=")" +
          gallery + R"(">)",
      Indent(59) +
          R"(<FONT FACE="Verdana" SIZE="3" COLOR="red"><B>X</B>&nbsp;<FONT COLOR="#C0C0C0">Zamknij</FONT></FONT></A>&nbsp;</TD>)",
      Indent(19) + R"(<TD WIDTH="10">&nbsp;</TD></TR>)",
      Indent(15) + R"(<TR><TD WIDTH="10">&nbsp;</TD>)",
      Indent(19) + R"(<TD COLSPAN="2" WIDTH="320" ALIGN="center"><IMG SRC=")" +
          src + R"(" TITLE="Nazwa pliku:&nbsp;)" + title + R"("></TD>)",
      Indent(19) + R"(<TD WIDTH="10">&nbsp;</TD></TR>)",
      Indent(15) + R"(<TR><TD WIDTH="10">&nbsp;</TD>)",
      Indent(19) + R"(<TD COLSPAN="2">&nbsp;</TD>)",
      Indent(19) + R"(<TD WIDTH="10">&nbsp;</TD></TR>)",
      Indent(8) + "</TABLE></CENTER>",
      "</BODY></HTML>",
  };
  std::string page;
  int count_lines = 0;
  for (const std::string& line : lines) page += line + kCrLf, ++count_lines;
  EXPECT_EQ(count_lines, 22);
  return page;
}

TEST(AuthorCreditTest, OneLineOfPrintableAscii) {
  const std::string credit = kAuthorCredit;
  ASSERT_FALSE(credit.empty());
  for (char c : credit) EXPECT_TRUE(c >= 32 && c < 127) << static_cast<int>(c);
}

TEST(SlidePageTextTest, TwentyTwoLinesByteForByte) {
  // clang-format off
  const struct {
    SlidePageValues values;
    std::string src, title, date;
  } cases[] = {
      {{"5", "ani0001.htm", "a.jpg", "index.html", "1", "3", {2014, 1, 6}},
       "a.jpg", "a.jpg", "2014-01-06"},
      // Gallery page as typed, counter not padded, last page back to the first.
      {{"3", "ani0000.htm", "Foto 12.JPG", " Galeria.HTML ", "12", "12",
        {2026, 12, 22}},
       "Foto%2012.JPG", "Foto 12.JPG", "2026-12-22"},
      // The name reaches the browser unchanged: encoded in the source,
      // escaped in the tooltip; the other values go in as they are.
      {{"10", "ani0003.htm", "a\"b#c%41d?e&f'g\xC5\x82.jpg", "x\"y", "3",
        "10000", {999, 10, 1}},
       "a%22b%23c%2541d%3Fe%26f'g%C5%82.jpg",
       "a&quot;b#c%41d?e&amp;f'g\xC5\x82.jpg", "0999-10-01"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const SlidePageValues& v = c.values;
    EXPECT_EQ(
        SlidePageText(v),
        ExpectedPage(std::string(v.DelaySeconds), std::string(v.NextPageName),
                     c.src, c.title, std::string(v.GalleryPage),
                     std::string(v.PictureNumber), std::string(v.PictureCount),
                     c.date));
  }
}

TEST(ImageValueTest, SourceEncodesAllButUnreservedBytesTitleEscapesMarkup) {
  const struct {
    std::string name;
    std::string source;
    std::string title;
  } cases[] = {
      {"", "", ""},
      {"a.jpg", "a.jpg", "a.jpg"},
      // The bytes that pass the source as they are.
      {"AZaz09-._~!$'()*+,;=@", "AZaz09-._~!$'()*+,;=@",
       "AZaz09-._~!$'()*+,;=@"},
      // Every other ASCII mark; only & " < > change in the tooltip.
      {" \"#%&/:<>?[\\]^`{|}",
       "%20%22%23%25%26%2F%3A%3C%3E%3F%5B%5C%5D%5E%60%7B%7C%7D",
       " &quot;#%&amp;/:&lt;&gt;?[\\]^`{|}"},
      // Blanks a URL parser would strip or drop; the tooltip keeps them as
      // references where the attribute would change them.
      {"\t\n\r\x01\x1F\x7F", "%09%0A%0D%01%1F%7F",
       "&#9;&#10;&#13;\x01\x1F\x7F"},
      {"  lead.png", "%20%20lead.png", "  lead.png"},
      // A scheme-like start and an escape-like run are no longer either.
      {"IMG:2020.png", "IMG%3A2020.png", "IMG:2020.png"},
      {"%41.jpg", "%2541.jpg", "%41.jpg"},
      // Text like a character reference stays text.
      {"x&amp;y.png", "x%26amp;y.png", "x&amp;amp;y.png"},
      {"logo&copy.png", "logo%26copy.png", "logo&amp;copy.png"},
      // Bytes from 0x80 up, valid utf-8 or not, in upper-case hex.
      {"\xC5\xBC\xC3\xB3\xC5\x82w.png", "%C5%BC%C3%B3%C5%82w.png",
       "\xC5\xBC\xC3\xB3\xC5\x82w.png"},
      {"\xB1\x80\xFF.jpg", "%B1%80%FF.jpg", "\xB1\x80\xFF.jpg"},
      {std::string("a\0b", 3), "a%00b", std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImageSourceValue(c.name), c.source) << "name: " << c.name;
    EXPECT_EQ(ImageTitleValue(c.name), c.title) << "name: " << c.name;
  }
}

TEST(ImageValueTest, EveryByteHasOneSpellingInTheSource) {
  // Each byte alone: as it is when unreserved, else %XX of that byte, never
  // anything else; the source holds nothing that ends the attribute.
  const std::string kept = "-._~!$'()*+,;=@";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                       (b >= 'a' && b <= 'z');
    char hex[4];
    (void)std::snprintf(hex, sizeof hex, "%%%02X", b);
    const std::string expected =
        alnum || kept.find(c) != std::string::npos ? std::string(1, c) : hex;
    EXPECT_EQ(ImageSourceValue(std::string(1, c)), expected) << "byte " << b;
  }
}

TEST(DraftNameTest, NamedByPageOwnerAndTryAndNeverListedAsAPicture) {
  std::vector<std::string> names;
  for (const char* page : {"ani0000.htm", "ani0001.htm", "ani10000.htm"}) {
    for (const std::uint64_t owner : {1ULL, 41ULL, 4294967295ULL}) {
      for (const int attempt : {0, 1, 99}) {
        const std::string name = DraftName(page, owner, attempt);
        EXPECT_EQ(DraftOwner(name), owner) << name;
        // An extension begins with a dot, which the draft's name lacks.
        for (const char* ext : {".htm", ".HTM", ".*", ".", ".?*", ".htm~"})
          EXPECT_FALSE(MatchesWildcard(std::string("*") + ext, name))
              << name << " matches *" << ext;
        names.push_back(name);
      }
    }
  }
  EXPECT_EQ(DraftName("ani0000.htm", 41, 0), "ani0000_htm_41~");
  EXPECT_EQ(DraftName("ani0000.htm", 41, 2), "ani0000_htm_41_2~");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Names a user, a backup tool or an older build may give are no drafts of
// a run that the cleanup may remove.
TEST(DraftNameTest, OtherNamesHaveNoOwner) {
  for (const char* name :
       {"ani0001_htm~", "ani0001.htm~", "ani0001.htm", "ani0001_htm_~",
        "ani0001_htm_12~x", "ani0001_htm_12", "ani001_htm_12~",
        "ANI0001_HTM_12~", "ani0001_htm__12~", "ani0001_htm_12_~",
        "ani0001_htm_12_3_4~", "xani0001_htm_12~", "ani0001_html_12~",
        "ani0001_htm_-12~", "ani0001_htm_12345678901234567890~",
        "ani0001_htm_12_1234567890~", "ani_htm_12~", ""})
    EXPECT_EQ(DraftOwner(name), std::nullopt) << name;
}

TEST(StartsAsASlidePageTest, AnyPartOfAPagesStartButNothingElse) {
  const std::string page = SlidePageText(
      {"3", "ani0001.htm", "a.jpg", "g.htm", "1", "2", {2024, 5, 6}});
  const std::string first_line = page.substr(0, page.find('\n') + 1);
  for (size_t length : {size_t{0}, size_t{1}, size_t{10}, first_line.size(),
                        first_line.size() + 1, page.size()})
    EXPECT_TRUE(StartsAsASlidePage(page.substr(0, length))) << length;
  for (const std::string& other : std::vector<std::string>{
           "<HTML><BODY>", "x", "my notes\r\n", "\xEF\xBB\xBF" + page,
           first_line.substr(0, 5) + "X"})
    EXPECT_FALSE(StartsAsASlidePage(other)) << other;
}

// A folder of its own for each test.
using WriteSlidePageTest = TestFolder;

TEST_F(WriteSlidePageTest, ReplacesAnOldPageWithTheNormalisedValues) {
  const std::string page = Path("ani0000.htm");
  {
    std::ofstream(page, std::ios::binary)
        << "an old page that is longer than nothing";
  }
  std::filesystem::permissions(page, std::filesystem::perms::owner_read);

  const platform::Date before = platform::LocalDate();
  WriteSlidePage({" 7 \t", "  " + page + " ", " ani0001.htm ",
                  "  Pic 1.JPG\r\n", " G.html ", "1", "2"});
  const platform::Date after = platform::LocalDate();
  const std::string text = Read(page);
  auto expected = [](const platform::Date& date) {
    // The picture's name is used as found, blanks and letter case and all.
    return SlidePageText(
        {"7", "ani0001.htm", "  Pic 1.JPG\r\n", " G.html ", "1", "2", date});
  };
  if (text != expected(before)) {
    EXPECT_EQ(text, expected(after));
  }
  EXPECT_NE(text.find("CONTENT=\"7; URL=ani0001.htm\">"), std::string::npos);
}

TEST_F(WriteSlidePageTest, AFolderAtThePagePathIsACreateFailure) {
  const std::string page = Path("ani0000.htm");
  std::filesystem::create_directory(page);
  try {
    WriteSlidePage({"3", page, "ani0000.htm", "a.jpg", "g", "1", "1"});
    FAIL() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(FailureKindName(failure.kind), "EFCreateError");
    const std::string prefix =
        "Cannot create file \"" + platform::NormalizePath(page) + "\". ";
    EXPECT_EQ(failure.message.substr(0, prefix.size()), prefix);
    EXPECT_GT(failure.message.size(), prefix.size());  // the system's text
  }
  EXPECT_TRUE(std::filesystem::is_directory(page));
  // The draft that could not take the page's place is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

// Whatever stands at this run's own draft names (a user's file, a folder)
// stays as it was; the page is made under a name that is free.
TEST_F(WriteSlidePageTest, EntriesAtTheDraftNamesAreLeftAsTheyWere) {
  const std::uint64_t self = platform::ProcessId();
  const std::string mine = Write(DraftName("ani0000.htm", self, 0), "mine");
  std::filesystem::create_directory(Path(DraftName("ani0000.htm", self, 1)));
  WriteSlidePage(
      {"3", Path("ani0000.htm"), "ani0000.htm", "a.jpg", "g", "1", "1"});
  EXPECT_TRUE(StartsAsASlidePage(Read(Path("ani0000.htm"))));
  EXPECT_EQ(Read(mine), "mine");
  EXPECT_TRUE(
      std::filesystem::is_directory(Path(DraftName("ani0000.htm", self, 1))));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            3);
}

// Only drafts of a run that has ended go, and only while they hold what a
// page begins with (a killed run's draft may be empty or cut).
TEST_F(WriteSlidePageTest, StaleDraftsGoAndNothingElse) {
  // No process has this number: pids are smaller on POSIX, and Windows
  // hands out none so high.
  const std::uint64_t ended = 4000000000ULL;
  const std::uint64_t self = platform::ProcessId();
  const std::string page = SlidePageText(
      {"3", "ani0001.htm", "a.jpg", "g.htm", "1", "2", {2024, 5, 6}});
  struct Case {
    std::string name;
    std::string bytes;
    bool removed;
  };
  const std::vector<Case> cases = {
      {DraftName("ani0003.htm", ended, 0), page, true},
      {DraftName("ani0004.htm", ended, 3), page.substr(0, 100), true},
      {DraftName("ani0005.htm", ended, 0), "", true},
      // This process has put its own drafts in place by the time it cleans:
      // one with its number is an ended run's that had the same number.
      {DraftName("ani0006.htm", self, 0), page, true},
      {DraftName("ani0007.htm", ended, 0), "somebody's notes", false},
      {DraftName("ani0008.htm", ended, 0), "\xEF\xBB\xBF" + page, false},
      {"ani0009_htm~", page, false},
      {"ani0010.htm~", page, false},
      {"notes~", page, false},
      {"ani0011.htm", page, false},
  };
  for (const Case& c : cases) Write(c.name, c.bytes);
  const std::string folder_draft = DraftName("ani0012.htm", ended, 0);
  std::filesystem::create_directory(Path(folder_draft));
  const std::string folder = dir_.string() + platform::PathSeparator();
  std::vector<std::string> names;
  EXPECT_EQ(platform::FindFiles(folder, ".none", &names),
            std::vector<std::string>{});
  EXPECT_EQ(names.size(), cases.size());  // all but the page, and the folder
  RemoveStaleDrafts(folder, names);
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(Path(c.name)), !c.removed) << c.name;
    if (!c.removed) {
      EXPECT_EQ(Read(Path(c.name)), c.bytes) << c.name;
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(Path(folder_draft)));
}

}  // namespace
