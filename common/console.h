// Console output and input as both programs use them: lines end in CR LF,
// bytes go out unchanged, and a failed write or read ends the run.
#ifndef COMMON_CONSOLE_H_
#define COMMON_CONSOLE_H_

#include <string>
#include <string_view>

namespace console {

void WriteLine(std::string_view text);
void WriteBlankLine();
void WriteText(std::string_view text);  // no line break
// Writes out what is buffered; a failure is raised. Also ends every run.
void Flush();

// A value as messages show it: between double quotes, then a period.
std::string QuotedValue(std::string_view value);

// One line of standard input without its line break: LF or CR LF end it, a
// lone CR is dropped, byte 26 ends its text. At the end of input it gives
// what was read before it.
std::string ReadLine();

// A prompt shown on its own line without a break, then the typed answer.
std::string Ask(std::string_view prompt);

// The banner: product, version and date, the author credit, two blank lines.
void WriteBanner(std::string_view product, std::string_view version,
                 std::string_view date);

// The pause before an error end.
void WaitForEnter();

// Writes out what is buffered and ignores failures; for the failure report.
void WriteOutPending();

}  // namespace console

// The author credit: banner line 2 of both programs and part of both pages.
extern const char kAuthorCredit[];

#endif  // COMMON_CONSOLE_H_
