// The clock on Windows, apart from the rest of the platform layer: a test
// build links a date of its own in its place (tests/tools/fixed_date.cpp).
#include "platform_win32.h"

namespace platform {

Date LocalDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Date{now.wYear, now.wMonth, now.wDay};
}

}  // namespace platform
