#include "line_reader.h"

#include "failure.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
constexpr char kEndMark = 26;

// True when a byte stands at reader.next, reading the next block if needed;
// false once the file has ended or a read failed (kept in read_error).
bool HasByte(LineReader& reader) {
  if (reader.next < reader.filled) return true;
  if (reader.file_ended) return false;
  const platform::Result<std::int64_t> got = platform::ReadBytes(
      reader.file, reader.buffer.data(),
      static_cast<std::int64_t>(reader.buffer.size()));
  reader.next = 0;
  reader.filled = static_cast<std::size_t>(got.value);
  reader.position += got.value;
  if (got.error) reader.read_error = got.error;
  if (got.error || got.value == 0) reader.file_ended = true;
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

// A line that outgrows a block gets room for the rest of the file at once.
// Room costs no memory until it is written to, while growing step by step
// would copy the line and hold it twice for a moment. Where that much room is
// not to be had, the line grows step by step after all.
void MakeRoomForLongLine(const LineReader& reader, std::string& text) {
  const platform::Result<std::int64_t> size = platform::FileSize(reader.file);
  if (size.error || size.value <= reader.position) return;
  const std::uint64_t room = text.size() + static_cast<std::uint64_t>(
                                               size.value - reader.position);
  if (room > text.max_size()) return;
  try {
    text.reserve(static_cast<std::size_t>(room));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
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

// An open reader, or the error that kept the file from opening.
platform::Result<LineReader> TryOpen(const std::string& path) {
  platform::Result<platform::File> opened = platform::OpenForReading(path);
  platform::Result<LineReader> reader;
  reader.error = opened.error;
  if (opened.error) return reader;
  reader.value.file = std::move(opened.value);
  reader.value.buffer.resize(kBufferSize);
  return reader;
}

}  // namespace

LineReader OpenLineReader(const std::string& path) {
  platform::Result<LineReader> reader = TryOpen(path);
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

std::string ReadFirstLine(const std::string& path) {
  const std::string name = platform::NormalizePath(path);
  std::string line;
  if (!platform::FileExists(name)) return line;
  // Failures pass over: the row loop's own reading is where they show.
  platform::Result<LineReader> reader = TryOpen(name);
  if (!reader.error) ReadLineInto(reader.value, line);
  return line;
}
