#include "line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "failure.h"

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
constexpr char kEndMark = 26;

// Reads into `into`, never past the reader's limit. A file that ends before
// the limit has been shortened since it was examined.
platform::Result<std::int64_t> ReadRaw(LineReader& reader, char* into,
                                       std::int64_t size) {
  if (reader.limit >= 0) {
    size = std::min(size, reader.limit - reader.position);
    if (size == 0) return {0, reader.error_at_limit};
  }
  platform::Result<std::int64_t> got =
      platform::ReadBytes(reader.file, into, size);
  if (!got.error && got.value == 0 && reader.limit >= 0)
    reader.changed_code = in_out_code::kReadBeyondEnd;
  return got;
}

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
        ReadRaw(reader, reader.raw.data(),
                static_cast<std::int64_t>(reader.raw.size()));
    NoteRead(reader, got);
    if (got.error || reader.changed_code != 0) break;
    text = got.value == 0 ? FinishUtf16(reader.decoder)
                          : DecodeUtf16(reader.decoder,
                                        {reader.raw.data(),
                                         static_cast<std::size_t>(got.value)});
  }
  text.copy(reader.buffer.data(), text.size());
  reader.filled = text.size();
}

// True when a byte stands at reader.next, reading the next block if needed;
// false once the file has ended or a read failed (kept in read_error).
bool HasByte(LineReader& reader) {
  if (reader.next < reader.filled) return true;
  if (reader.file_ended) return false;
  reader.text_before += reader.filled;
  reader.next = reader.filled = 0;
  if (IsUtf16(reader.form)) {
    ReadUtf16Block(reader);
    return reader.filled > 0;
  }
  const platform::Result<std::int64_t> got =
      ReadRaw(reader, reader.buffer.data(),
              static_cast<std::int64_t>(reader.buffer.size()));
  reader.filled = static_cast<std::size_t>(got.value);
  NoteRead(reader, got);
  return reader.filled > 0;
}

void RaiseReadError(const LineReader& reader) {
  if (reader.changed_code != 0)
    RaiseFailure(FailureKind::kInOutError,
                 InOutErrorMessage(reader.changed_code));
  if (reader.read_error) RaiseInOutError(reader.read_error);
}

// The first LF, CR or end mark in [at, end), or end. Words of eight bytes
// none of which is below 27 are passed over whole: the three are 10, 13 and
// 26, and text seldom holds a byte below 32 otherwise.
const char* FindSpecial(const char* at, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  for (;;) {
    while (end - at >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, at, sizeof word);
      if (((word - 27 * kOnes) & ~word & kHighs) != 0) break;
      at += 8;
    }
    const char* stop = std::min(end, at + 8);
    for (; at != stop; ++at)
      if (*at == '\n' || *at == '\r' || *at == kEndMark) return at;
    if (at == end) return end;
  }
}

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

std::uint64_t TextPlace(const LineReader& reader) {
  return reader.text_before + reader.next;
}

// Hands the next line's text to `take` piece by piece (a piece never holds
// a CR, an LF or an end mark), up to its break or the end mark that cuts
// it; the break and the rest of a cut line are read past.
template <typename Take>
void ReadLinePieces(LineReader& reader, Take take) {
  while (HasByte(reader)) {
    // Ordinary bytes are taken a block at a time.
    const char* start = reader.buffer.data() + reader.next;
    const char* end = reader.buffer.data() + reader.filled;
    const char* stop = FindSpecial(start, end);
    const auto length = static_cast<std::size_t>(stop - start);
    reader.next += length;
    if (length > 0) take(std::string_view(start, length));
    if (stop == end) continue;

    char c = reader.buffer[reader.next++];
    if (c == '\n') return;
    // A lone CR is dropped and one before LF belongs to the break: either way
    // a CR never reaches the text and never ends the line by itself.
    if (c == '\r') continue;
    SkipRestOfLine(reader);  // the end mark cuts the line
    return;
  }
}

// The length the examination found for the line that begins at `start`, if
// it found it long.
std::uint64_t LongLineLength(LineReader& reader, std::uint64_t start) {
  if (!reader.long_lines) return 0;
  const std::vector<LongLine>& lines = *reader.long_lines;
  std::size_t& at = reader.next_long_line;
  while (at < lines.size() && lines[at].start < start) ++at;
  return at < lines.size() && lines[at].start == start ? lines[at].length : 0;
}

// Appends the next line's text to `text`, so that a failed read still leaves
// what came before it with the caller. A line that outgrows a block gets
// room of its own size at once: growing step by step would copy the line,
// holding it twice for a moment.
void ReadLineInto(LineReader& reader, std::string& text) {
  const std::uint64_t start = TextPlace(reader);
  bool made_room = false;
  ReadLinePieces(reader, [&](std::string_view piece) {
    if (!made_room && text.size() + piece.size() > kBufferSize) {
      made_room = true;
      const std::uint64_t length = LongLineLength(reader, start);
      if (length > text.size() && length <= text.max_size())
        text.reserve(static_cast<std::size_t>(length));
    }
    text.append(piece);
  });
}

// Puts an open reader on the text of `form`: past its mark, the room its
// text needs made.
std::error_code StartForm(LineReader& reader, ByteForm form) {
  reader.form = form;
  reader.next = reader.filled = 0;
  reader.text_before = 0;
  reader.file_ended = false;
  reader.position = static_cast<std::int64_t>(MarkLength(form));
  if (IsUtf16(form)) {
    reader.decoder = DecoderFor(form);
    reader.raw.resize(kBufferSize);
    reader.buffer.resize(MostUtf8Bytes(kBufferSize));
  } else {
    reader.buffer.resize(kBufferSize);
  }
  return platform::SeekTo(reader.file, reader.position);
}

// An open reader past the form's mark, or the error that kept the file from
// opening.
platform::Result<LineReader> TryOpen(const std::string& path, ByteForm form) {
  platform::Result<platform::File> opened = platform::OpenForReading(path);
  platform::Result<LineReader> reader;
  reader.error = opened.error;
  if (opened.error) return reader;
  reader.value.file = std::move(opened.value);
  if (MarkLength(form) > 0) {
    reader.error = StartForm(reader.value, form);
  } else {
    reader.value.form = form;
    reader.value.buffer.resize(kBufferSize);
  }
  return reader;
}

// Reads on until the first three bytes are in the buffer, or the file ends:
// a short read must not hide the mark.
void ReadStart(LineReader& reader) {
  constexpr std::size_t kMarkBytes = 3;
  while (reader.filled < kMarkBytes && !reader.file_ended) {
    const platform::Result<std::int64_t> got = platform::ReadBytes(
        reader.file, reader.buffer.data() + reader.filled,
        static_cast<std::int64_t>(reader.buffer.size() - reader.filled));
    reader.filled += static_cast<std::size_t>(got.value);
    NoteRead(reader, got);
  }
}

// Goes through the data line by line, as the row loop will, gathering what
// the examination tells.
void ExamineLines(LineReader& reader, InputText& input) {
  Utf8LinesCheck check;
  const bool check_utf8 = input.form == ByteForm::kAsStored;
  bool first = true;
  while (HasByte(reader) && reader.buffer[reader.next] != kEndMark) {
    const std::uint64_t start = TextPlace(reader);
    std::uint64_t length = 0;
    ReadLinePieces(reader, [&](std::string_view piece) {
      length += piece.size();
      if (first) AddToShape(input.first_line, piece);
      if (check_utf8) CheckLineText(check, piece);
    });
    if (check_utf8) CheckLineEnd(check);
    if (length > kBufferSize) input.long_lines.push_back({start, length});
    first = false;
  }
  input.utf8 = check_utf8 ? LinesAreUtf8(check) : true;
}

}  // namespace

LineReader OpenLineReader(const std::string& path, ByteForm form) {
  platform::Result<LineReader> reader = TryOpen(path, form);
  if (reader.error) RaiseInOutError(reader.error);
  return std::move(reader.value);
}

LineReader OpenExaminedInput(const std::string& path, InputText& input) {
  if (input.error && !input.file.IsOpen()) RaiseInOutError(input.error);
  LineReader reader = OpenLineReader(path, input.form);
  const platform::Result<platform::FileIdentity> opened =
      platform::IdentityOf(reader.file);
  if (opened.error) RaiseInOutError(opened.error);
  if (opened.value != input.identity)
    RaiseFailure(FailureKind::kInOutError,
                 InOutErrorMessage(in_out_code::kFileChanged));
  (void)input.file.Close();  // read only, and the reader holds the file now
  reader.limit = input.end;
  reader.error_at_limit = input.error;
  reader.long_lines = &input.long_lines;
  return reader;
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

void ReadNextLineInto(LineReader& reader, std::string& line) {
  if (line.capacity() > kBufferSize) std::string().swap(line);
  line.clear();
  ReadLineInto(reader, line);
  RaiseReadError(reader);
}

void CloseLineReader(LineReader& reader) {
  const std::error_code error = reader.file.Close();
  if (error) RaiseInOutError(error);
}

InputText ExamineInput(const std::string& path) {
  InputText input;
  platform::Result<LineReader> opened = TryOpen(path, ByteForm::kAsStored);
  input.error = opened.error;
  if (opened.error) return input;
  LineReader& reader = opened.value;
  const platform::Result<platform::FileIdentity> identity =
      platform::IdentityOf(reader.file);
  input.identity = identity.value;
  input.error = identity.error;
  if (!input.error) {
    ReadStart(reader);
    input.form = ByteFormOf({reader.buffer.data(), reader.filled});
    if (!reader.read_error && input.form != ByteForm::kAsStored)
      reader.read_error = StartForm(reader, input.form);
    if (!reader.read_error) ExamineLines(reader, input);
    input.error = reader.read_error;
  }
  input.end = reader.position;
  // Nothing was decided: the page declares the stored bytes, and the row
  // loop meets the failure before its first row.
  if (input.error) {
    input.form = ByteForm::kAsStored;
    input.utf8 = false;
    input.long_lines.clear();
    input.end = 0;
  }
  input.file = std::move(reader.file);
  return input;
}
