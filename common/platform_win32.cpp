// The platform layer on Windows, through the ANSI ("A") functions: texts are
// bytes of the ANSI code page, "\" and ":" end folder names, and the file
// system matches names without regard to case.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "command_line.h"
#include "failure.h"
#include "platform.h"
#include "text.h"

namespace platform {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FileHandle AsFileHandle(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

int LastError() { return static_cast<int>(GetLastError()); }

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

// Writes all bytes; false with *error set when a write fails. A write that
// succeeds without taking a byte counts as a full disk.
bool WriteAll(HANDLE handle, std::string_view bytes, long* total, int* error) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000
                                            : static_cast<DWORD>(bytes.size());
    DWORD put = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &put, nullptr)) {
      *error = LastError();
      return false;
    }
    if (put == 0) {
      *error = 101;  // the run time's own code for a full disk
      return false;
    }
    *total += static_cast<long>(put);
    bytes.remove_prefix(put);
  }
  return true;
}

// Reads once; 0 at the end, which a pipe whose writer has gone also is.
long ReadOnce(HANDLE handle, char* buffer, long size, int* error) {
  DWORD got = 0;
  if (ReadFile(handle, buffer, static_cast<DWORD>(size), &got, nullptr))
    return static_cast<long>(got);
  DWORD code = GetLastError();
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
  *error = static_cast<int>(code);
  return -1;
}

FileHandle Open(const std::string& path, DWORD access, DWORD share,
                DWORD disposition, int* error) {
  HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = LastError();
    return kNoFile;
  }
  return AsFileHandle(handle);
}

std::string FullPath(const std::string& path) {
  DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::string();
  std::string full(size, '\0');
  DWORD got = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  if (got == 0 || got >= size) return std::string();
  full.resize(got);
  return full;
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

bool WriteStdout(std::string_view bytes, int* error) {
  long total = 0;
  return WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes, &total, error);
}

long ReadStdin(char* buffer, long size, int* error) {
  return ReadOnce(GetStdHandle(STD_INPUT_HANDLE), buffer, size, error);
}

void WriteStderr(std::string_view bytes) {
  long total = 0;
  int error = 0;
  WriteAll(GetStdHandle(STD_ERROR_HANDLE), bytes, &total, &error);
}

std::string ToConsoleCodePage(std::string_view text) {
  std::string converted(text);
  if (!converted.empty())
    CharToOemBuffA(converted.c_str(), converted.data(),
                   static_cast<DWORD>(converted.size()));
  return converted;
}

// Windows error numbers are the ones the failure table is written in.
int InOutErrorCode(int native_error) { return native_error; }

std::string SystemErrorText(int native_error) {
  char* buffer = nullptr;
  DWORD got = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(native_error), 0,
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

std::string CurrentDirectory() {
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  for (;;) {
    if (size == 0) RaiseInOutError(LastError());
    std::string buffer(size, '\0');
    DWORD got = GetCurrentDirectoryA(size, buffer.data());
    if (got == 0) RaiseInOutError(LastError());
    if (got < size) {
      buffer.resize(got);
      return buffer;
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
  std::string full_a = FullPath(a);
  std::string full_b = FullPath(b);
  if (!full_a.empty() && lstrcmpiA(full_a.c_str(), full_b.c_str()) == 0)
    return true;
  FileIdentity first, second;
  return IdentityOf(a, &first) && IdentityOf(b, &second) &&
         first.volume == second.volume &&
         first.index_high == second.index_high &&
         first.index_low == second.index_low;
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

void ResetAttributes(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
}

bool ResetAttributesIfFileExists(const std::string& path) {
  if (!FileExists(path)) return false;
  ResetAttributes(path);
  return true;
}

bool RemoveFile(const std::string& path, int* error) {
  if (DeleteFileA(path.c_str())) return true;
  *error = LastError();
  return false;
}

FileHandle CreateEmptyFile(const std::string& path, int* error) {
  return Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, error);
}

FileHandle OpenForAppend(const std::string& path, int* error) {
  FileHandle file = Open(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                         error);
  if (file == kNoFile) return kNoFile;
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(AsHandle(file), zero, nullptr, FILE_END)) {
    *error = LastError();
    CloseHandle(AsHandle(file));
    return kNoFile;
  }
  return file;
}

FileHandle OpenForReading(const std::string& path, int* error) {
  return Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
              OPEN_EXISTING, error);
}

long WriteBytes(FileHandle file, std::string_view bytes, int* error) {
  long total = 0;
  if (WriteAll(AsHandle(file), bytes, &total, error)) return total;
  return total > 0 ? total : -1;
}

long ReadBytes(FileHandle file, char* buffer, long size, int* error) {
  return ReadOnce(AsHandle(file), buffer, size, error);
}

bool TruncateFile(FileHandle file, int* error) {
  LARGE_INTEGER zero{};
  if (SetFilePointerEx(AsHandle(file), zero, nullptr, FILE_BEGIN) &&
      SetEndOfFile(AsHandle(file)))
    return true;
  *error = LastError();
  return false;
}

bool CloseFile(FileHandle file, int* error) {
  if (CloseHandle(AsHandle(file))) return true;
  *error = LastError();
  return false;
}

Date LocalDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Date{now.wYear, now.wMonth, now.wDay};
}

std::string LongMonthName(int month) {
  static const char* const kEnglish[] = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return std::string();
  char name[80];
  int got = GetLocaleInfoA(LOCALE_USER_DEFAULT,
                           static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + month - 1),
                           name, sizeof name);
  if (got > 1) return std::string(name, static_cast<size_t>(got - 1));
  return kEnglish[month - 1];
}

}  // namespace platform
