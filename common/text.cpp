/*
 * Trims, pads, folds and formats byte strings. TrimView finds the bounds that Trim copies and
 * NormalizeArg passes on to the platform's lower-case mapping. FoldWindows1250 does without the
 * platform: it looks each byte up in a constant table built at compile time.
 */
#include "text.h"

#include <array>

#include "platform.h"

std::string_view TrimView(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  // The view shares the caller's bytes and must not outlive them; blanks alone give an empty one.
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string Spaces(std::int32_t count) {
  // Tested before the cast, since -1 as size_t would ask for an enormous string.
  return count > 0 ? std::string(static_cast<size_t>(count), ' ')
                   : std::string();
}

std::string NormalizeArg(std::string_view text) {
  return platform::LowerCase(TrimView(text));
}

namespace {

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (std::size_t i = 0; i < 256; ++i)
    table[i] = static_cast<unsigned char>(i);
  for (std::size_t c = 'A'; c <= 'Z'; ++c)
    table[c] = static_cast<unsigned char>(c + 32);
  // Capitals of Windows-1250 outside the C0..DE block, with their small pair.
  constexpr unsigned char pairs[][2] = {
      {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F},
      {0xA3, 0xB3}, {0xA5, 0xB9}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xBC, 0xBE},
  };
  // These pairs have no common distance (8A to 9A is 16, A5 to B9 is 20), so each is written out.
  for (const auto& pair : pairs) table[pair[0]] = pair[1];
  // C0..DE are capitals whose small letters stand 32 higher; D7 is the
  // multiplication sign.
  for (std::size_t c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) table[c] = static_cast<unsigned char>(c + 32);
  return table;
}

constexpr auto kFold1250 = MakeFoldTable();

}  // namespace

std::string FoldWindows1250(std::string_view text) {
  std::string folded(text);
  // Plain char may be signed: without the inner cast, byte A5 would index at -91.
  for (char& c : folded)
    c = static_cast<char>(kFold1250[static_cast<unsigned char>(c)]);
  return folded;
}

std::string DecimalText(long long value) { return std::to_string(value); }

std::string EnglishMonthName(int month) {
  static const char* const kNames[] = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "";
}
