// A test build's clock: the day FIXED_LOCAL_DATE names ("2027-09-15"),
// linked in place of the platform's LocalDate, so that a test can make a
// page on any day of the year. Only test builds read it; the programs read
// no setting.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform.h"

namespace {

// Takes the number at the start of `text`, and the "-" after it.
bool TakeNumber(std::string_view& text, int& number) {
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return true;
}

}  // namespace

platform::Date platform::LocalDate() {
  const char* given = std::getenv("FIXED_LOCAL_DATE");
  std::string_view text = given ? given : "";
  Date date{};
  if (!TakeNumber(text, date.year) || !TakeNumber(text, date.month) ||
      !TakeNumber(text, date.day) || !text.empty()) {
    (void)std::fputs("FIXED_LOCAL_DATE: a date as yyyy-mm-dd is wanted\n",
                     stderr);
    std::exit(2);
  }
  return date;
}
