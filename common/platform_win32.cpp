// The platform layer on Windows, through the wide ("W") functions. Texts are
// UTF-8 everywhere above this file; here they become UTF-16 right before a
// call and UTF-8 again right after it. Only bytes that leave for a redirected
// stream are put into a code page: the ANSI one for standard output, the OEM
// one for the failure report. "\", "/" and ":" end folder names, and the file
// system matches names without regard to case.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "command_line.h"
#include "failure.h"
#include "folder_search.h"
#include "platform.h"
#include "text.h"

namespace platform {

// ---- UTF-8 and UTF-16 ------------------------------------------------------
// Names on Windows are sequences of 16-bit units that need not pair their
// surrogates; a lone surrogate keeps its own three-byte form, so that every
// name that comes back from the system goes to it again unchanged.

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The length of the well-formed sequence at `at` and its code point; 0 when
// the byte there starts none.
size_t DecodeAt(std::string_view text, size_t at, unsigned* code_point) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned lead = byte(at);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  size_t length = 0;
  unsigned value = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF) return 0;
  *code_point = value;
  return length;
}

void AppendUtf8(unsigned cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// A byte that starts no well-formed sequence becomes U+FFFD.
std::wstring Widen(std::string_view utf8) {
  std::wstring wide;
  wide.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    unsigned cp = 0;
    const size_t length = DecodeAt(utf8, at, &cp);
    if (length == 0) {
      wide.push_back(L'\xFFFD');
      ++at;
      continue;
    }
    if (cp >= 0x10000) {
      wide.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
      wide.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      wide.push_back(static_cast<wchar_t>(cp));
    }
    at += length;
  }
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    unsigned cp = static_cast<unsigned>(wide[i]);
    if (IsHighSurrogate(cp) && i + 1 < wide.size() &&
        IsLowSurrogate(static_cast<unsigned>(wide[i + 1]))) {
      cp = 0x10000 + ((cp - 0xD800) << 10) +
           (static_cast<unsigned>(wide[i + 1]) - 0xDC00);
      ++i;
    }
    AppendUtf8(cp, &utf8);
  }
  return utf8;
}

// The text in a code page; a character it lacks becomes its best fit or "?".
std::string ToCodePage(std::string_view utf8, UINT code_page) {
  if (IsAscii(utf8)) return std::string(utf8);
  // No code page here holds a character beyond U+FFFF, and its two UTF-16
  // units would each become a "?" of their own.
  std::wstring wide;
  for (wchar_t unit : Widen(utf8)) {
    if (IsLowSurrogate(unit) && !wide.empty() && IsHighSurrogate(wide.back()))
      wide.back() = L'?';
    else
      wide += unit;
  }
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(code_page, 0, wide.data(), length,
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string(utf8);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), length, bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::string FromCodePage(std::string_view bytes, UINT code_page) {
  if (IsAscii(bytes)) return std::string(bytes);
  const int length = static_cast<int>(bytes.size());
  const int size =
      MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  if (size <= 0) return std::string(bytes);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), length, wide.data(), size);
  return Narrow(wide);
}

std::string ToOemCodePage(std::string_view utf8) {
  return ToCodePage(utf8, CP_OEMCP);
}

std::string ToAnsiCodePage(std::string_view utf8) {
  return ToCodePage(utf8, CP_ACP);
}

namespace {

// A File keeps its handle as a number, so that platform.h needs no
// <windows.h>; this is the one way back.
HANDLE ToHandle(std::intptr_t native) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the number came from a HANDLE
  return reinterpret_cast<HANDLE>(native);
}

HANDLE AsHandle(const File& file) { return ToHandle(file.native()); }

std::error_code LastError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

std::error_code Win32Error(DWORD code) {
  return {static_cast<int>(code), std::system_category()};
}

bool StartsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

// ---- Paths at the seam -----------------------------------------------------

// Below this length a path goes to the system as it stands; from it on the
// system wants the full path behind "\\?\" (a folder's own limit is 12
// units lower than that of a file).
constexpr size_t kLongPath = MAX_PATH - 12;

std::wstring FullPath(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  for (;;) {
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD got =
        GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (got == 0) return path;
    if (got < size) {
      full.resize(got);
      return full;
    }
    size = got;
  }
}

// A path as the W functions take it: "/" turned into "\", and a long path
// made full and put behind "\\?\" or "\\?\UNC\". The text above the seam
// never sees this form.
std::wstring SystemPath(std::string_view path) {
  std::wstring wide = Widen(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  if (StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\")) return wide;
  // A short relative path can still be long once the current folder is put
  // in front of it.
  std::wstring full = FullPath(wide);
  if (full.size() < kLongPath) return wide;
  if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) return full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Whether the path names a device (NUL, CON, AUX, COM1...) rather than a
// file: the system turns such a name into "\\.\" and the device's name.
bool IsDeviceName(const std::wstring& system_path) {
  if (StartsWith(system_path, L"\\\\?\\")) return false;
  const std::wstring full = FullPath(system_path);
  return StartsWith(full, L"\\\\.\\") &&
         full.find(L'\\', 4) == std::wstring::npos;
}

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

// A single WriteFile or ReadFile takes at most a DWORD's worth of bytes.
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
    if (put == 0)  // the run time's own code for a full disk
      return {total, {in_out_code::kDiskFull, std::system_category()}};
    total += put;
    bytes.remove_prefix(put);
  }
  return {total, {}};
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
    if (put == 0) return Win32Error(ERROR_WRITE_FAULT);
    rest.remove_prefix(put);
  }
  return {};
}

// Reads once; 0 at the end, which a pipe whose writer has gone also is.
Result<std::int64_t> ReadOnce(HANDLE handle, char* buffer, std::int64_t size) {
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min(size, kMaxChunk));
  if (ReadFile(handle, buffer, chunk, &got, nullptr) != 0) return {got, {}};
  const DWORD code = GetLastError();
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return {0, {}};
  return {0, Win32Error(code)};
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

constexpr wchar_t kCtrlZ = 26;

// One read from a console window. A read that begins with Ctrl-Z is the
// end of input, as a console read of bytes gives it.
Result<bool> ReadConsoleText(HANDLE handle, InputState& in) {
  wchar_t buffer[2048];
  DWORD start = 0;
  if (in.held_surrogate != 0)
    buffer[start++] = std::exchange(in.held_surrogate, 0);
  DWORD got = 0;
  if (ReadConsoleW(handle, buffer + start, 2048 - start, &got, nullptr) == 0)
    return {false, LastError()};
  DWORD mode = 0;
  if (got == 0 ||
      (buffer[start] == kCtrlZ && GetConsoleMode(handle, &mode) != 0 &&
       (mode & ENABLE_PROCESSED_INPUT) != 0))
    return {false, {}};
  DWORD length = start + got;
  if (IsHighSurrogate(static_cast<unsigned>(buffer[length - 1])))
    in.held_surrogate = buffer[--length];
  in.converted = Narrow({buffer, length});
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

Result<File> Open(const std::string& path, DWORD access, DWORD share,
                  DWORD disposition, DWORD flags = 0) {
  HANDLE handle =
      CreateFileW(SystemPath(path).c_str(), access, share, nullptr, disposition,
                  FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {File(), LastError()};
  return {File(reinterpret_cast<std::intptr_t>(handle)), {}};
}

// Opened only to be looked at: no right to read or write, so that no device
// is set going and nobody else's access is in the way.
HANDLE OpenToLookAt(const std::wstring& system_path, DWORD flags = 0) {
  return CreateFileW(system_path.c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags,
                     nullptr);
}

struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
};

bool IdentityAt(const std::wstring& system_path, FileIdentity* id) {
  HANDLE handle = OpenToLookAt(system_path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!ok) return false;
  id->volume = info.dwVolumeSerialNumber;
  id->index_high = info.nFileIndexHigh;
  id->index_low = info.nFileIndexLow;
  return true;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.index_high == b.index_high &&
         a.index_low == b.index_low;
}

std::wstring FoldedWide(std::wstring text) {
  if (!text.empty())
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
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
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD got = GetModuleFileNameW(nullptr, path.data(),
                                   static_cast<DWORD>(path.size()));
    if (got == 0) return std::string();
    if (got < path.size()) {
      path.resize(got);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t sep = path.find_last_of(L"\\/:");
  return Narrow(sep == std::wstring::npos ? path : path.substr(sep + 1));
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

// Windows error numbers are the ones the failure table is written in.
int InOutErrorCode(std::error_code error) { return error.value(); }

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
std::string LowerCase(std::string_view text) {
  if (IsAscii(text)) return FoldWindows1250(text);  // A-Z only, quickly
  std::string folded;
  folded.reserve(text.size());
  size_t run = 0;  // start of the well-formed stretch not yet folded
  const auto fold_run = [&](size_t end) {
    if (end > run)
      folded += Narrow(FoldedWide(Widen(text.substr(run, end - run))));
  };
  for (size_t at = 0; at < text.size();) {
    unsigned cp = 0;
    const size_t length = DecodeAt(text, at, &cp);
    if (length == 0) {
      fold_run(at);
      folded.push_back(text[at]);
      run = ++at;
    } else {
      at += length;
    }
  }
  fold_run(text.size());
  return folded;
}

std::string FoldFileName(std::string_view name) { return LowerCase(name); }

// The file system ignores case, so paths and names are folded like any text.
std::string NormalizePath(std::string_view path) { return NormalizeArg(path); }

bool IsPathSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

char PathSeparator() { return '\\'; }

// A drive letter, a colon and a separator; or two separators in front: a
// network path ("\\server\share") or one of the system's own ("\\?\",
// "\\.\").
bool IsAbsolutePath(std::string_view path) {
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  return (path.size() >= 3 && path[1] == ':' && slash(path[2])) ||
         (path.size() >= 2 && slash(path[0]) && slash(path[1]));
}

Result<std::string> CurrentDirectory() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  for (;;) {
    if (size == 0) return {{}, LastError()};
    std::wstring buffer(size, L'\0');
    DWORD got = GetCurrentDirectoryW(size, buffer.data());
    if (got == 0) return {{}, LastError()};
    if (got < size) {
      buffer.resize(got);
      return {Narrow(buffer), {}};
    }
    size = got;  // the directory grew in between
  }
}

// A regular file on a disk: no folder, no device, no pipe.
bool FileExists(const std::string& path) {
  const std::wstring system_path = SystemPath(path);
  if (IsDeviceName(system_path)) return false;
  HANDLE handle = OpenToLookAt(system_path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool is_file = GetFileType(handle) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(handle, &info) != 0 &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(handle);
  return is_file;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (!FileExists(a) || !FileExists(b)) return false;
  FileIdentity first, second;
  return IdentityAt(SystemPath(a), &first) &&
         IdentityAt(SystemPath(b), &second) && SameIdentity(first, second);
}

namespace {

// Calls `take` with the long name and attributes of every entry of the
// search; the basic search leaves the short 8.3 names out of the answer.
template <typename Take>
void SearchFolder(const std::string& pattern, Take take) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileExW(SystemPath(pattern).c_str(), FindExInfoBasic,
                                   &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!take(std::wstring_view(entry.cFileName), entry.dwFileAttributes))
      break;
  } while (FindNextFileW(search, &entry) != 0);
  FindClose(search);
}

}  // namespace

// The system's own pattern match also looks at the short names (`*.htm`
// finds index.html), so every entry is listed and the long name alone is
// matched, in the order of the search.
std::vector<std::string> FindFiles(const std::string& folder,
                                   const std::string& ext) {
  std::vector<std::string> names;
  const std::string pattern = LowerCase("*" + ext);
  SearchFolder(folder + "*", [&](std::wstring_view name, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        MatchesWildcard(pattern, Narrow(FoldedWide(std::wstring(name)))))
      names.push_back(Narrow(name));
    return true;
  });
  return names;
}

bool FolderHasEntryNamed(const std::string& folder, std::string_view name) {
  bool found = false;
  if (name.empty()) return false;
  SearchFolder(folder + std::string(name), [&](std::wstring_view entry, DWORD) {
    found = Narrow(entry) == name;
    return !found;
  });
  return found;
}

namespace {

// What a link at a page's path gives: the system's own word for a name that
// does not lead to a file of its own. Not a refusal of access, which would
// have the attributes reset, and those of a link's target with them.
std::error_code LinkAtPath() { return Win32Error(ERROR_CANT_RESOLVE_FILENAME); }

std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetFinalPathNameByHandleW(
        handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (got == 0) return {};
    if (got < path.size()) {
      path.resize(got);
      return path;
    }
    path.resize(got);
  }
}

// The folder part of a full path; a drive's root keeps its "\".
std::wstring FolderOfFullPath(const std::wstring& full) {
  const size_t cut = full.find_last_of(L'\\');
  if (cut == std::wstring::npos) return {};
  std::wstring folder = full.substr(0, cut);
  if (!folder.empty() && folder.back() == L':') folder += L'\\';
  return folder;
}

bool NamesMatch(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool IsReparsePoint(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Whether a handle opened at `path` is open on a file of another name or
// folder: what a link led to. Windows opens a link as itself where asked
// (FILE_FLAG_OPEN_REPARSE_POINT); Wine follows the host's links all the
// same. Only a clear difference counts: what cannot be looked at is taken
// as it stands.
bool LeadsElsewhere(HANDLE handle, const std::string& path) {
  const std::wstring final_path = FinalPathOf(handle);
  const size_t cut = final_path.find_last_of(L'\\');
  if (cut == std::wstring::npos) return false;
  // The entry's long name, which a short name given in the path stands for.
  std::wstring entry_name;
  SearchFolder(path, [&](std::wstring_view name, DWORD) {
    entry_name = name;
    return false;
  });
  if (!entry_name.empty() &&
      !NamesMatch(entry_name, std::wstring_view(final_path).substr(cut + 1)))
    return true;
  FileIdentity opened_in, asked_in;
  return IdentityAt(FolderOfFullPath(final_path), &opened_in) &&
         IdentityAt(FolderOfFullPath(FullPath(SystemPath(path))), &asked_in) &&
         !SameIdentity(opened_in, asked_in);
}

bool IsOpenThroughLink(HANDLE handle, const std::string& path) {
  return IsReparsePoint(handle) || LeadsElsewhere(handle, path);
}

}  // namespace

std::error_code ResetAttributes(const std::string& path) {
  const std::wstring system_path = SystemPath(path);
  return SetFileAttributesW(system_path.c_str(), FILE_ATTRIBUTE_ARCHIVE) != 0
             ? std::error_code()
             : LastError();
}

std::error_code RemoveFile(const std::string& path) {
  // Wine deletes what a host's link leads to rather than the link: such a
  // link is left standing, and the create after it refuses it. A Windows
  // link is deleted as itself.
  const std::wstring system_path = SystemPath(path);
  HANDLE handle = OpenToLookAt(system_path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle != INVALID_HANDLE_VALUE) {
    const bool followed =
        !IsReparsePoint(handle) && LeadsElsewhere(handle, path);
    CloseHandle(handle);
    if (followed) return LinkAtPath();
  }
  return DeleteFileW(system_path.c_str()) != 0 ? std::error_code()
                                               : LastError();
}

std::error_code File::Close() {
  if (!IsOpen()) return {};
  HANDLE handle = ToHandle(std::exchange(native_, kNone));
  return CloseHandle(handle) != 0 ? std::error_code() : LastError();
}

// Made new where nothing stands at the path: CREATE_NEW also refuses every
// link, even one that leads nowhere. A file that was there already is
// emptied only once it is known to be the folder's own, so that nothing
// outside the folder is created or emptied.
Result<File> CreateEmptyFile(const std::string& path) {
  Result<File> created = Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW,
                              FILE_FLAG_OPEN_REPARSE_POINT);
  if (!created.error || created.error.value() != ERROR_FILE_EXISTS)
    return created;
  Result<File> opened = Open(path, GENERIC_READ | GENERIC_WRITE, 0,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened.error) {
    // Something stands there that is not there when opened: a link that
    // leads nowhere, as Wine shows one.
    const bool dangling = opened.error.value() == ERROR_FILE_NOT_FOUND;
    return {File(), dangling ? LinkAtPath() : opened.error};
  }
  if (IsOpenThroughLink(AsHandle(opened.value), path))
    return {File(), LinkAtPath()};
  if (std::error_code emptied = TruncateFile(opened.value))
    return {File(), emptied};
  return opened;
}

// A link at the path is opened as itself, never followed.
Result<File> OpenForAppend(const std::string& path) {
  Result<File> opened = Open(path, GENERIC_WRITE, FILE_SHARE_READ,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened.error) return opened;
  if (IsOpenThroughLink(AsHandle(opened.value), path))
    return {File(), LinkAtPath()};
  LARGE_INTEGER zero{};
  if (SetFilePointerEx(AsHandle(opened.value), zero, nullptr, FILE_END) == 0)
    return {File(), LastError()};
  return opened;
}

// With the right to append alone, every write goes to the end of the file.
Result<File> OpenForAppendOrCreate(const std::string& path) {
  return Open(path, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS,
              FILE_FLAG_OPEN_REPARSE_POINT);
}

Result<File> OpenForReading(const std::string& path) {
  return Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
              OPEN_EXISTING);
}

Result<std::int64_t> WriteBytes(const File& file, std::string_view bytes) {
  return WriteAll(AsHandle(file), bytes);
}

// One WriteFile for all the pieces, so that an appended line arrives whole.
Result<std::int64_t> WriteGather(const File& file,
                                 std::span<const std::string_view> pieces) {
  size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  std::string joined;
  joined.reserve(total);
  for (std::string_view piece : pieces) joined.append(piece);
  return WriteAll(AsHandle(file), joined);
}

std::error_code SeekTo(const File& file, std::int64_t offset) {
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  return SetFilePointerEx(AsHandle(file), at, nullptr, FILE_BEGIN) != 0
             ? std::error_code()
             : LastError();
}

Result<std::int64_t> ReadBytes(const File& file, char* buffer,
                               std::int64_t size) {
  return ReadOnce(AsHandle(file), buffer, size);
}

std::error_code TruncateFile(const File& file) {
  LARGE_INTEGER zero{};
  if (SetFilePointerEx(AsHandle(file), zero, nullptr, FILE_BEGIN) != 0 &&
      SetEndOfFile(AsHandle(file)) != 0)
    return {};
  return LastError();
}

Date LocalDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Date{now.wYear, now.wMonth, now.wDay};
}

// The table page declares windows-1250, whatever the system's code pages.
std::string LongMonthName(int month) {
  if (month < 1 || month > 12) return std::string();
  wchar_t name[80];
  const int got = GetLocaleInfoW(
      LOCALE_USER_DEFAULT, static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + month - 1),
      name, static_cast<int>(std::size(name)));
  if (got <= 1) return EnglishMonthName(month);
  const std::string bytes =
      ToCodePage(Narrow({name, static_cast<size_t>(got - 1)}), 1250);
  return bytes.empty() ? EnglishMonthName(month) : bytes;
}

}  // namespace platform
