// Cutting a line into fields. The first input byte picks the separator, the
// rest is the line, held in a buffer of exactly its size so that a read past
// its end is caught. Whatever the line: the column count is the number of
// separators plus one (0 for a blank line), every cut ends inside the line,
// no field holds the separator, and the trimmed fields are the trimmed
// pieces between separators, the last one repeated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() &&
          part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string separator = (data[0] & 1) ? "#" : ";";
  const size_t length = size - 1;
  std::unique_ptr<char[]> buffer(new char[length ? length : 1]);
  std::memcpy(buffer.get(), data + 1, length);
  const std::string_view line(buffer.get(), length);

  Check(ChooseSeparator(line) ==
        (line.find('#') != std::string_view::npos ? "#" : ";"));

  const std::string_view trimmed = Trimmed(line);
  std::vector<std::string_view> pieces;
  for (size_t from = 0;;) {
    size_t at = trimmed.find(separator[0], from);
    pieces.push_back(Trimmed(trimmed.substr(from, at - from)));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }

  const std::int64_t columns = CountColumns(separator, line);
  if (trimmed.empty()) {
    Check(columns == 0);
  } else {
    Check(columns == static_cast<std::int64_t>(pieces.size()));
  }

  // Beyond the column count too: the last piece keeps coming back.
  std::string_view rest = line;
  const std::int64_t cuts = (columns > 0 ? columns : 1) + 3;
  for (std::int64_t i = 0; i < cuts; ++i) {
    const size_t before = rest.size();
    const std::string_view field = TakeField(separator, rest);
    Check(Inside(field, line));
    Check(Inside(rest, line));
    Check(rest.size() <= before);
    Check(field.find(separator[0]) == std::string_view::npos);
    const size_t piece =
        std::min<size_t>(static_cast<size_t>(i), pieces.size() - 1);
    Check(Trimmed(field) ==
          (trimmed.empty() ? std::string_view() : pieces[piece]));
  }

  // Without a separator nothing is cut, but the line is still trimmed.
  std::string_view unseparated = line;
  Check(TakeField("", unseparated).empty());
  Check(unseparated == trimmed);
  return 0;
}
