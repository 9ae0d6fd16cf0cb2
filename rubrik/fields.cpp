#include "fields.h"

#include <algorithm>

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
  line.remove_prefix(at + separator.size());
  return field;
}

void AddToShape(LineShape& shape, std::string_view piece) {
  shape.hashes += std::count(piece.begin(), piece.end(), '#');
  shape.semicolons += std::count(piece.begin(), piece.end(), ';');
  if (!shape.has_non_blank) shape.has_non_blank = !TrimView(piece).empty();
}

std::string SeparatorOf(const LineShape& shape) {
  return shape.hashes > 0 ? "#" : ";";
}

Count ColumnsOf(const LineShape& shape, std::string_view separator) {
  if (!shape.has_non_blank) return 0;
  return 1 + (separator == "#" ? shape.hashes : shape.semicolons);
}
