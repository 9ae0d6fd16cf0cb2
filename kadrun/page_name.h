// Naming the slide pages.
#ifndef KADRUN_PAGE_NAME_H_
#define KADRUN_PAGE_NAME_H_

#include <string>
#include <string_view>

// Zeros in front of `digits` up to `width` characters (at most twenty); a
// longer text comes back unchanged, never cut.
std::string PadLeftZeros(int width, std::string_view digits);

// "ani" + the position with at least four digits + ".htm".
std::string PageName(long long position);

#endif  // KADRUN_PAGE_NAME_H_
