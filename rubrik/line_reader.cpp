#include "line_reader.h"

#include "failure.h"

#include <cstdint>
#include <utility>

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
constexpr char kEndMark = 26;

// Takes the outcome of a read: how many bytes came, or the error that ends
// the reading.
void NoteRead(LineReader& reader, const platform::Result<std::int64_t>& got) {
  reader.position += got.value;
  if (got.error) reader.read_error = got.error;
  if (got.error || got.value == 0) reader.file_ended = true;
}

// The next block of UTF-16 as UTF-8 text; a block that completes no unit
// is followed by the next one at once.
void ReadUtf16Block(LineReader& reader) {
  std::string text;
  while (text.empty() && !reader.file_ended) {
    const platform::Result<std::int64_t> got =
        platform::ReadBytes(reader.file, reader.raw.data(),
                            static_cast<std::int64_t>(reader.raw.size()));
    NoteRead(reader, got);
    if (got.error) break;
    text = got.value == 0 ? FinishUtf16(reader.decoder)
                          : DecodeUtf16(reader.decoder,
                                        {reader.raw.data(),
                                         static_cast<std::size_t>(got.value)});
  }
  text.copy(reader.buffer.data(), text.size());
  reader.next = 0;
  reader.filled = text.size();
}

// True when a byte stands at reader.next, reading the next block if needed;
// false once the file has ended or a read failed (kept in read_error).
bool HasByte(LineReader& reader) {
  if (reader.next < reader.filled) return true;
  if (reader.file_ended) return false;
  if (IsUtf16(reader.form)) {
    ReadUtf16Block(reader);
    return reader.filled > 0;
  }
  const platform::Result<std::int64_t> got =
      platform::ReadBytes(reader.file, reader.buffer.data(),
                          static_cast<std::int64_t>(reader.buffer.size()));
  reader.next = 0;
  reader.filled = static_cast<std::size_t>(got.value);
  NoteRead(reader, got);
  return reader.filled > 0;
}

void RaiseReadError(const LineReader& reader) {
  if (reader.read_error) RaiseInOutError(reader.read_error);
}

bool IsSpecial(char c) { return c == '\n' || c == '\r' || c == kEndMark; }

// After an end mark inside a line: the rest of the line and its break go, but
// a second end mark stays, so that it ends the data.
void SkipRestOfLine(LineReader& reader) {
  while (HasByte(reader)) {
    char c = reader.buffer[reader.next];
    if (c == kEndMark) return;
    ++reader.next;
    if (c == '\n') return;
  }
}

// The number of bytes from the reader's place up to the next LF or end mark
// (or the end of the file), found by reading ahead; the reader is then put
// back where it was. False when the file could not be put back.
bool MeasureRestOfLine(LineReader& reader, std::uint64_t& length) {
  // Decoded text has no place of its own in the file: it is measured only
  // from the end of a block, where the decoder's state tells the rest.
  if (IsUtf16(reader.form) && reader.next != reader.filled) return false;
  const std::int64_t resume =
      reader.position - static_cast<std::int64_t>(reader.filled - reader.next);
  const Utf16Decoder resume_decoder = reader.decoder;
  length = 0;
  while (HasByte(reader)) {
    const char* start = reader.buffer.data() + reader.next;
    const char* end = reader.buffer.data() + reader.filled;
    const char* stop = start;
    while (stop != end && *stop != '\n' && *stop != kEndMark) ++stop;
    length += static_cast<std::uint64_t>(stop - start);
    if (stop != end) break;
    reader.next = reader.filled;
  }
  // A failed read is met again, and raised, when the line is read for real.
  reader.read_error.clear();
  reader.next = reader.filled = 0;
  reader.file_ended = false;
  reader.position = resume;
  reader.decoder = resume_decoder;
  const std::error_code error = platform::SeekTo(reader.file, resume);
  if (error) {
    reader.read_error = error;
    reader.file_ended = true;
  }
  return !error;
}

// A line that outgrows a block is measured first and then read into room of
// its own size: growing step by step would copy the line, holding it twice
// for a moment.
void MakeRoomForLongLine(LineReader& reader, std::string& text) {
  std::uint64_t rest = 0;
  if (!MeasureRestOfLine(reader, rest)) return;
  if (rest > text.max_size() - text.size()) return;
  text.reserve(text.size() + static_cast<std::size_t>(rest));
}

// Appends the next line's text to `text`, so that a failed read still leaves
// what came before it with the caller.
void ReadLineInto(LineReader& reader, std::string& text) {
  bool made_room = false;
  while (HasByte(reader)) {
    // Ordinary bytes are taken a block at a time.
    const char* start = reader.buffer.data() + reader.next;
    const char* end = reader.buffer.data() + reader.filled;
    const char* stop = start;
    while (stop != end && !IsSpecial(*stop)) ++stop;
    text.append(start, stop);
    reader.next += static_cast<std::size_t>(stop - start);
    if (stop == end) {
      if (!made_room && text.size() >= reader.buffer.size()) {
        MakeRoomForLongLine(reader, text);
        made_room = true;
      }
      continue;
    }

    char c = reader.buffer[reader.next++];
    if (c == '\n') return;
    // A lone CR is dropped and one before LF belongs to the break: either way
    // a CR never reaches the text and never ends the line by itself.
    if (c == '\r') continue;
    SkipRestOfLine(reader);  // the end mark cuts the line
    return;
  }
}

// An open reader past the form's mark, or the error that kept the file from
// opening.
platform::Result<LineReader> TryOpen(const std::string& path, ByteForm form) {
  platform::Result<platform::File> opened = platform::OpenForReading(path);
  platform::Result<LineReader> reader;
  reader.error = opened.error;
  if (opened.error) return reader;
  LineReader& open = reader.value;
  open.file = std::move(opened.value);
  open.form = form;
  open.position = static_cast<std::int64_t>(MarkLength(form));
  if (open.position > 0) {
    reader.error = platform::SeekTo(open.file, open.position);
    if (reader.error) return reader;
  }
  if (IsUtf16(form)) {
    open.decoder = DecoderFor(form);
    open.raw.resize(kBufferSize);
    open.buffer.resize(MostUtf8Bytes(kBufferSize));
  } else {
    open.buffer.resize(kBufferSize);
  }
  return reader;
}

}  // namespace

LineReader OpenLineReader(const std::string& path, ByteForm form) {
  platform::Result<LineReader> reader = TryOpen(path, form);
  if (reader.error) RaiseInOutError(reader.error);
  return std::move(reader.value);
}

bool AtEndOfData(LineReader& reader) {
  const bool at_end =
      !HasByte(reader) || reader.buffer[reader.next] == kEndMark;
  RaiseReadError(reader);
  return at_end;
}

std::string ReadNextLine(LineReader& reader) {
  std::string text;
  ReadLineInto(reader, text);
  RaiseReadError(reader);
  return text;
}

void CloseLineReader(LineReader& reader) {
  const std::error_code error = reader.file.Close();
  if (error) RaiseInOutError(error);
}

std::string ReadFirstLine(const std::string& path, ByteForm form) {
  const std::string name = platform::NormalizePath(path);
  std::string line;
  if (!platform::FileExists(name)) return line;
  // Failures pass over: the row loop's own reading is where they show.
  platform::Result<LineReader> reader = TryOpen(name, form);
  if (!reader.error) ReadLineInto(reader.value, line);
  return line;
}

InputText ExamineInput(const std::string& path) {
  InputText input;
  platform::Result<LineReader> opened = TryOpen(path, ByteForm::kAsStored);
  if (opened.error) return input;
  LineReader& reader = opened.value;
  if (!HasByte(reader)) return input;
  // The first block holds the mark, if there is one.
  input.form = ByteFormOf({reader.buffer.data(), reader.filled});
  if (input.form != ByteForm::kAsStored) {
    input.utf8 = true;
    return input;
  }
  Utf8LinesCheck check;
  while (!CheckIsDecided(check) && HasByte(reader)) {
    CheckBlock(check, {reader.buffer.data() + reader.next,
                       reader.filled - reader.next});
    reader.next = reader.filled;
  }
  input.utf8 = !reader.read_error && LinesAreUtf8(check);
  return input;
}
