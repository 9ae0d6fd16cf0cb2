// The delay answer: the run time's integer conversion and the rule that
// turns an answer into the seconds a page waits.
#ifndef KADRUN_DELAY_H_
#define KADRUN_DELAY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Leading spaces, an optional sign, then decimal digits or hexadecimal ones
// behind "$", "x", "X", "0x" or "0X"; nothing may follow. Signed 32-bit
// range, a hexadecimal value with its top bit set reads as negative. Empty
// when the text does not convert.
std::optional<std::int32_t> ConvertInteger(std::string_view text);

// The seconds as a refresh instruction understands them: the accepted value
// in plain decimal, or "3" for an empty, unconvertible or non-positive answer.
std::string AcceptedDelay(std::string_view answer);

#endif  // KADRUN_DELAY_H_
