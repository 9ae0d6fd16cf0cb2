/*
 * Splits text by searching views, with the shrinking line itself carrying the position from one
 * cut to the next.
 */
#include "fields.h"

#include "text.h"

std::string ChooseSeparator(std::string_view line) {
  return line.find('#') != std::string_view::npos ? "#" : ";";
}

std::int64_t CountColumns(std::string_view separator, std::string_view line) {
  line = TrimView(line);
  if (line.empty()) return 0;
  // Every position is looked at once, so overlapping separators all count.
  std::int64_t count = 1;
  // A failed search gives npos, above the size, which ends the loop; an empty separator matches at
  // each byte, so "a;b" counts 4.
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
