#include "text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform.h"

namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(TrimTest, RemovesBytesUpToSpaceFromBothEnds) {
  // clang-format off
  const TextCase cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"  abc  ", "abc"},
      {"\t\r\n abc\t\r\n ", "abc"},
      {std::string("\0\x01\x1f" "abc" "\x1f\0", 8), "abc"},
      {"a b\tc", "a b\tc"},                       // blanks inside stay
      {"   \t  ", ""},                             // blanks only
      {"\xA0" "abc" "\xA0", "\xA0" "abc" "\xA0"},  // no-break space is no blank
      {"\x80 x \xFF", "\x80 x \xFF"},
      {"!x!", "!x!"},                              // code 33 is no blank
  };
  // clang-format on
  for (const TextCase& c : cases) {
    EXPECT_EQ(Trim(c.input), c.expected) << "input: " << c.input;
    EXPECT_EQ(TrimView(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(NormalizeArgTest, TrimsThenFoldsToSmallLetters) {
  const TextCase cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  C:\\FOTO\\A.JPG \r\n", "c:\\foto\\a.jpg"},
      {"MiXeD Case", "mixed case"},
      {std::string("\0ABC\0", 5), "abc"},
      {"A\tB\nC", "a\tb\nc"},  // inner control bytes stay
      {"@[`{", "@[`{"},        // the neighbours of A-Z and a-z
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(NormalizeArg(c.input), c.expected) << "input: " << c.input;
}

TEST(NormalizeArgTest, FoldsPolishCapitals) {
  // A-ogonek, C-acute, L-stroke, S-acute, Z-dot, Z-acute, O-acute, N-acute,
  // E-ogonek: bytes of Windows-1250, or UTF-8 in the Windows build, whose
  // texts are held so.
  // clang-format off
  const TextCase cp1250[] = {
      {"\xA0" "ABC" "\xA0", "\xA0" "abc" "\xA0"},
      {"\xA5\xC6\xA3\x8C\xAF\x8F\xD3\xD1\xCA",
       "\xB9\xE6\xB3\x9C\xBF\x9F\xF3\xF1\xEA"},
      {"  \xA3" "ODZ ", "\xB3" "odz"},
  };
  const TextCase utf8[] = {
      {"\xC2\xA0" "ABC" "\xC2\xA0", "\xC2\xA0" "abc" "\xC2\xA0"},
      {"\xC4\x84\xC4\x86\xC5\x81\xC5\x9A\xC5\xBB"
       "\xC5\xB9\xC3\x93\xC5\x83\xC4\x98",
       "\xC4\x85\xC4\x87\xC5\x82\xC5\x9B\xC5\xBC"
       "\xC5\xBA\xC3\xB3\xC5\x84\xC4\x99"},
      {"  \xC5\x81" "ODZ ", "\xC5\x82" "odz"},
  };
  // clang-format on
  const bool utf8_texts = platform::PathSeparator() == '\\';
  for (const TextCase& c : utf8_texts ? utf8 : cp1250)
    EXPECT_EQ(NormalizeArg(c.input), c.expected) << "input: " << c.input;
}

TEST(SpacesTest, GivesThatManySpacesAndNothingBelowOne) {
  const struct {
    std::int32_t count;
    std::string expected;
  } cases[] = {
      {-2147483647 - 1, ""}, {-1, ""}, {0, ""}, {1, " "}, {8, "        "},
  };
  for (const auto& c : cases) EXPECT_EQ(Spaces(c.count), c.expected) << c.count;
  EXPECT_EQ(Spaces(59), std::string(59, ' '));
}

TEST(FoldWindows1250Test, MapsCapitalsToTheirSmallLetters) {
  const struct {
    unsigned char capital;
    unsigned char small;
  } pairs[] = {
      {'A', 'a'},   {'Z', 'z'}, {'M', 'm'}, {0x8A, 0x9A},  // S caron
      {0x8C, 0x9C},                                        // S acute
      {0x8D, 0x9D},                                        // T caron
      {0x8E, 0x9E},                                        // Z caron
      {0x8F, 0x9F},                                        // Z acute
      {0xA3, 0xB3},                                        // L stroke
      {0xA5, 0xB9},                                        // A ogonek
      {0xAA, 0xBA},                                        // S cedilla
      {0xAF, 0xBF},                                        // Z dot above
      {0xBC, 0xBE},                                        // L caron
      {0xC0, 0xE0},                                        // R acute
      {0xC6, 0xE6},                                        // C acute
      {0xCA, 0xEA},                                        // E ogonek
      {0xD0, 0xF0},                                        // D stroke
      {0xD1, 0xF1},                                        // N acute
      {0xD3, 0xF3},                                        // O acute
      {0xD8, 0xF8},                                        // R caron
      {0xDE, 0xFE},                                        // T cedilla
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(FoldWindows1250(std::string(1, static_cast<char>(p.capital))),
              std::string(1, static_cast<char>(p.small)))
        << "byte " << static_cast<int>(p.capital);
  }
}

TEST(FoldWindows1250Test, LeavesEveryOtherByteAlone) {
  const unsigned char unchanged[] = {
      0x00, ' ',  '0',  '@',  '[',  '_',  '`',  'a',  'z',  '{',
      0x7F, 0x9A, 0x9C, 0xB3, 0xB9, 0xBF, 0xE6, 0xF3, 0xFE,  // small letters
      0xA0,                                                  // no-break space
      0xD7,  // multiplication sign, between the capitals
      0xDF,  // sharp s has no capital here
      0xF7,  // division sign
      0xFF,  // dot above
  };
  for (unsigned char b : unchanged) {
    std::string text(1, static_cast<char>(b));
    EXPECT_EQ(FoldWindows1250(text), text) << "byte " << static_cast<int>(b);
  }
}

TEST(FoldWindows1250Test, FoldsAPolishSentence) {
  // A sentence that holds all nine Polish letters, in code page 1250.
  EXPECT_EQ(
      FoldWindows1250("ZA\xAF\xD3\xA3\xC6 G\xCA\x8CL\xA5 JA\x8F\xD1, 42."),
      "za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1, 42.");
}

// Two names that differ in more than letter case must stay apart: a byte
// folds to itself or to a small letter, and only a capital and its own
// small letter share a folded form.
TEST(FoldWindows1250Test, KeepsLengthAndMergesOnlyACapitalWithItsSmallLetter) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string folded = FoldWindows1250(all);
  ASSERT_EQ(folded.size(), all.size());
  EXPECT_EQ(FoldWindows1250(folded), folded);
  for (std::size_t a = 0; a < all.size(); ++a) {
    for (std::size_t b = a + 1; b < all.size(); ++b) {
      if (folded[a] != folded[b]) continue;
      EXPECT_TRUE(folded[a] == all[a] || folded[b] == all[b])
          << "bytes " << a << " and " << b << " fold to one byte of neither";
    }
  }
}

}  // namespace
