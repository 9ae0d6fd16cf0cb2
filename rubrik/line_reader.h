// Reading a delimited text file line by line. LF or CR LF ends a line, a lone
// CR is dropped, and byte 26 marks the end of the data: at the start of a line
// nothing after it is read, inside a line it cuts the rest of that line. The
// rules apply to the text as the input's byte form gives it: a byte order
// mark is no text, and UTF-16 comes as UTF-8.
#ifndef RUBRIK_LINE_READER_H_
#define RUBRIK_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "input_text.h"
#include "platform.h"

// An open input file and the place of its next unread byte. It owns the
// file: moved, never copied. Two readers on one file are independent.
struct LineReader {
  platform::File file;
  ByteForm form = ByteForm::kAsStored;
  Utf16Decoder decoder;       // UTF-16 only
  std::vector<char> raw;      // UTF-16 only: the block as read, before decoding
  std::vector<char> buffer;   // the text
  std::size_t next = 0;       // first unread byte in buffer
  std::size_t filled = 0;     // bytes of buffer that hold text
  std::int64_t position = 0;  // the file's own place: bytes read so far
  bool file_ended = false;
  std::error_code read_error;  // the read that failed; nothing is read after
};

// Opens the file for reading only, past the mark of its byte form; a failure
// is raised (EInOutError).
LineReader OpenLineReader(const std::string& path,
                          ByteForm form = ByteForm::kAsStored);

// True when no byte is left or the next one is the end mark. Consumes
// nothing, though it may have to read ahead (and a failed read is raised).
bool AtEndOfData(LineReader& reader);

// The next line's text, without its break; a line of any length comes whole.
// A failed read is raised.
std::string ReadNextLine(LineReader& reader);

// Closes the file; a failure is raised. A closed reader stays closed.
void CloseLineReader(LineReader& reader);

// The first line of the file at `path`, read by a reader of its own that is
// closed again before it returns. Never fails: no file, a folder or a file
// that cannot be opened give the empty text, a failed read what came before
// it.
std::string ReadFirstLine(const std::string& path,
                          ByteForm form = ByteForm::kAsStored);

// What an input holds: its byte form, and whether its page is UTF-8.
struct InputText {
  ByteForm form = ByteForm::kAsStored;
  bool utf8 = false;
};

// Reads the input once, from the start, and no further than it must: a mark
// decides at once, a line that is no UTF-8 or the end of the data ends the
// reading. Never fails: what cannot be read counts as stored bytes, and the
// row loop's own reading is where such a failure shows.
InputText ExamineInput(const std::string& path);

#endif  // RUBRIK_LINE_READER_H_
