#include "input_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// The text fed in blocks cut at every place (two blocks), and a byte at a
// time: each must give what the whole text at once gives.
std::vector<std::vector<std::string>> Splits(const std::string& text) {
  std::vector<std::vector<std::string>> splits;
  for (std::size_t cut = 0; cut <= text.size(); ++cut)
    splits.push_back({text.substr(0, cut), text.substr(cut)});
  std::vector<std::string> bytes;
  for (char c : text) bytes.emplace_back(1, c);
  splits.push_back(bytes);
  return splits;
}

TEST(InputTextTest, TheMarkTellsTheByteForm) {
  const struct {
    std::string start;
    ByteForm form;
  } cases[] = {
      {"", ByteForm::kAsStored},
      {"Imie;", ByteForm::kAsStored},
      {"\xEF\xBB\xBF", ByteForm::kUtf8Marked},
      {"\xEF\xBB\xBFx", ByteForm::kUtf8Marked},
      {"\xEF\xBB", ByteForm::kAsStored},  // a mark cut short is text
      {"\xFF\xFE", ByteForm::kUtf16Le},
      {"\xFF\xFEx", ByteForm::kUtf16Le},
      {"\xFE\xFF", ByteForm::kUtf16Be},
      {"\xFF", ByteForm::kAsStored},
      {"\xFE\xFE", ByteForm::kAsStored},
      {"\xBB\xEF\xBF", ByteForm::kAsStored},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ByteFormOf(c.start), c.form) << testing::PrintToString(c.start);
  EXPECT_EQ(MarkLength(ByteForm::kAsStored), 0U);
  EXPECT_EQ(MarkLength(ByteForm::kUtf8Marked), 3U);
  EXPECT_EQ(MarkLength(ByteForm::kUtf16Le), 2U);
  EXPECT_EQ(MarkLength(ByteForm::kUtf16Be), 2U);
}

std::string Decoded(ByteForm form, const std::vector<std::string>& blocks) {
  Utf16Decoder decoder = DecoderFor(form);
  std::string text;
  for (const std::string& block : blocks) text += DecodeUtf16(decoder, block);
  return text + FinishUtf16(decoder);
}

// Little-endian units of UTF-16 as bytes, and their big-endian twin.
std::string Le(const std::u16string& units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string Be(const std::u16string& units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

TEST(InputTextTest, Utf16BecomesUtf8WhereverTheBlocksEnd) {
  const struct {
    std::u16string units;
    std::string extra;  // bytes after the units: half a unit
    std::string utf8;
  } cases[] = {
      {u"", "", ""},
      {u"a;b\r\n", "", "a;b\r\n"},
      {u"Imi\u0119;\u0141ukasz\r\n\u0141\u00f3d\u017a", "",
       "Imi\xC4\x99;\xC5\x81ukasz\r\n\xC5\x81\xC3\xB3"
       "d\xC5\xBA"},
      {u"\U0001F4F7;x", "", "\xF0\x9F\x93\xB7;x"},  // a pair: one character
      // Unpaired surrogates, and half a unit at the end, are U+FFFD.
      {u"a\xD83D", "", "a\xEF\xBF\xBD"},
      {u"\xDC37"
       "b",
       "",
       "\xEF\xBF\xBD"
       "b"},
      {u"\xD83Dx\xDC37", "", "\xEF\xBF\xBDx\xEF\xBF\xBD"},
      {u"\xD83D\xD83D\xDC37", "", "\xEF\xBF\xBD\xF0\x9F\x90\xB7"},
      {u"ab", "c", "ab\xEF\xBF\xBD"},
      {u"\xD83D", "c", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::u16string(u"\x1A\0\xFFFF", 3), "",
       std::string("\x1A\0\xEF\xBF\xBF", 5)},
  };
  for (const auto& c : cases) {
    for (ByteForm form : {ByteForm::kUtf16Le, ByteForm::kUtf16Be}) {
      const std::string raw =
          (form == ByteForm::kUtf16Le ? Le(c.units) : Be(c.units)) + c.extra;
      for (const auto& blocks : Splits(raw))
        EXPECT_EQ(Decoded(form, blocks), c.utf8)
            << testing::PrintToString(raw) << " in " << blocks.size()
            << " blocks, the first of " << blocks.front().size() << " bytes";
    }
  }
}

TEST(InputTextTest, ABlockGivesNoMoreUtf8ThanItsBoundAllows) {
  // Three bytes a unit is the most, and a unit held from the block before
  // adds one more.
  Utf16Decoder decoder = DecoderFor(ByteForm::kUtf16Le);
  EXPECT_EQ(DecodeUtf16(decoder, std::string("\x00\x08\x00", 3)),
            "\xE0\xA0\x80");
  std::string block(1, '\x08');
  block += Le(std::u16string(1000, u'\x800'));
  block += '\x01';
  EXPECT_EQ(DecodeUtf16(decoder, block).size(), 3003U);
  EXPECT_LE(3003U, MostUtf8Bytes(block.size()));
  EXPECT_EQ(FinishUtf16(decoder), "\xEF\xBF\xBD");  // the last half unit
}

TEST(InputTextTest, DataLinesDecideUtf8AsTheRowLoopReadsThem) {
  const struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", false},
      {"Imie;Nazwisko\r\nAla;Kot\r\n", false},  // ASCII stays as it is
      {"Imi\xC4\x99;Nazwisko\r\n\xC5\x81ukasz;\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87\r\n",
       true},
      {"Imie;Miasto\r\nAla;Krakow\r\nZofia;\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       true},
      {"Imi\xC4\x99;x\r\n\xB3\xF3"
       "d\xBC;y\r\n",
       false},                                 // windows-1250
      {"\xC5\x81ukasz;Krak\xF3w\r\n", false},  // one 1250 byte among UTF-8
      {"\xF0\x9F\x93\xB7\n", true},
      // Not UTF-8: cut sequences, overlong forms, surrogates, beyond U+10FFFF.
      {"\xC5\r\n\x81\n", false},
      {"\xE2\x82", false},
      {"\xC0\x80\n", false},
      {"\xED\xA0\x80\n", false},
      {"\xF4\x90\x80\x80\n", false},
      {"\x81\n", false},
      // A lone CR is no part of the line, so the sequence around it is whole.
      {"\xC5\r\x81\n", true},
      // Only the data counts: an end mark at a line's start ends it, one
      // inside a line cuts that line up to its break or a further mark.
      {"a\n\x1A\xC5\x81\n", false},
      {"\xC5\x81\n\x1A\xB3\n", true},
      {"\xC5\x81\x1A\xB3\r\n\xC4\x99\n", true},
      {"\xC5\x81\x1A\xB3\x1A\n\xB3", true},
      {"\xC5\x81\n\r\x1A\xB3\n", true},
      {"\xC5\x1A\x81\n", false},  // the mark cuts the sequence
      {"\x1A\xC5\x81", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataLinesAreUtf8(c.bytes), c.utf8)
        << testing::PrintToString(c.bytes);
    for (const auto& blocks : Splits(c.bytes)) {
      Utf8LinesCheck check;
      for (const std::string& block : blocks) CheckBlock(check, block);
      EXPECT_EQ(LinesAreUtf8(check), c.utf8)
          << testing::PrintToString(c.bytes) << " in " << blocks.size()
          << " blocks, the first of " << blocks.front().size() << " bytes";
    }
  }
}

TEST(InputTextTest, TheCheckIsDecidedAtTheFirstBadLineOrTheEndOfTheData) {
  Utf8LinesCheck check;
  CheckBlock(check, "\xC5\x81;a\r\n");
  EXPECT_FALSE(CheckIsDecided(check));
  CheckBlock(check, "\xB3;b\r\n");
  EXPECT_TRUE(CheckIsDecided(check));
  EXPECT_FALSE(LinesAreUtf8(check));
  CheckBlock(check, "\xC5\x81\n");  // nothing after it counts
  EXPECT_FALSE(LinesAreUtf8(check));

  Utf8LinesCheck ended;
  CheckBlock(ended, "\xC5\x81\n\x1A");
  EXPECT_TRUE(CheckIsDecided(ended));
  CheckBlock(ended, "\xB3\n");
  EXPECT_TRUE(LinesAreUtf8(ended));
}

}  // namespace
