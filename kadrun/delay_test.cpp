/*
 * Pins down the delay conversion and the fallback rule with two tables of texts and expected
 * results. The first table covers what converts, what does not and both ends of the 32-bit range.
 * The second checks the text that AcceptedDelay hands on.
 */
#include "delay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr std::int32_t kMax = 2147483647;
// The literal 2147483648 does not fit a 32-bit int, and a minus sign applies only after the
// literal is read, so the lowest value is built by subtraction.
constexpr std::int32_t kMin = -2147483647 - 1;

TEST(ConvertIntegerTest, RunTimeIntegerConversion) {
  const struct {
    // A std::string keeps the NUL in the row built with length 2; a plain C string would end at
    // "5" and convert.
    std::string text;
    // The optional tells a converted 0 from a text that does not convert.
    std::optional<std::int32_t> value;
  } cases[] = {
      // Decimal, with leading spaces and a sign.
      {"0", 0},
      {"5", 5},
      {"   5", 5},
      {"+05", 5},
      {"-5", -5},
      {"007", 7},
      {"0000000000000000000042", 42},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      // Hexadecimal behind "$", "x", "X", "0x" or "0X".
      {"$A", 10},
      {"$a", 10},
      {"x1F", 31},
      {"X10", 16},
      {"0x0A", 10},
      {"0X0a", 10},
      {"  +$10", 16},
      {"-$1", -1},
      {"$00000000001", 1},
      {"$7FFFFFFF", kMax},
      {"$80000000", kMin},  // top bit set reads as negative
      {"$FFFFFFFF", -1},
      // Not converting.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"- 5", std::nullopt},
      {"5 ", std::nullopt},   // trailing space
      {"\t5", std::nullopt},  // only code 32 leads
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"0x", std::nullopt},
      {"$G", std::nullopt},
      {"$ 1", std::nullopt},
      {"0x1 ", std::nullopt},
      {"$-1", std::nullopt},
      {std::string("5\0", 2), std::nullopt},
      // Outside the signed 32-bit range.
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConvertInteger(c.text), c.value) << "text: \"" << c.text << "\"";
}

// "$80000000" does convert, but to a negative value, so it gets "3" from the test for values below
// 1; "2147483648" gets it because it does not convert at all.
TEST(AcceptedDelayTest, DecimalValueOrThree) {
  const struct {
    std::string answer;
    std::string seconds;
  } cases[] = {
      {"", "3"},          {" ", "3"},           {"0", "3"},
      {"-1", "3"},        {"-2147483648", "3"}, {"abc", "3"},
      {"5 ", "3"},        {"\t5", "3"},         {"2147483648", "3"},
      {"$80000000", "3"},  // negative
      {"$FFFFFFFF", "3"}, {"1", "1"},           {"5", "5"},
      {"  5", "5"},  // written without the spaces,
      {"007", "7"},  // the zeros,
      {"+05", "5"},  // the sign,
      {"$A", "10"},  // or the hexadecimal form
      {"0x0A", "10"},     {"x1f", "31"},        {"2147483647", "2147483647"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AcceptedDelay(c.answer), c.seconds)
        << "answer: \"" << c.answer << "\"";
}

}  // namespace
