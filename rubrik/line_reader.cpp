#include "line_reader.h"

#include "failure.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kEndMark = 26;

// True when a byte stands at reader.next, reading the next block if needed;
// false once the file has ended.
bool HasByte(LineReader& reader) {
  if (reader.next < reader.filled) return true;
  if (reader.file_ended) return false;
  int error = 0;
  long got = platform::ReadBytes(reader.file, reader.buffer.data(),
                                 static_cast<long>(reader.buffer.size()), &error);
  if (got < 0) RaiseInOutError(error);
  reader.next = 0;
  reader.filled = static_cast<std::size_t>(got);
  if (got == 0) reader.file_ended = true;
  return got > 0;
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

// Appends the next line's text to `text`, so that a failed read still leaves
// what came before it with the caller.
void ReadLineInto(LineReader& reader, std::string& text) {
  while (HasByte(reader)) {
    // Ordinary bytes are taken a block at a time.
    const char* start = reader.buffer.data() + reader.next;
    const char* end = reader.buffer.data() + reader.filled;
    const char* stop = start;
    while (stop != end && !IsSpecial(*stop)) ++stop;
    text.append(start, stop);
    reader.next += static_cast<std::size_t>(stop - start);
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

}  // namespace

LineReader OpenLineReader(const std::string& path) {
  int error = 0;
  LineReader reader;
  reader.file = platform::OpenForReading(path, &error);
  if (reader.file == platform::kNoFile) RaiseInOutError(error);
  reader.buffer.resize(kBufferSize);
  return reader;
}

bool AtEndOfData(LineReader& reader) {
  return !HasByte(reader) || reader.buffer[reader.next] == kEndMark;
}

std::string ReadNextLine(LineReader& reader) {
  std::string text;
  ReadLineInto(reader, text);
  return text;
}

void CloseLineReader(LineReader& reader) {
  if (reader.file == platform::kNoFile) return;
  int error = 0;
  bool closed = platform::CloseFile(reader.file, &error);
  reader.file = platform::kNoFile;
  if (!closed) RaiseInOutError(error);
}

std::string ReadFirstLine(const std::string& path) {
  const std::string name = platform::NormalizePath(path);
  std::string line;
  if (!platform::FileExists(name)) return line;
  LineReader reader;
  try {
    reader = OpenLineReader(name);
    ReadLineInto(reader, line);
  } catch (const Failure&) {
    // Passed over: the row loop's own reading is where such a failure shows.
  }
  int error = 0;
  if (reader.file != platform::kNoFile) platform::CloseFile(reader.file, &error);
  return line;
}
