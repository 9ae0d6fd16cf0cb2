// How the input's bytes are read and which character set its page declares.
// A byte order mark says UTF-16 or UTF-8 outright; without one the input is
// UTF-8 when every data line is valid UTF-8 and some byte is 0x80 or above,
// and otherwise (ASCII, windows-1250) it is taken as it is stored.
#ifndef RUBRIK_INPUT_TEXT_H_
#define RUBRIK_INPUT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

enum class ByteForm {
  kAsStored,    // the bytes are the text
  kUtf8Marked,  // EF BB BF, then UTF-8
  kUtf16Le,     // FF FE, then UTF-16 little-endian
  kUtf16Be,     // FE FF, then UTF-16 big-endian
};

// The form of an input that begins with `start` (its first three bytes are
// enough; fewer when the file is shorter).
ByteForm ByteFormOf(std::string_view start);

// The length of the mark that the form begins with, which is no text.
std::size_t MarkLength(ByteForm form);

bool IsUtf16(ByteForm form);

// What the line reader is handed for a UTF-16 input: UTF-8, with an unpaired
// surrogate (and half a unit at the end of the file) as U+FFFD. Fed block by
// block; a unit or a surrogate pair cut by a block's end waits for the next.
struct Utf16Decoder {
  bool big_endian = false;
  bool has_odd_byte = false;  // the first byte of a unit cut by a block's end
  char odd_byte = 0;
  char16_t high = 0;  // a high surrogate whose partner may come next; 0: none
};

Utf16Decoder DecoderFor(ByteForm form);

// The UTF-8 of the units that `raw` completes.
std::string DecodeUtf16(Utf16Decoder& decoder, std::string_view raw);

// The UTF-8 of what the decoder still holds at the end of the input.
std::string FinishUtf16(Utf16Decoder& decoder);

// The most UTF-8 bytes that `raw_size` bytes of UTF-16 give, with whatever a
// decoder held from the block before.
std::size_t MostUtf8Bytes(std::size_t raw_size);

// Whether the data lines of stored bytes (as the row loop reads them: CR
// dropped, LF ends a line, byte 26 ends the data or cuts its line) are all
// valid UTF-8 with some byte from 0x80 up. Fed block by block.
struct Utf8LinesCheck {
  enum class Place { kLineStart, kInLine, kSkipping, kDecided };
  Place place = Place::kLineStart;
  char pending[4] = {};  // a sequence begun in a block, not yet complete
  std::size_t pending_size = 0;
  bool beyond_ascii = false;
  bool invalid = false;
};

void CheckBlock(Utf8LinesCheck& check, std::string_view bytes);

// The same check fed with the text of lines as a line reader gives it (CR
// dropped, the rest of a line cut by the end mark left out): a piece of a
// line's text, then the end of that line.
void CheckLineText(Utf8LinesCheck& check, std::string_view text);
void CheckLineEnd(Utf8LinesCheck& check);

// True once no further byte can change the answer (an invalid line, or the
// data ended): the rest of the input need not be read.
bool CheckIsDecided(const Utf8LinesCheck& check);

// The answer once the input has ended.
bool LinesAreUtf8(const Utf8LinesCheck& check);

// The whole check over bytes held in memory.
bool DataLinesAreUtf8(std::string_view bytes);

#endif  // RUBRIK_INPUT_TEXT_H_
