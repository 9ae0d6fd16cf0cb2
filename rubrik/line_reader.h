// Reading a delimited text file line by line. LF or CR LF ends a line, a lone
// CR is dropped, and byte 26 marks the end of the data: at the start of a line
// nothing after it is read, inside a line it cuts the rest of that line. The
// rules apply to the text as the input's byte form gives it: a byte order
// mark is no text, and UTF-16 comes as UTF-8.
//
// The input is examined once before its rows are read (ExamineInput), and
// the row loop's reader then reads that same file and no further than the
// examination did: the charset, the columns and the rows come from one
// version of the input, whatever happens to the file in between.
#ifndef RUBRIK_LINE_READER_H_
#define RUBRIK_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "fields.h"
#include "input_text.h"
#include "platform.h"

// A line at least a block long, found by the examination: where its text
// begins (bytes of text from the start of the data) and how long it is. The
// row loop reads such a line into room of its own size at once.
struct LongLine {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

// What the examination of an input found.
struct InputText {
  ByteForm form = ByteForm::kAsStored;
  bool utf8 = false;     // the page declares UTF-8
  LineShape first_line;  // what its separator and columns come from
  std::vector<LongLine> long_lines;
  // The file examined, kept open until the row loop has opened it again: an
  // identity holds only while the file is open (a deleted file's number is
  // handed out again at once).
  platform::File file;
  platform::FileIdentity identity;
  std::int64_t end = 0;   // bytes of the file examined
  std::error_code error;  // the open or read that ended the examination
};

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
  std::uint64_t text_before = 0;  // text of the blocks before buffer's
  // The file is read no further than `limit` (-1: to its end); a file that
  // ends before it has changed. Reaching it gives `error_at_limit`, if any.
  std::int64_t limit = -1;
  std::error_code error_at_limit;
  const std::vector<LongLine>* long_lines = nullptr;
  std::size_t next_long_line = 0;
  bool file_ended = false;
  std::error_code read_error;  // the read that failed; nothing is read after
  int changed_code = 0;  // the file is not what was examined: this failure
};

// Opens the file for reading only, past the mark of its byte form; a failure
// is raised (EInOutError). Test use: a reader without an examination.
LineReader OpenLineReader(const std::string& path,
                          ByteForm form = ByteForm::kAsStored);

// The row loop's reader: the file that `input` examined, read no further
// than the examination did. Raised (EInOutError): the examination's own
// open failure, a failed open, and another file at the path now. The
// examination's file is closed once the reader is open.
LineReader OpenExaminedInput(const std::string& path, InputText& input);

// True when no byte is left or the next one is the end mark. Consumes
// nothing, though it may have to read ahead (and a failed read is raised).
bool AtEndOfData(LineReader& reader);

// The next line's text, without its break; a line of any length comes whole.
// A failed read is raised.
std::string ReadNextLine(LineReader& reader);

// The same into `line`, whose room is reused for a short line; a long one's
// room is given back before the next line is read, so that two long lines
// are never held at once.
void ReadNextLineInto(LineReader& reader, std::string& line);

// Closes the file; a failure is raised. A closed reader stays closed.
void CloseLineReader(LineReader& reader);

// Reads the input once from the start, up to the end of its data: the byte
// form from its first three bytes (however the reads split them), the shape
// of its first line, its long lines, and whether its page is UTF-8: a mark
// says so, and without one every data line must be valid UTF-8 with some
// byte from 0x80 up. Never fails: a missing file, one that cannot be opened
// or a failed read leave the error for the row loop, which meets it at the
// same place; the page then declares windows-1250.
InputText ExamineInput(const std::string& path);

#endif  // RUBRIK_LINE_READER_H_
