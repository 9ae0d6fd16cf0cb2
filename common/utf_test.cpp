#include "utf.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace {

using utf::LoneSurrogate;

// The boundaries where a code point's UTF-8 form changes length, each way.
TEST(UtfTest, EveryLengthBoundaryRoundTrips) {
  struct Case {
    char32_t code_point;
    const char* utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {0x00, "", u""},  // filled in below: a NUL is a character too
      {0x7F, "\x7F", u"\x7F"},
      {0x80, "\xC2\x80", u"\x80"},
      {0x7FF, "\xDF\xBF", u"\x7FF"},
      {0x800, "\xE0\xA0\x80", u"\x800"},
      {0xD7FF, "\xED\x9F\xBF", u"\xD7FF"},
      {0xE000, "\xEE\x80\x80", u"\xE000"},
      {0xFFFF, "\xEF\xBF\xBF", u"\xFFFF"},
      {0x10000, "\xF0\x90\x80\x80", u"\xD800\xDC00"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
  };
  for (const Case& c : cases) {
    const std::string utf8 =
        c.code_point == 0 ? std::string(1, '\0') : std::string(c.utf8);
    const std::u16string utf16 =
        c.code_point == 0 ? std::u16string(1, u'\0') : c.utf16;
    std::string appended;
    utf::AppendUtf8(c.code_point, &appended);
    EXPECT_EQ(appended, utf8)
        << std::hex << static_cast<std::uint32_t>(c.code_point);
    char32_t decoded = 0;
    EXPECT_EQ(utf::DecodeAt(utf8, 0, &decoded), utf8.size());
    EXPECT_EQ(static_cast<std::uint32_t>(decoded),
              static_cast<std::uint32_t>(c.code_point));
    EXPECT_EQ(utf::Utf8ToUtf16(utf8), utf16)
        << std::hex << static_cast<std::uint32_t>(c.code_point);
    EXPECT_EQ(utf::Utf16ToUtf8(utf16), utf8)
        << std::hex << static_cast<std::uint32_t>(c.code_point);
    EXPECT_TRUE(utf::IsValidUtf8(utf8));
  }
}

// Each byte that starts no sequence becomes one U+FFFD, and the bytes after
// it are read afresh.
TEST(UtfTest, MalformedBytesBecomeReplacements) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"a\xFF"
       "b",
       u"a\xFFFD"
       u"b"},
      {"\xC0\xAF", u"\xFFFD\xFFFD"},                      // overlong "/"
      {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},            // overlong "/"
      {"\xE0\x9F\xBF", u"\xFFFD\xFFFD\xFFFD"},            // overlong U+07FF
      {"\xF0\x8F\xBF\xBF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // overlong U+FFFF
      {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // past U+10FFFF
      {"\xF5\x80", u"\xFFFD\xFFFD"},
      {"\x80", u"\xFFFD"},              // a stray continuation
      {"c\xE2\x82", u"c\xFFFD\xFFFD"},  // cut short at the end
      {"\xE2\x82"
       "x",
       u"\xFFFD\xFFFD"
       u"x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf::Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_FALSE(utf::IsValidUtf8(c.utf8));
  }
}

TEST(UtfTest, LoneSurrogatesKeepTheirFormOrBecomeReplacements) {
  const struct {
    std::u16string utf16;
    std::string kept;
    std::string replaced;
  } cases[] = {
      {u"a\xD83D", "a\xED\xA0\xBD", "a\xEF\xBF\xBD"},
      {u"\xDE00z", "\xED\xB8\x80z", "\xEF\xBF\xBDz"},
      {u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf::Utf16ToUtf8(c.utf16), c.kept);
    EXPECT_EQ(utf::Utf16ToUtf8(c.utf16, LoneSurrogate::kReplace), c.replaced);
    // The kept form goes back to the very same units: names survive.
    EXPECT_EQ(utf::Utf8ToUtf16(c.kept), c.utf16);
    EXPECT_TRUE(utf::IsValidUtf8(c.replaced));
  }
  EXPECT_FALSE(utf::IsValidUtf8("\xED\xA0\xBD"));
  EXPECT_FALSE(utf::IsValidUtf8("\xED\xB8\x80"));
}

TEST(UtfTest, AHighSurrogateAtTheEndWaitsForItsPartner) {
  EXPECT_EQ(utf::CompleteUnits(u"ab\xD83D"), 2u);
  EXPECT_EQ(utf::CompleteUnits(u"ab\xD83D\xDE00"), 4u);
  EXPECT_EQ(utf::CompleteUnits(u"ab\xDE00"), 3u);
  EXPECT_EQ(utf::CompleteUnits(u""), 0u);
  EXPECT_TRUE(utf::IsAscii("plain text\x7F"));
  EXPECT_FALSE(utf::IsAscii("\xC5\x82"));
}

// A reader that meets a sequence cut by the end of a block must know how
// many bytes to wait for, and which bytes lead nothing at all.
TEST(UtfTest, TheLeadByteTellsTheSequenceLength) {
  const std::pair<unsigned char, std::size_t> cases[] = {
      {0x00, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 0},
      {0xC1, 0}, {0xC2, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3},
      {0xF0, 4}, {0xF4, 4}, {0xF5, 0}, {0xFF, 0},
  };
  for (const auto& [lead, length] : cases)
    EXPECT_EQ(utf::SequenceLength(static_cast<char>(lead)), length)
        << std::hex << static_cast<int>(lead);
  // Every sequence DecodeAt takes is as long as its lead says.
  for (const char* text : {"\xC5\x81", "\xE2\x82\xAC", "\xF0\x9F\x93\xB7"}) {
    char32_t cp = 0;
    EXPECT_EQ(utf::DecodeAt(text, 0, &cp), utf::SequenceLength(text[0]));
  }
}

}  // namespace
