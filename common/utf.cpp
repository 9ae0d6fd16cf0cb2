/*
 * Converts between UTF-8 and UTF-16 one code point at a time, keeping no state between calls.
 * DecodeAt alone judges UTF-8 bytes: Utf8ToUtf16 and IsValidUtf8 advance by the length it returns
 * and differ in how they treat a 0. The other way, Utf16ToUtf8 joins surrogate pairs and hands
 * each code point to AppendUtf8.
 */
#include "utf.h"

#include <algorithm>

namespace utf {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::size_t DecodeAt(std::string_view text, std::size_t at,
                     char32_t* code_point) {
  const auto byte = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[i]));
  };
  // Read without a check, so `at` must lie below text.size().
  const char32_t lead = byte(at);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  std::size_t length = 0;
  // `least` is the smallest code point that needs this length: E0 80 AF yields 2F, below 800, and
  // is refused as overlong.
  char32_t value = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF) return 0;
  *code_point = value;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t cp = 0;
    const std::size_t length = DecodeAt(text, at, &cp);
    // DecodeAt lets surrogates through, so the strict check has to turn them away here.
    if (length == 0 || IsHighSurrogate(cp) || IsLowSurrogate(cp)) return false;
    at += length;
  }
  return true;
}

void AppendUtf8(char32_t code_point, std::string* out) {
  const auto put = [out](char32_t bits) {
    out->push_back(static_cast<char>(bits));
  };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string utf16;
  utf16.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t cp = 0;
    const std::size_t length = DecodeAt(utf8, at, &cp);
    // Only one byte is skipped, so a good character right after a broken sequence survives: E2 82
    // 78 gives two U+FFFD, then x.
    if (length == 0) {
      utf16.push_back(static_cast<char16_t>(kReplacement));
      ++at;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 less 10000 is F600: its top ten bits, 3D, give D83D and its low ten, 200, give
      // DE00.
      utf16.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      utf16.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      utf16.push_back(static_cast<char16_t>(cp));
    }
    at += length;
  }
  return utf16;
}

std::string Utf16ToUtf8(std::u16string_view utf16, LoneSurrogate lone) {
  std::string utf8;
  utf8.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (IsHighSurrogate(cp) && i + 1 < utf16.size() &&
        IsLowSurrogate(utf16[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      // The low surrogate is used up; without this step it would be converted again as a lone one.
      ++i;
    } else if (lone == LoneSurrogate::kReplace &&
               (IsHighSurrogate(cp) || IsLowSurrogate(cp))) {
      cp = kReplacement;
    }
    AppendUtf8(cp, &utf8);
  }
  return utf8;
}

std::size_t CompleteUnits(std::u16string_view utf16) {
  // A low surrogate at the end is still counted, since no later unit could complete it.
  if (!utf16.empty() && IsHighSurrogate(utf16.back())) return utf16.size() - 1;
  return utf16.size();
}

}  // namespace utf
