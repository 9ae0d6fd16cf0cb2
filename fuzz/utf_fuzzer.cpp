// UTF-8 and UTF-16: whatever the bytes, converting to UTF-16 and back gives
// well-formed text where the input was well-formed, the input itself; any
// units, read as UTF-16 pairs, come back unchanged through the kept form of
// lone surrogates; the replacing form is always strictly valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "utf.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string wide = utf::Utf8ToUtf16(bytes);
  const std::string back = utf::Utf16ToUtf8(wide);
  if (utf::IsValidUtf8(bytes)) Check(back == bytes);
  Check(utf::Utf8ToUtf16(back) == wide);
  Check(utf::IsValidUtf8(utf::Utf16ToUtf8(wide, utf::LoneSurrogate::kReplace)));

  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2)
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  Check(utf::Utf8ToUtf16(utf::Utf16ToUtf8(units)) == units);
  const std::string replaced =
      utf::Utf16ToUtf8(units, utf::LoneSurrogate::kReplace);
  Check(utf::IsValidUtf8(replaced));
  const size_t complete = utf::CompleteUnits(units);
  Check(complete == units.size() ||
        (complete + 1 == units.size() && utf::IsHighSurrogate(units.back())));
  return 0;
}
