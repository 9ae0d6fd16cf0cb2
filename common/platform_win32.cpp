// The platform layer on Windows, through the ANSI ("A") functions: texts are
// bytes of the ANSI code page, "\" and ":" end folder names, and the file
// system matches names without regard to case.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "command_line.h"
#include "failure.h"
#include "platform.h"
#include "text.h"

namespace platform {
namespace {

HANDLE AsHandle(const File& file) {
  return reinterpret_cast<HANDLE>(file.native());
}

std::error_code LastError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

// A handle that the parent passed but that names nothing open.
bool IsUsable(HANDLE handle) {
  DWORD flags = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetHandleInformation(handle, &flags);
}

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

bool ComputeStdoutIsConsole() {
  return IsConsoleHandle(GetStdHandle(STD_OUTPUT_HANDLE));
}

// A single WriteFile or ReadFile takes at most a DWORD's worth of bytes.
constexpr std::int64_t kMaxChunk = 0x10000000;

// Writes all bytes: how many got there, and what stopped the rest. A write
// that succeeds without taking a byte counts as a full disk.
Result<std::int64_t> WriteAll(HANDLE handle, std::string_view bytes) {
  std::int64_t total = 0;
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(
        std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), kMaxChunk));
    DWORD put = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &put, nullptr))
      return {total, LastError()};
    if (put == 0)  // the run time's own code for a full disk
      return {total, {in_out_code::kDiskFull, std::system_category()}};
    total += put;
    bytes.remove_prefix(put);
  }
  return {total, {}};
}

// Reads once; 0 at the end, which a pipe whose writer has gone also is.
Result<std::int64_t> ReadOnce(HANDLE handle, char* buffer, std::int64_t size) {
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min(size, kMaxChunk));
  if (ReadFile(handle, buffer, chunk, &got, nullptr)) return {got, {}};
  const DWORD code = GetLastError();
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return {0, {}};
  return {0, {static_cast<int>(code), std::system_category()}};
}

Result<File> Open(const std::string& path, DWORD access, DWORD share,
                  DWORD disposition) {
  HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {File(), LastError()};
  return {File(reinterpret_cast<std::intptr_t>(handle)), {}};
}

struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
};

bool IdentityOf(const std::string& path, FileIdentity* id) {
  HANDLE handle = CreateFileA(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

}  // namespace

void Start(int, char**) {
  // A standard handle that names nothing could later be handed out again for
  // a page, and console text would land in it. Output then goes nowhere with
  // a failed write, and input meets its end at once.
  if (!IsUsable(GetStdHandle(STD_INPUT_HANDLE))) {
    HANDLE nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    SetStdHandle(STD_INPUT_HANDLE, nul == INVALID_HANDLE_VALUE ? nullptr : nul);
  }
  if (!IsUsable(GetStdHandle(STD_OUTPUT_HANDLE)))
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  if (!IsUsable(GetStdHandle(STD_ERROR_HANDLE)))
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
}

std::string FirstArgument() {
  const char* line = GetCommandLineA();
  return FirstArgumentOfCommandLine(line ? line : "");
}

std::string ModuleName() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD got = GetModuleFileNameA(nullptr, path.data(),
                                   static_cast<DWORD>(path.size()));
    if (got == 0) return std::string();
    if (got < path.size()) {
      path.resize(got);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t sep = path.find_last_of("\\/:");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::uint32_t ImageOffset(const void* code_address) {
  HMODULE image = GetModuleHandleA(nullptr);
  std::uintptr_t base = reinterpret_cast<std::uintptr_t>(image);
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(code_address);
  if (!image || !code_address || at < base) return 0;
  return static_cast<std::uint32_t>(at - base);
}

bool StdoutIsConsole() {
  static const bool is_console = ComputeStdoutIsConsole();
  return is_console;
}

std::error_code WriteStdout(std::string_view bytes) {
  return WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes).error;
}

Result<std::int64_t> ReadStdin(char* buffer, std::int64_t size) {
  return ReadOnce(GetStdHandle(STD_INPUT_HANDLE), buffer, size);
}

std::string ToConsoleCodePage(std::string_view text) {
  std::string converted(text);
  if (!converted.empty())
    CharToOemBuffA(converted.c_str(), converted.data(),
                   static_cast<DWORD>(converted.size()));
  return converted;
}

// The console shows the OEM code page; the texts are in the ANSI one.
void WriteFailureReport(std::string_view text) {
  (void)WriteAll(GetStdHandle(STD_ERROR_HANDLE), ToConsoleCodePage(text));
}

// Windows error numbers are the ones the failure table is written in.
int InOutErrorCode(std::error_code error) { return error.value(); }

std::string SystemErrorText(std::error_code error) {
  const DWORD native_error = static_cast<DWORD>(error.value());
  char* buffer = nullptr;
  DWORD got = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, native_error, 0,
      reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = got && buffer ? std::string(buffer, got) : std::string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
    text.pop_back();
  return text;
}

std::string LowerCase(std::string_view text) {
  std::string folded(text);
  if (!folded.empty())
    CharLowerBuffA(folded.data(), static_cast<DWORD>(folded.size()));
  return folded;
}

// The file system ignores case, so paths and names are folded like any text.
std::string NormalizePath(std::string_view path) { return NormalizeArg(path); }

bool IsPathSeparator(char c) { return c == '\\' || c == ':'; }

char PathSeparator() { return '\\'; }

// Only a drive letter, a colon and a backslash make a path absolute.
bool IsAbsolutePath(std::string_view path) {
  return path.size() >= 3 && path.substr(1, 2) == ":\\";
}

Result<std::string> CurrentDirectory() {
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  for (;;) {
    if (size == 0) return {{}, LastError()};
    std::string buffer(size, '\0');
    DWORD got = GetCurrentDirectoryA(size, buffer.data());
    if (got == 0) return {{}, LastError()};
    if (got < size) {
      buffer.resize(got);
      return {std::move(buffer), {}};
    }
    size = got;  // the directory grew in between
  }
}

// The page declares utf-8, while names arrive in the ANSI code page.
std::string FileNameForUtf8Page(std::string_view name) {
  if (name.empty()) return std::string();
  const int length = static_cast<int>(name.size());
  int wide_size = MultiByteToWideChar(CP_ACP, 0, name.data(), length, nullptr, 0);
  if (wide_size <= 0) return std::string(name);
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), length, wide.data(), wide_size);
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0,
                                 nullptr, nullptr);
  if (size <= 0) return std::string(name);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (!FileExists(a) || !FileExists(b)) return false;
  FileIdentity first, second;
  return IdentityOf(a, &first) && IdentityOf(b, &second) &&
         first.volume == second.volume &&
         first.index_high == second.index_high &&
         first.index_low == second.index_low;
}

bool FolderHasEntryNamed(const std::string& folder, std::string_view name) {
  const std::string pattern = folder + std::string(name);
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    if (name == entry.cFileName) found = true;
  } while (!found && FindNextFileA(search, &entry));
  FindClose(search);
  return found;
}

std::vector<std::string> FindFiles(const std::string& folder,
                                   const std::string& ext) {
  std::vector<std::string> names;
  const std::string pattern = folder + "*" + ext;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      names.emplace_back(entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

std::error_code ResetAttributes(const std::string& path) {
  return SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE)
             ? std::error_code()
             : LastError();
}

std::error_code RemoveFile(const std::string& path) {
  return DeleteFileA(path.c_str()) ? std::error_code() : LastError();
}

std::error_code File::Close() {
  if (!IsOpen()) return {};
  HANDLE handle = reinterpret_cast<HANDLE>(std::exchange(native_, kNone));
  return CloseHandle(handle) ? std::error_code() : LastError();
}

Result<File> CreateEmptyFile(const std::string& path) {
  return Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
}

Result<File> OpenForAppend(const std::string& path) {
  Result<File> opened =
      Open(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  if (opened.error) return opened;
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(AsHandle(opened.value), zero, nullptr, FILE_END))
    return {File(), LastError()};
  return opened;
}

Result<File> OpenForAppendOrCreate(const std::string& path) {
  Result<File> opened = Open(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
  if (opened.error) return opened;
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(AsHandle(opened.value), zero, nullptr, FILE_END))
    return {File(), LastError()};
  return opened;
}

Result<File> OpenForReading(const std::string& path) {
  return Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
              OPEN_EXISTING);
}

Result<std::int64_t> WriteBytes(const File& file, std::string_view bytes) {
  return WriteAll(AsHandle(file), bytes);
}

Result<std::int64_t> WriteGather(const File& file,
                                 std::span<const std::string_view> pieces) {
  std::int64_t total = 0;
  for (std::string_view piece : pieces) {
    const Result<std::int64_t> written = WriteAll(AsHandle(file), piece);
    total += written.value;
    if (written.error) return {total, written.error};
  }
  return {total, {}};
}

std::error_code SeekTo(const File& file, std::int64_t offset) {
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  return SetFilePointerEx(AsHandle(file), at, nullptr, FILE_BEGIN)
             ? std::error_code()
             : LastError();
}

Result<std::int64_t> ReadBytes(const File& file, char* buffer,
                               std::int64_t size) {
  return ReadOnce(AsHandle(file), buffer, size);
}

std::error_code TruncateFile(const File& file) {
  LARGE_INTEGER zero{};
  if (SetFilePointerEx(AsHandle(file), zero, nullptr, FILE_BEGIN) &&
      SetEndOfFile(AsHandle(file)))
    return {};
  return LastError();
}

Date LocalDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Date{now.wYear, now.wMonth, now.wDay};
}

std::string LongMonthName(int month) {
  if (month < 1 || month > 12) return std::string();
  char name[80];
  int got = GetLocaleInfoA(LOCALE_USER_DEFAULT,
                           static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + month - 1),
                           name, sizeof name);
  if (got > 1) return std::string(name, static_cast<size_t>(got - 1));
  return EnglishMonthName(month);
}

}  // namespace platform
