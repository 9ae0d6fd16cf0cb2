// The delay conversion against a model written straight from its rules:
// leading spaces, a sign, decimal digits or hexadecimal ones behind "$", "x",
// "X", "0x" or "0X", nothing after them, within 32 bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "delay.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'z')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z')
    value = c - 'A' + 10;
  return value < base ? value : -1;
}

std::optional<std::int32_t> Model(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  text.remove_prefix(i);
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with("$") || text.starts_with("x") || text.starts_with("X")) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (DigitValue(c, base) < 0) return std::nullopt;
  // Leading zeros carry no value; more significant digits than 32 bits hold
  // is out of range at once.
  text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
  if (text.size() > (base == 16 ? 8u : 10u)) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : text) magnitude = magnitude * base + DigitValue(c, base);
  if (base == 16) {
    // All 32 bits are the value's; the top one makes it negative.
    std::int64_t value =
        magnitude >= 0x80000000LL ? magnitude - 0x100000000LL : magnitude;
    if (negative) value = -value;
    if (value == 0x80000000LL) value = -value;  // -(-2^31) wraps to itself
    return static_cast<std::int32_t>(value);
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> got = ConvertInteger(text);
  Check(got == Model(text));

  const std::string delay = AcceptedDelay(text);
  if (got && *got >= 1)
    Check(delay == std::to_string(*got));
  else
    Check(delay == "3");

  // Every value of the range comes back from its own decimal text.
  if (size >= 4) {
    std::int32_t value;
    __builtin_memcpy(&value, data, sizeof value);
    Check(ConvertInteger(std::to_string(value)) == value);
  }
  return 0;
}
