// Cutting a delimited line: the separator, the number of columns, and one
// field at a time off the front of a line.
#ifndef RUBRIK_FIELDS_H_
#define RUBRIK_FIELDS_H_

#include <cstdint>
#include <string>
#include <string_view>

// "#" when the line holds a "#" anywhere, ";" otherwise (also when empty).
std::string ChooseSeparator(std::string_view line);

// The number of separators in the trimmed line plus one; 0 for a line that
// is empty after trimming.
std::int64_t CountColumns(std::string_view separator, std::string_view line);

// Trims `line`, then cuts the text before the first separator off its front
// and gives it back (blanks before the separator included). Without a
// separator the whole line is the field and `line` stays as it is, so every
// further call gives the same field again. `line` is a view so that cutting
// never copies the rest of the line.
std::string_view TakeField(std::string_view separator, std::string_view& line);

#endif  // RUBRIK_FIELDS_H_
