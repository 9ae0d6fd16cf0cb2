// UTF-8 and UTF-16, converted without the system's help, so that the same
// rules hold on every build and can be tested and fuzzed anywhere.
//
// Windows names are sequences of 16-bit units that need not pair their
// surrogates. By default a lone surrogate keeps a three-byte form of its own
// (as if it were a character), so that a name the system gives goes back to
// it unchanged; text read from a file has no use for that form and may ask
// for U+FFFD instead.
#ifndef COMMON_UTF_H_
#define COMMON_UTF_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace utf {

inline constexpr char32_t kReplacement = 0xFFFD;

// Whether every byte is below 0x80.
bool IsAscii(std::string_view text);

bool IsHighSurrogate(char32_t unit);
bool IsLowSurrogate(char32_t unit);

// How many bytes the sequence led by `lead` takes (1 to 4), or 0 for a byte
// that leads none: a continuation byte, or one of C0, C1, F5 to FF.
std::size_t SequenceLength(char lead);

// The length of the sequence that starts at `at` and its code point, or 0
// when the byte there starts no sequence: a stray continuation byte, an
// overlong form, a code point past U+10FFFF or a sequence cut short. The
// three-byte forms of surrogates are taken (see the top of this file).
std::size_t DecodeAt(std::string_view text, std::size_t at,
                     char32_t* code_point);

// Whether the text is well-formed UTF-8 in the strict sense: no byte that
// DecodeAt refuses and no surrogate.
bool IsValidUtf8(std::string_view text);

// The UTF-8 form of a code point (U+0000..U+10FFFF, surrogates included).
void AppendUtf8(char32_t code_point, std::string* out);

// A byte that starts no sequence becomes U+FFFD, one for each such byte.
std::u16string Utf8ToUtf16(std::string_view utf8);

enum class LoneSurrogate { kKeep, kReplace };

// Pairs of surrogates become one code point; a lone one is kept in its own
// three-byte form, or becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16,
                        LoneSurrogate lone = LoneSurrogate::kKeep);

// How many units of `utf16` can be converted now: all of them, or all but a
// last high surrogate, whose partner may come with the next read.
std::size_t CompleteUnits(std::u16string_view utf16);

}  // namespace utf

#endif  // COMMON_UTF_H_
