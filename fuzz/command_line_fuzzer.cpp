// The raw command-line splitter: whatever the text, the argument it cuts out
// holds no double quote, never grows beyond the text, and agrees with plain
// splitting at blanks wherever no quote is involved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_line.h"

namespace {

bool IsSeparator(unsigned char c) { return c >= 1 && c <= 32; }

// The second blank-separated word of a quote-free text that ends at a NUL.
std::string SecondWord(std::string_view text) {
  size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  size_t i = 0;
  std::string word;
  for (int n = 0; n < 2; ++n) {
    while (i < text.size() && IsSeparator(static_cast<unsigned char>(text[i])))
      ++i;
    word.clear();
    while (i < text.size() && !IsSeparator(static_cast<unsigned char>(text[i])))
      word += text[i++];
  }
  return word;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string argument = FirstArgumentOfCommandLine(text);

  Check(argument.find('"') == std::string::npos);
  Check(argument.find('\0') == std::string::npos);
  Check(argument.size() <= text.size());
  if (text.find('"') == std::string::npos) Check(argument == SecondWord(text));

  // An empty quoted argument in front changes nothing.
  Check(FirstArgumentOfCommandLine("p \"\" " + text) ==
        FirstArgumentOfCommandLine("p " + text));

  // Any bytes between quotes arrive as they are, blanks included, and the
  // stretches on either side join them without a gap.
  std::string inner, word;
  for (char c : text) {
    if (c != '"' && c != '\0') inner += c;
    if (static_cast<unsigned char>(c) > 32 && c != '"') word += c;
  }
  const std::string left = word.substr(0, word.size() / 2);
  const std::string right = word.substr(word.size() / 2);
  Check(FirstArgumentOfCommandLine("prog \"" + inner + "\"") == inner);
  Check(FirstArgumentOfCommandLine("\"my prog\" \"" + inner) == inner);
  // (An empty quoted stretch standing alone is skipped, not an argument.)
  std::string joined = left + inner + right;
  if (left.empty() && inner.empty() && right.empty()) joined = "next";
  Check(FirstArgumentOfCommandLine("prog " + left + "\"" + inner + "\"" +
                                   right + " next") == joined);
  return 0;
}
