// The clock on POSIX, apart from the rest of the platform layer: a test
// build links a date of its own in its place (tests/tools/fixed_date.cpp).
#include <ctime>

#include "platform.h"

namespace platform {

Date LocalDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace platform
