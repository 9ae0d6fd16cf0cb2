/*
 * Pins down wildcard matching and the listing order through tables of small cases, then sorts one
 * mixed list. The pair tests check the comparison directly, so a wrong order in the sorted list
 * can be traced to the rule behind it.
 */
#include "folder_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MatchesWildcardTest, StarAndQuestionMarkIgnoringAsciiCase) {
  // The cases with "@" and "[" guard the case folding: "`" and "{" lie 32 above them, just as
  // small letters lie 32 above capitals, so folding by clearing that bit without a range check
  // would make them match.
  const struct {
    std::string pattern;
    std::string name;
    bool matches;
  } cases[] = {
      {"*.jpg", "a.jpg", true},
      {"*.jpg", "B.JPG", true},  // ASCII letters without regard to case
      {"*.JPG", "b.jpg", true},
      {"*.jpg", ".jpg", true},  // "*" may stand for nothing
      {"*.jpg", ".hidden.jpg", true},
      {"*.jpg", "a.jpg.bak", false},
      {"*.jpg", "a.jpeg", false},
      {"*.jpg", "ajpg", false},
      {"*.jpg", "a.jp", false},
      {"*.jpg", "", false},
      {"*.jpg", "x.jpg.jpg", true},  // the star has to give back a ".jpg"
      {"*.jpg", "a.jpgjpg", false},
      {"*.j?g", "a.jpg", true},
      {"*.j?g", "a.jjg", true},
      {"*.j?g", "a.jg", false},  // "?" is exactly one byte
      {"*.j?g", "a.jxxg", false},
      {"*.?", "a.b", true},
      {"*.?", "a.", false},
      {"*", "", true},
      {"*", "anything", true},
      {"**.jpg", "a.jpg", true},
      {"*.*", "a.b", true},
      {"*.*", "ab", false},
      {"*.jp*", "a.jpeg", true},
      {"*.", "a.", true},
      {"*.", "a.b", false},
      {"*.\xC5\x82", "a.\xC5\x82", true},  // bytes above 127 compared exactly
      {"*.\xC5\x82", "a.\xC5\xA2", false},
      {"*.\xB3", "a.\xA3", false},  // no folding beyond ASCII
      {"*.[a]", "x.[A]", true},
      {"*.@", "x.`", false},  // not letters: exact
      {"*.[", "x.{", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches)
        << "pattern " << c.pattern << " name " << c.name;
  }
}

TEST(FolderSearchOrderTest, AsciiLettersAsCapitalsThenByteOrder) {
  // Folding to capitals rather than small letters matters for the bytes between "Z" and "a":
  // "z.jpg" counts as "Z" (0x5A) and so precedes "_" (0x5F).
  const struct {
    std::string first;
    std::string second;
  } ordered[] = {
      {"a.jpg", "B.jpg"},
      {"A.jpg", "b.jpg"},
      {"Z.jpg", "_.jpg"},  // "_" stands after the capitals, before "a"
      {"z.jpg", "_.jpg"},
      {"[.jpg", "_.jpg"},
      {"Z.jpg", "[.jpg"},
      {".h.jpg", "1.jpg"},
      {"1.jpg", "a.jpg"},
      {"_.jpg", "~.jpg"},
      {"a.jpg", "ab.jpg"},  // "." before "B"
      {"ab", "AB_"},        // a prefix comes first
      {"A.jpg", "a.jpg"},   // same but for case: byte order
      {"aB.jpg", "ab.jpg"},
      {"z.jpg", "\xC5\x82.jpg"},  // bytes above 127 after ASCII
  };
  for (const auto& o : ordered) {
    EXPECT_TRUE(ComesFirstInFolderSearch(o.first, o.second))
        << o.first << " before " << o.second;
    // Each pair is also asked the other way round, since a comparison that said yes both ways
    // would break std::sort.
    EXPECT_FALSE(ComesFirstInFolderSearch(o.second, o.first))
        << o.second << " not before " << o.first;
  }
  // A name must not come before itself either; std::sort relies on that for equal elements.
  EXPECT_FALSE(ComesFirstInFolderSearch("a.jpg", "a.jpg"));
}

TEST(FolderSearchOrderTest, SortsAListAsANtfsFolderSearchReturnsIt) {
  // Digits compare as plain bytes, so "10.jpg" precedes "2.jpg". "A.jpg" and "a.jpg" differ only
  // in case and fall to the byte-order tie break, which leaves just one valid result although
  // std::sort is not stable.
  std::vector<std::string> names = {"c.jpg", "_u.jpg", "B.JPG", "a.jpg",
                                    "Z.jpg", ".h.jpg", "A.jpg", "10.jpg",
                                    "2.jpg", "ab.jpg", "~.jpg", "[x].jpg"};
  SortInFolderSearchOrder(names);
  const std::vector<std::string> expected = {
      ".h.jpg", "10.jpg", "2.jpg", "A.jpg",   "a.jpg",  "ab.jpg",
      "B.JPG",  "c.jpg",  "Z.jpg", "[x].jpg", "_u.jpg", "~.jpg"};
  EXPECT_EQ(names, expected);
}

}  // namespace
