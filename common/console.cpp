#include "console.h"

#include <cstdint>

#include "failure.h"
#include "platform.h"

const char kAuthorCredit[] =
    "Kalejdor i Siatkon - programy do stron WWW, 2012-2014";

namespace console {
namespace {

// Output to a file or pipe goes out in blocks; to a console at once.
constexpr size_t kBlockSize = size_t{64} * 1024;

std::string& Pending() {
  static std::string pending;
  return pending;
}

void WriteOut() {
  std::string& pending = Pending();
  if (pending.empty()) return;
  const std::error_code error = platform::WriteStdout(pending);
  pending.clear();
  if (error) RaiseInOutError(error);
}

void Put(std::string_view bytes) {
  Pending().append(bytes);
  if (Pending().size() >= kBlockSize || platform::StdoutIsConsole()) WriteOut();
}

// Standard input, read in blocks; only this program reads it.
struct InputBuffer {
  char bytes[4096];
  std::int64_t size = 0;
  std::int64_t next = 0;
  bool at_end = false;
};

InputBuffer& Input() {
  static InputBuffer input;
  return input;
}

// The next byte of standard input, or -1 at its end.
int NextByte() {
  InputBuffer& in = Input();
  if (in.next == in.size) {
    if (in.at_end) return -1;
    const platform::Result<std::int64_t> got =
        platform::ReadStdin(in.bytes, sizeof in.bytes);
    if (got.error) RaiseInOutError(got.error);
    if (got.value == 0) {
      in.at_end = true;
      return -1;
    }
    in.size = got.value;
    in.next = 0;
  }
  return static_cast<unsigned char>(in.bytes[in.next++]);
}

int PeekByte() {
  int c = NextByte();
  if (c >= 0) --Input().next;
  return c;
}

}  // namespace

void WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Put(line);
}

void WriteBlankLine() { Put("\r\n"); }

void WriteText(std::string_view text) { Put(text); }

void Flush() { WriteOut(); }

std::string QuotedValue(std::string_view value) {
  std::string quoted = "\"";
  quoted.append(value).append("\".");
  return quoted;
}

std::string ReadLine() {
  std::string line;
  bool text_ended = false;  // after byte 26 the rest of the line is dropped
  for (int c = NextByte(); c >= 0 && c != '\n'; c = NextByte()) {
    if (c == '\r') {
      if (PeekByte() == '\n') {
        NextByte();
        break;
      }
      continue;
    }
    if (c == 26) text_ended = true;
    if (!text_ended) line += static_cast<char>(c);
  }
  return line;
}

namespace {

// The pause's read: the line goes as it comes, so that no length of it costs
// memory. A CR before the LF goes with it; the LF ends the line.
void DiscardLine() {
  int c = NextByte();
  while (c >= 0 && c != '\n') c = NextByte();
}

}  // namespace

std::string Ask(std::string_view prompt) {
  WriteText(prompt);
  Flush();
  return ReadLine();
}

void WriteBanner(std::string_view product, std::string_view version,
                 std::string_view date) {
  std::string first = "--== ";
  first.append(product).append(" ").append(version);
  first.append(" (").append(date).append(") ==--");
  WriteLine(first);
  WriteLine(kAuthorCredit);
  WriteBlankLine();
  WriteBlankLine();
}

void WaitForEnter() {
  WriteBlankLine();
  WriteBlankLine();
  WriteText("Nacisnij klawisz ENTER...");
  Flush();
  DiscardLine();
}

void WriteOutPending() {
  // The report follows whatever happens here: a failed write is not news.
  if (!Pending().empty()) (void)platform::WriteStdout(Pending());
  Pending().clear();
}

}  // namespace console
