/*
 * Reads a delay answer in one pass from left to right: blanks, sign, base prefix, digits.
 * AcceptedDelay builds on that conversion and gives "3" when it yields nothing or a value below 1.
 */
#include "delay.h"

#include "text.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ConvertInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < text.size() && text[i] == '0' &&
             (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with no digits behind it stops here, so "-" and "0x" do not convert.
  if (i == text.size()) return std::nullopt;

  std::uint64_t magnitude = 0;
  const std::uint64_t base = hex ? 16 : 10;
  // Hexadecimal takes the full 32 bits; decimal stops at the signed limit.
  const std::uint64_t limit =
      hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  for (; i < text.size(); ++i) {
    int digit = hex ? HexDigit(text[i])
                    : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    // Tested after each digit, so the next multiplication starts from at most 32 bits and cannot
    // overflow 64, however long the text.
    if (magnitude > limit) return std::nullopt;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  // Unsigned negation wraps: "-$1" becomes 0xFFFFFFFF, which reads as -1.
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::string AcceptedDelay(std::string_view answer) {
  std::optional<std::int32_t> seconds = ConvertInteger(answer);
  if (answer.empty() || !seconds || *seconds < 1) return "3";
  return DecimalText(*seconds);
}
