#include "fields.h"

#include <cstdint>
#include <cstring>

#include "text.h"

std::string ChooseSeparator(std::string_view line) {
  return line.find('#') != std::string_view::npos ? "#" : ";";
}

Count CountColumns(std::string_view separator, std::string_view line) {
  line = TrimView(line);
  if (line.empty()) return 0;
  // Every position is looked at once, so overlapping separators all count.
  Count count = 1;
  for (size_t at = line.find(separator); at < line.size();
       at = line.find(separator, at + 1))
    ++count;
  return count;
}

std::string_view TakeField(std::string_view separator, std::string_view& line) {
  line = TrimView(line);
  if (separator.empty() || line.empty()) return std::string_view();
  size_t at = line.find(separator);
  if (at == std::string_view::npos) return line;
  std::string_view field = line.substr(0, at);
  // Cutting "2;" leaves an empty line, so the next call gives "" and not "2" again.
  line.remove_prefix(at + separator.size());
  return field;
}

namespace {

// The bytes `a` and `b` in `text`, counted eight at a time: a long first
// line costs about as much as reading it.
void CountTwo(std::string_view text, char a, char b, Count& as, Count& bs) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  // A high bit in each byte of `word` that is 0.
  const auto zeros = [](std::uint64_t word) {
    return ~(((word & kLow7) + kLow7) | word | kLow7);
  };
  const std::uint64_t fill_a = kOnes * static_cast<unsigned char>(a);
  const std::uint64_t fill_b = kOnes * static_cast<unsigned char>(b);
  std::size_t at = 0;
  while (text.size() - at >= 8) {
    // Per-byte tallies, summed before any byte of them can overflow.
    std::uint64_t tally_a = 0;
    std::uint64_t tally_b = 0;
    for (int words = 0; words < 255 && text.size() - at >= 8; ++words) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + at, sizeof word);
      tally_a += (zeros(word ^ fill_a) >> 7) & kOnes;
      tally_b += (zeros(word ^ fill_b) >> 7) & kOnes;
      at += 8;
    }
    const auto sum = [](std::uint64_t tally) {
      tally =
          (tally & 0x00FF00FF00FF00FFu) + ((tally >> 8) & 0x00FF00FF00FF00FFu);
      return static_cast<Count>((tally * 0x0001000100010001u) >> 48);
    };
    as += sum(tally_a);
    bs += sum(tally_b);
  }
  for (; at < text.size(); ++at) {
    as += text[at] == a ? 1 : 0;
    bs += text[at] == b ? 1 : 0;
  }
}

}  // namespace

void AddToShape(LineShape& shape, std::string_view piece) {
  CountTwo(piece, '#', ';', shape.hashes, shape.semicolons);
  if (!shape.has_non_blank) shape.has_non_blank = !TrimView(piece).empty();
}

std::string SeparatorOf(const LineShape& shape) {
  return shape.hashes > 0 ? "#" : ";";
}

Count ColumnsOf(const LineShape& shape, std::string_view separator) {
  if (!shape.has_non_blank) return 0;
  return 1 + (separator == "#" ? shape.hashes : shape.semicolons);
}
