// Trimming and folding: the length is that of the trimmed text, folding
// twice changes nothing more, no blank is left at either end, and ASCII
// folds the one way it should.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

bool Blank(unsigned char c) { return c <= 32; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string normal = NormalizeArg(text);

  size_t begin = 0, end = size;
  while (begin < end && Blank(data[begin])) ++begin;
  while (end > begin && Blank(data[end - 1])) --end;
  Check(normal.size() == end - begin);
  Check(NormalizeArg(normal) == normal);
  Check(Trim(text) == text.substr(begin, end - begin));
  if (!normal.empty()) {
    Check(!Blank(static_cast<unsigned char>(normal.front())));
    Check(!Blank(static_cast<unsigned char>(normal.back())));
  }
  for (size_t i = 0; i < normal.size(); ++i) {
    const unsigned char in = data[begin + i];
    const unsigned char out = static_cast<unsigned char>(normal[i]);
    if (in >= 'A' && in <= 'Z')
      Check(out == in + 32);
    else if (in < 128)
      Check(out == in);  // nothing else of ASCII changes
    else
      Check(out >= 128);  // a letter beyond ASCII stays beyond it
  }
  return 0;
}
