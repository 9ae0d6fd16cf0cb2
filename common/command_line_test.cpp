#include "command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CommandLineCase {
  std::string command_line;
  std::string first_argument;
};

TEST(FirstArgumentOfCommandLineTest, CutsTheArgumentAfterTheProgramName) {
  // clang-format off
  const CommandLineCase cases[] = {
      // No argument at all.
      {"", ""},
      {"kadrun.exe", ""},
      {"kadrun.exe   \t ", ""},
      {"\"c:\\program files\\kadrun.exe\"", ""},
      // Plain arguments; further ones are ignored.
      {"kadrun.exe a.jpg", "a.jpg"},
      {"kadrun.exe a.jpg b.jpg", "a.jpg"},
      {"  kadrun.exe\t\ta.jpg\r\n", "a.jpg"},
      {"\"c:\\program files\\kadrun.exe\" a.jpg", "a.jpg"},
      // Blanks are the bytes 1 to 32.
      {"kadrun.exe\x01\x1f" "a.jpg\x7f" "b", "a.jpg\x7f" "b"},
      // Quotes group blanks and are removed.
      {"kadrun.exe \"c:\\my photos\\a.jpg\"", "c:\\my photos\\a.jpg"},
      {"kadrun.exe \"unclosed stretch", "unclosed stretch"},
      // Quoted and unquoted stretches that touch join without a gap.
      {"kadrun.exe c:\\\"my photos\"\\a.jpg", "c:\\my photos\\a.jpg"},
      {"kadrun.exe \"a\"\"b\" c", "ab"},
      {"kadrun.exe \"a b\"c\" d\" e", "a bc d"},
      // An empty quoted argument is never an argument, however many.
      {"kadrun.exe \"\" a.jpg", "a.jpg"},
      {"kadrun.exe \"\"  \"\"\t\"\" a.jpg", "a.jpg"},
      {"kadrun.exe \"\"", ""},
      {"kadrun.exe \"\"a.jpg", "a.jpg"},
      {"\"\" kadrun.exe a.jpg", "a.jpg"},
      // No escape character: a backslash before a quote stays a backslash.
      {"kadrun.exe \"c:\\foto\\\" x", "c:\\foto\\"},
      {"kadrun.exe a\\\"b c\"", "a\\b c"},
      {"kadrun.exe \\\\server\\share\\a.jpg", "\\\\server\\share\\a.jpg"},
      // Bytes above 127 are no blanks.
      {"kadrun.exe \xA0" "a.jpg", "\xA0" "a.jpg"},
  };
  // clang-format on
  for (const CommandLineCase& c : cases) {
    EXPECT_EQ(FirstArgumentOfCommandLine(c.command_line), c.first_argument)
        << "command line: " << c.command_line;
  }
}

TEST(FirstArgumentOfCommandLineTest, EndsAtANulByte) {
  const CommandLineCase cases[] = {
      {std::string("kadrun.exe\0a.jpg", 16), ""},
      {std::string("kadrun.exe a.j\0pg b", 19), "a.j"},
      {std::string("kadrun.exe \"a b\0c\" d", 20), "a b"},
      {std::string("kadrun.exe \"\0\" a.jpg", 20), ""},
  };
  for (const CommandLineCase& c : cases) {
    EXPECT_EQ(FirstArgumentOfCommandLine(c.command_line), c.first_argument)
        << "command line: " << c.command_line;
  }
}

}  // namespace
