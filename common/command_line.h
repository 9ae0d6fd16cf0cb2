// Cutting the first argument out of a raw command line, as a program that is
// handed its command line as one text has to.
#ifndef COMMON_COMMAND_LINE_H_
#define COMMON_COMMAND_LINE_H_

#include <string>
#include <string_view>

// The argument after the program's own name; empty when there is none.
// Blanks separate arguments, double quotes group (and are removed), "" before
// an argument is skipped, and a backslash is an ordinary byte.
std::string FirstArgumentOfCommandLine(std::string_view command_line);

#endif  // COMMON_COMMAND_LINE_H_
