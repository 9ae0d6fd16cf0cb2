// Cutting a delimited line: the separator, the number of columns, and one
// field at a time off the front of a line.
#ifndef RUBRIK_FIELDS_H_
#define RUBRIK_FIELDS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// A count of columns or rows: a line of gigabytes may hold more separators
// than 32 bits can count.
using Count = std::int64_t;

// "#" when the line holds a "#" anywhere, ";" otherwise (also when empty).
std::string ChooseSeparator(std::string_view line);

// The number of separators in the trimmed line plus one; 0 for a line that
// is empty after trimming.
Count CountColumns(std::string_view separator, std::string_view line);

// What ChooseSeparator and CountColumns need of a line, gathered piece by
// piece as the line is read, so that a long first line is never held whole.
// Both separators are single bytes and never blanks, so the answers are those
// the two rules give for the line the pieces make.
struct LineShape {
  Count hashes = 0;
  Count semicolons = 0;
  bool has_non_blank = false;
  bool operator==(const LineShape&) const = default;
};

void AddToShape(LineShape& shape, std::string_view piece);
std::string SeparatorOf(const LineShape& shape);
Count ColumnsOf(const LineShape& shape, std::string_view separator);

// Trims `line`, then cuts the text before the first separator off its front
// and gives it back (blanks before the separator included). Without a
// separator the whole line is the field and `line` stays as it is, so every
// further call gives the same field again. `line` is a view so that cutting
// never copies the rest of the line.
std::string_view TakeField(std::string_view separator, std::string_view& line);

static_assert(std::is_same_v<decltype(CountColumns({}, {})), std::int64_t> &&
              std::is_same_v<decltype(ColumnsOf({}, {})), std::int64_t>);

#endif  // RUBRIK_FIELDS_H_
