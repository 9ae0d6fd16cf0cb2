#include "command_line.h"

namespace {

// The text ends at its end or at a NUL byte, as a C command line does.
struct Cursor {
  std::string_view text;
  size_t at = 0;
  unsigned char Peek(size_t ahead = 0) const {
    size_t i = at + ahead;
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  }
};

std::string NextArgument(Cursor& cursor) {
  for (;;) {
    while (cursor.Peek() != 0 && cursor.Peek() <= ' ') ++cursor.at;
    if (cursor.Peek() == '"' && cursor.Peek(1) == '"')
      cursor.at += 2;  // an empty quoted argument is never an argument
    else
      break;
  }
  std::string argument;
  while (cursor.Peek() > ' ') {
    if (cursor.Peek() == '"') {
      ++cursor.at;
      while (cursor.Peek() != 0 && cursor.Peek() != '"')
        argument += static_cast<char>(cursor.Peek()), ++cursor.at;
      if (cursor.Peek() != 0) ++cursor.at;
    } else {
      argument += static_cast<char>(cursor.Peek());
      ++cursor.at;
    }
  }
  return argument;
}

}  // namespace

std::string FirstArgumentOfCommandLine(std::string_view command_line) {
  Cursor cursor{command_line};
  NextArgument(cursor);  // the program's own name
  return NextArgument(cursor);
}
