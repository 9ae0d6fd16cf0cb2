#include "slide_page.h"

#include <gtest/gtest.h>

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

TEST(PageDraftPathTest, BesideThePageUnderANameNoPictureSearchLists) {
  const std::string folder =
      std::string("foto.2024") + platform::PathSeparator();
  std::vector<std::string> drafts;
  for (const char* page : {"ani0000.htm", "ani0001.htm", "ani10000.htm"}) {
    const std::string draft = PageDraftPath(folder + page);
    ASSERT_EQ(draft.substr(0, folder.size()), folder);
    const std::string name = draft.substr(folder.size());
    EXPECT_NE(name, page);
    // An extension begins with a dot, which the draft's name lacks.
    for (const char* ext : {".htm", ".HTM", ".*", ".", ".?*", ".htm~"})
      EXPECT_FALSE(MatchesWildcard(std::string("*") + ext, name))
          << name << " matches *" << ext;
    drafts.push_back(draft);
  }
  EXPECT_NE(drafts[0], drafts[1]);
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

}  // namespace
