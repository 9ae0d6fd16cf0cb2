/*
 * Builds page file names by zero-padding the decimal text of a position.
 */
#include "page_name.h"

#include "text.h"

std::string PadLeftZeros(int width, std::string_view digits) {
  // Signed arithmetic: width 4 with five digits gives -1, hence no zeros.
  long long missing =
      static_cast<long long>(width) - static_cast<long long>(digits.size());
  if (missing > 20) missing = 20;
  std::string padded = missing > 0
                           ? std::string(static_cast<std::size_t>(missing), '0')
                           : std::string();
  padded.append(digits);
  return padded;
}

std::string PageName(long long position) {
  return "ani" + PadLeftZeros(4, DecimalText(position)) + ".htm";
}
