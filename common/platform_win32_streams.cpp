// Windows: the process, its command line and its standard streams (console
// windows and redirected streams), and the texts of errors.
#include <string>
#include <utility>

#include "command_line.h"
#include "console_read.h"
#include "failure.h"
#include "platform_win32.h"
#include "utf.h"

namespace platform {

// The most bytes handed to one WriteFile or ReadFile: 256 MiB, well within
// the DWORD that counts them.
constexpr std::int64_t kMaxChunk = 0x10000000;

// Writes all bytes: how many got there, and what stopped the rest. A write
// that succeeds without taking a byte counts as a full disk.
Result<std::int64_t> WriteAll(HANDLE handle, std::string_view bytes) {
  std::int64_t total = 0;
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(
        static_cast<std::int64_t>(bytes.size()), kMaxChunk));
    DWORD put = 0;
    if (WriteFile(handle, bytes.data(), chunk, &put, nullptr) == 0)
      return {total, LastError()};
    if (put == 0) return {total, Win32Error(ERROR_DISK_FULL)};
    total += put;
    bytes.remove_prefix(put);
  }
  return {total, {}};
}

Result<std::int64_t> ReadOnce(HANDLE handle, char* buffer, std::int64_t size) {
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min(size, kMaxChunk));
  if (ReadFile(handle, buffer, chunk, &got, nullptr) != 0) return {got, {}};
  const DWORD code = GetLastError();
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return {0, {}};
  return {0, Win32Error(code)};
}

namespace {

// ---- Handles and the standard streams --------------------------------------

// A handle that the parent passed but that names nothing open.
bool IsUsable(HANDLE handle) {
  DWORD flags = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetHandleInformation(handle, &flags) != 0;
}

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// Which standard streams are console windows, decided once at start: a
// console takes and gives UTF-16 text, anything else bytes in a code page.
struct StreamKinds {
  bool input_is_console;
  bool output_is_console;
  bool error_is_console;
};

StreamKinds ComputeStreamKinds() {
  return {IsConsoleHandle(GetStdHandle(STD_INPUT_HANDLE)),
          IsConsoleHandle(GetStdHandle(STD_OUTPUT_HANDLE)),
          IsConsoleHandle(GetStdHandle(STD_ERROR_HANDLE))};
}

StreamKinds& Streams() {
  static StreamKinds kinds = ComputeStreamKinds();
  return kinds;
}

// Older consoles refuse a single write much beyond 32 KB.
constexpr size_t kConsoleChunk = 8192;

std::error_code WriteConsoleAll(HANDLE handle, std::string_view utf8) {
  const std::wstring wide = Widen(utf8);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min(rest.size(), kConsoleChunk));
    DWORD put = 0;
    if (WriteConsoleW(handle, rest.data(), chunk, &put, nullptr) == 0)
      return LastError();
    if (put == 0) return Win32Error(ERROR_DISK_FULL);
    rest.remove_prefix(put);
  }
  return {};
}

// Standard input as UTF-8: what one read of the stream gave, converted,
// handed out as the caller asks for it.
struct InputState {
  std::string converted;  // not yet handed out
  size_t next = 0;
  wchar_t held_surrogate = 0;  // the first half of a pair split by a read
  std::string held_lead_byte;  // the first byte of a double-byte character
};

InputState& Input() {
  static InputState input;
  return input;
}

static_assert(console_read::kInvalidHandle == ERROR_INVALID_HANDLE &&
              console_read::kBrokenPipe == ERROR_BROKEN_PIPE &&
              console_read::kNoPipeEnd == ERROR_PIPE_NOT_CONNECTED &&
              console_read::kAborted == ERROR_OPERATION_ABORTED);

// Ends the process as the system's own Ctrl-C handler does: nothing more
// is written, and the status is that of an interrupt.
[[noreturn]] void EndAsInterrupted() { ExitProcess(STATUS_CONTROL_C_EXIT); }

// One read from a console window: at most one line, cut into reads of 2,048
// characters. A typed Ctrl-Z comes as character 26 wherever it stands, and
// the line reader ends the line's text there; a console has no end of input.
// Ctrl-C, Ctrl-Break or a closed window end the run here: the read comes
// back at once while the system's handler ends the process from another
// thread (Windows) or not at all (Wine), and an empty answer would go on
// with the run, writing pages, in between.
Result<bool> ReadConsoleText(HANDLE handle, InputState& in) {
  wchar_t buffer[2048];
  DWORD start = 0;
  if (in.held_surrogate != 0)
    buffer[start++] = std::exchange(in.held_surrogate, 0);
  DWORD got = 0;
  const bool read =
      ReadConsoleW(handle, buffer + start, 2048 - start, &got, nullptr) != 0;
  const DWORD error = GetLastError();
  const console_read::Outcome outcome =
      console_read::OutcomeOf(read, got, error);
  if (outcome == console_read::Outcome::kInterrupted) EndAsInterrupted();
  if (outcome == console_read::Outcome::kFailed)
    return {false, Win32Error(error)};
  const std::u16string units(buffer, buffer + start + got);
  const size_t complete = utf::CompleteUnits(units);
  if (complete < units.size()) in.held_surrogate = buffer[complete];
  in.converted =
      utf::Utf16ToUtf8(std::u16string_view(units).substr(0, complete));
  return {true, {}};
}

// One read from a file or a pipe, whose bytes are in the ANSI code page.
Result<bool> ReadRedirectedText(HANDLE handle, InputState& in) {
  char buffer[4096];
  const size_t start = in.held_lead_byte.size();
  std::copy(in.held_lead_byte.begin(), in.held_lead_byte.end(), buffer);
  in.held_lead_byte.clear();
  const Result<std::int64_t> got = ReadOnce(
      handle, buffer + start, static_cast<std::int64_t>(sizeof buffer - start));
  if (got.error) return {false, got.error};
  size_t length = start + static_cast<size_t>(got.value);
  if (got.value == 0) {
    if (length == 0) return {false, {}};
  } else if (IsDBCSLeadByte(static_cast<BYTE>(buffer[length - 1])) != 0) {
    in.held_lead_byte.assign(1, buffer[--length]);
  }
  in.converted = FromCodePage({buffer, length}, CP_ACP);
  return {true, {}};
}

}  // namespace

void Start(int, char**) {
  // A standard handle that names nothing could later be handed out again for
  // a page, and console text would land in it. Output then goes nowhere with
  // a failed write; input gets a handle open for writing only, so that its
  // first read fails and ends the run, where an answer would be made up.
  if (!IsUsable(GetStdHandle(STD_INPUT_HANDLE))) {
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    SetStdHandle(STD_INPUT_HANDLE, nul == INVALID_HANDLE_VALUE ? nullptr : nul);
  }
  if (!IsUsable(GetStdHandle(STD_OUTPUT_HANDLE)))
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  if (!IsUsable(GetStdHandle(STD_ERROR_HANDLE)))
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
  Streams() = ComputeStreamKinds();
}

std::string FirstArgument() {
  const wchar_t* line = GetCommandLineW();
  return FirstArgumentOfCommandLine(line ? Narrow(line) : std::string());
}

std::string ModuleName() {
  const std::optional<std::wstring> path =
      ReadGrowing([](wchar_t* buffer, DWORD size) {
        return GetModuleFileNameW(nullptr, buffer, size);
      });
  if (!path) return std::string();
  const size_t sep = path->find_last_of(L"\\/:");
  return Narrow(sep == std::wstring::npos ? *path : path->substr(sep + 1));
}

std::uint32_t ImageOffset(const void* code_address) {
  HMODULE image = GetModuleHandleW(nullptr);
  std::uintptr_t base = reinterpret_cast<std::uintptr_t>(image);
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(code_address);
  if (!image || !code_address || at < base) return 0;
  return static_cast<std::uint32_t>(at - base);
}

bool StdoutIsConsole() { return Streams().output_is_console; }

std::error_code WriteStdout(std::string_view bytes) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (Streams().output_is_console) return WriteConsoleAll(out, bytes);
  return WriteAll(out, ToAnsiCodePage(bytes)).error;
}

Result<std::int64_t> ReadStdin(char* buffer, std::int64_t size) {
  InputState& in = Input();
  if (in.next == in.converted.size()) {
    in.converted.clear();
    in.next = 0;
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
      const Result<bool> got = Streams().input_is_console
                                   ? ReadConsoleText(handle, in)
                                   : ReadRedirectedText(handle, in);
      if (got.error) return {0, got.error};
      if (!got.value) return {0, {}};
      if (!in.converted.empty()) break;  // a read may hold half a character
    }
  }
  const size_t count =
      std::min(in.converted.size() - in.next,
               static_cast<size_t>(std::max<std::int64_t>(size, 0)));
  std::copy_n(in.converted.data() + in.next, count, buffer);
  in.next += count;
  return {static_cast<std::int64_t>(count), {}};
}

// A console window shows every character; redirected, the report is in the
// OEM code page, the one a console shows by default.
void WriteFailureReport(std::string_view text) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (Streams().error_is_console)
    (void)WriteConsoleAll(error, text);
  else
    (void)WriteAll(error, ToOemCodePage(text));
}

// Windows error numbers are the ones the failure table is written in, but
// for a full disk, which the table knows by the run time's own code.
int InOutErrorCode(std::error_code error) {
  if (error.value() == ERROR_DISK_FULL) return in_out_code::kDiskFull;
  return error.value();
}

bool IsAccessRefused(std::error_code error) {
  return error.value() == ERROR_ACCESS_DENIED;
}

bool IsNothingThere(std::error_code error) {
  return error.value() == ERROR_FILE_NOT_FOUND ||
         error.value() == ERROR_PATH_NOT_FOUND;
}

bool IsInUse(std::error_code error) {
  return error.value() == ERROR_SHARING_VIOLATION;
}

bool IsDiskFull(std::error_code error) {
  return error.value() == ERROR_DISK_FULL;
}

std::string SystemErrorText(std::error_code error) {
  const DWORD native_error = static_cast<DWORD>(error.value());
  wchar_t* buffer = nullptr;
  DWORD got = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                 FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, native_error, 0,
                             reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = got != 0 && buffer ? Narrow({buffer, got}) : std::string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
    text.pop_back();
  return text;
}

// The system's Unicode mapping, one UTF-16 unit at a time; a byte that
// starts no UTF-8 sequence stays as it is.

}  // namespace platform
