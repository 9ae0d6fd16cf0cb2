// Byte-string helpers shared by both programs. Texts are bytes: on POSIX
// those the system gives, unconverted (a fold reads them as code page 1250);
// UTF-8 in the Windows build. Nothing here looks at a locale.
#ifndef COMMON_TEXT_H_
#define COMMON_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

// Bytes 0 to 32 are blanks; bytes from 128 up never are.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Removes blanks from both ends.
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);

// A text of `count` spaces; empty for 0 or less.
std::string Spaces(std::int32_t count);

// Trimmed, then folded through the system's lower-case mapping.
std::string NormalizeArg(std::string_view text);

// The lower-case mapping of code page Windows-1250: A-Z and the capitals
// beyond ASCII that the code page pairs with small letters.
std::string FoldWindows1250(std::string_view text);

// The English name of a month (1..12), where the locale gives none.
std::string EnglishMonthName(int month);

// Decimal text of a number, no padding.
std::string DecimalText(long long value);

#endif  // COMMON_TEXT_H_
