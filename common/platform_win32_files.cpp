// Windows: paths, folders and files, the clock and the locale's month
// names. "\\", "/" and ":" end folder names, and the file system matches
// names without regard to case.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "folder_search.h"
#include "long_path.h"
#include "platform_win32.h"
#include "text.h"
#include "utf.h"

namespace platform {

// ---- Paths at the seam -----------------------------------------------------

namespace {

std::u16string Units(std::wstring_view wide) {
  return std::u16string(wide.begin(), wide.end());
}

std::wstring Wide(std::u16string_view units) {
  return std::wstring(units.begin(), units.end());
}

}  // namespace

std::wstring FullPath(const std::wstring& path) {
  const std::optional<std::wstring> full =
      ReadGrowing([&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(path.c_str(), size, buffer, nullptr);
      });
  return full ? *full : path;
}

std::wstring SystemPath(std::string_view path) {
  const std::wstring given = Widen(path);
  return Wide(long_path::SystemPathForm(Units(given), Units(FullPath(given))));
}

bool IsDeviceName(const std::wstring& system_path) {
  if (StartsWith(system_path, L"\\\\?\\")) return false;
  return long_path::IsDevicePath(Units(FullPath(system_path)));
}

namespace {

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

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info) == 0) return std::nullopt;
  return FileIdentity{
      info.dwVolumeSerialNumber,
      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> IdentityAt(const std::wstring& system_path) {
  HANDLE handle = OpenToLookAt(system_path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> id = IdentityOfHandle(handle);
  CloseHandle(handle);
  return id;
}

}  // namespace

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

bool NamesAStream(const std::string& path) {
  return long_path::NamesAStream(path);
}

Result<std::string> CurrentDirectory() {
  const std::optional<std::wstring> current =
      ReadGrowing([](wchar_t* buffer, DWORD size) {
        return GetCurrentDirectoryW(size, buffer);
      });
  if (!current) return {{}, LastError()};
  return {Narrow(*current), {}};
}

// A regular file on a disk: no folder, no device, no pipe. The name tells a
// device that the system makes of a file name (NUL, CON, COM1...), wherever
// that leads; the open handle's type tells a device or a pipe reached by a
// path of its own ("\\.\pipe\...", a host's /dev/null under Wine).
bool FileExists(const std::string& path) {
  const std::wstring system_path = SystemPath(path);
  if (IsDeviceName(system_path)) return false;
  HANDLE handle = OpenToLookAt(system_path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILE_ATTRIBUTE_TAG_INFO info;
  const bool is_file =
      GetFileType(handle) == FILE_TYPE_DISK &&
      GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info,
                                   sizeof info) != 0 &&
      (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(handle);
  return is_file;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (!FileExists(a) || !FileExists(b)) return false;
  const std::optional<FileIdentity> first = IdentityAt(SystemPath(a));
  return first && first == IdentityAt(SystemPath(b));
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
                                   const std::string& ext,
                                   std::vector<std::string>* tilde_names) {
  std::vector<std::string> names;
  const std::string pattern = LowerCase("*" + ext);
  SearchFolder(folder + "*", [&](std::wstring_view name, DWORD attributes) {
    if (tilde_names && name.ends_with(L'~'))
      tilde_names->push_back(Narrow(name));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        MatchesWildcard(pattern, LowerCase(Narrow(name))))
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

// ---- Links: the Wine workaround -------------------------------------------
// Windows opens a link as itself where asked (FILE_FLAG_OPEN_REPARSE_POINT),
// and the opens below would need no more. Wine follows the host's symbolic
// links whatever the open asks, shows no reparse attribute and deletes a
// link's target for the link: what follows finds such a link by where the
// opened handle leads, and refuses it. What is then written, emptied or
// deleted goes through that very handle, never through the path again, so a
// link put in place after the look changes nothing. One gap is Wine's own:
// it reads where a handle leads apart from the open, so a link swapped in
// for the open and out again before that read passes the look. The lines'
// opens compare the file's number instead, and a delete goes by the name
// Wine read: neither is open to it; the page is made by CREATE_NEW.

namespace {

// What a link at a page's path gives: the system's own word for a name that
// does not lead to a file of its own. Not a refusal of access, which would
// have the attributes reset, and those of a link's target with them.
std::error_code LinkAtPath() { return Win32Error(ERROR_CANT_RESOLVE_FILENAME); }

// The object's own name: "\??\" and a drive's path under Wine, the
// device's name ("\Device\...") on Windows; empty when the host cannot give
// it (Wine: a target path longer than the host's PATH_MAX).
std::optional<std::wstring> ObjectNameOf(HANDLE handle) {
  std::vector<std::uint64_t> buffer(512);  // aligned for the answer's header
  for (;;) {
    ULONG needed = 0;
    const ULONG size = static_cast<ULONG>(buffer.size() * sizeof buffer[0]);
    const NTSTATUS status = NtQueryObject(handle, ObjectNameInformation,
                                          buffer.data(), size, &needed);
    if (status == 0) break;
    if (needed <= size) return std::nullopt;
    buffer.resize(needed / sizeof buffer[0] + 1);
  }
  const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
  if (name->Length == 0) return std::nullopt;
  const std::wstring_view text(name->Buffer, name->Length / sizeof(wchar_t));
  if (StartsWith(text, L"\\??\\"))
    return L"\\\\?\\" + std::wstring(text.substr(4));
  // Only real Windows gets here: Wine always answers "\??\", so no test on
  // it reaches the device's name.
  return L"\\\\?\\GLOBALROOT" + std::wstring(text);
}

// Where the handle leads, as a path the W functions take. Wine's
// GetFinalPathNameByHandleW gives nothing past MAX_PATH: the object's name
// stands in for it.
std::optional<std::wstring> FinalPathOf(HANDLE handle) {
  const std::optional<std::wstring> path =
      ReadGrowing([handle](wchar_t* buffer, DWORD size) {
        return GetFinalPathNameByHandleW(handle, buffer, size, 0);
      });
  return path ? path : ObjectNameOf(handle);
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
// folder: what a link led to. What cannot be told counts as elsewhere: a
// final path Wine cannot give (the target's full path is longer than the
// host allows, or holds a name the host cannot show) may lead anywhere.
bool LeadsElsewhere(HANDLE handle, const std::string& path) {
  const std::optional<std::wstring> final_path = FinalPathOf(handle);
  if (!final_path) return true;
  const size_t cut = final_path->find_last_of(L'\\');
  if (cut == std::wstring::npos) return true;
  // The entry's long name, which a short name given in the path stands for.
  std::wstring entry_name;
  SearchFolder(path, [&](std::wstring_view name, DWORD) {
    entry_name = name;
    return false;
  });
  if (!entry_name.empty() &&
      !NamesMatch(entry_name, std::wstring_view(*final_path).substr(cut + 1)))
    return true;
  const std::optional<FileIdentity> opened_in =
      IdentityAt(FolderOfFullPath(*final_path));
  return !opened_in ||
         opened_in != IdentityAt(FolderOfFullPath(FullPath(SystemPath(path))));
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

namespace {

// FileDispositionInfoEx (Windows 10 1607 on), which mingw-w64's headers
// hide behind a version test that no build meets.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// Whether a program other than the one holding `path` for deletion has it
// open for reading or writing: an open that shares deletion alone is then
// refused.
bool HeldByAnother(const std::string& path) {
  Result<File> probe = Open(path, DELETE, FILE_SHARE_DELETE, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT);
  return probe.error.value() == ERROR_SHARING_VIOLATION;
}

}  // namespace

// Deleted through the handle that was looked at. A Windows link is deleted
// as itself; a host's link that Wine followed is left standing (its target
// would go), and the create after it refuses it. Where the system has it,
// the delete frees the name at once; without it a file that another program
// holds open would only be marked, its name taken until that program lets
// go, and then the file would be gone with nothing in its place: such a file
// stays, and the answer is that it is in use.
std::error_code RemoveFile(const std::string& path) {
  Result<File> opened =
      Open(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened.error) return opened.error;
  const HANDLE handle = AsHandle(opened.value);
  if (!IsReparsePoint(handle) && LeadsElsewhere(handle, path))
    return LinkAtPath();
  FILE_DISPOSITION_INFO_EX at_once{};
  at_once.Flags =
      FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS;
  if (SetFileInformationByHandle(handle, kDispositionInfoEx, &at_once,
                                 sizeof at_once) != 0)
    return opened.value.Close();
  if (HeldByAnother(path)) return Win32Error(ERROR_SHARING_VIOLATION);
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                 sizeof disposition) == 0)
    return LastError();
  return opened.value.Close();
}

std::error_code File::Close() {
  if (!IsOpen()) return {};
  HANDLE handle = ToHandle(std::exchange(native_, kNone));
  return CloseHandle(handle) != 0 ? std::error_code() : LastError();
}

Result<FileIdentity> IdentityOf(const File& file) {
  const std::optional<FileIdentity> id = IdentityOfHandle(AsHandle(file));
  if (!id) return {{}, LastError()};
  return {*id, {}};
}

// CREATE_NEW refuses every link, even one that leads nowhere: nothing is
// opened that was there before.
Result<File> CreateNewFile(const std::string& path) {
  return Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
              FILE_FLAG_OPEN_REPARSE_POINT);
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
// The file's number and size tell it (NTFS numbers carry a sequence number,
// so a file made again under the name gets another).
Result<File> OpenSameForAppend(const std::string& path,
                               const FileIdentity& expected,
                               std::int64_t size) {
  Result<File> opened = Open(path, FILE_APPEND_DATA, FILE_SHARE_READ,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened.error) return opened;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(AsHandle(opened.value), &info) == 0)
    return {File(), LastError()};
  const FileIdentity found{
      info.dwVolumeSerialNumber,
      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  const auto found_size = static_cast<std::int64_t>(
      (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  if (found != expected || found_size != size)
    return {File(), Win32Error(ERROR_FILE_INVALID)};
  return opened;
}

// A pipe, a device or a folder in place of the input counts as a file that
// cannot be opened. The handle's type tells, as in FileExists; the look at
// its attributes works on every handle (Wine's GetFileInformationByHandle
// fails on all but disk files, and would hide the type check).
Result<File> OpenForReading(const std::string& path) {
  Result<File> opened = Open(path, GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (opened.error) return opened;
  FILE_ATTRIBUTE_TAG_INFO info;
  const HANDLE handle = AsHandle(opened.value);
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info,
                                   sizeof info) == 0 ||
      (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return {File(), Win32Error(ERROR_ACCESS_DENIED)};
  return opened;
}

Result<std::int64_t> WriteBytes(const File& file, std::string_view bytes) {
  return WriteAll(AsHandle(file), bytes);
}

// One WriteFile for all the pieces, so that an appended line arrives whole,
// joined on the stack. A longer line goes piece by piece rather than being
// copied whole: a long cell is never held twice.
Result<std::int64_t> WriteGather(const File& file,
                                 std::span<const std::string_view> pieces) {
  std::array<char, 4096> joined;
  size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  if (total <= joined.size()) {
    size_t at = 0;
    for (std::string_view piece : pieces) {
      piece.copy(joined.data() + at, piece.size());
      at += piece.size();
    }
    return WriteAll(AsHandle(file), {joined.data(), total});
  }
  std::int64_t written = 0;
  for (std::string_view piece : pieces) {
    const Result<std::int64_t> put = WriteAll(AsHandle(file), piece);
    written += put.value;
    if (put.error) return {written, put.error};
  }
  return {written, {}};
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

// ---- Replacing a file in one step ------------------------------------------

namespace {

// The attributes of the file at `path`, found through a handle to be a file
// of the folder itself: nothing for a folder, a pipe, a device or what a
// link leads to. The handle is open for a change of the marks.
struct OwnFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD attributes = 0;
};

OwnFile OpenOwnFileAttributes(const std::string& path) {
  OwnFile file;
  file.handle = CreateFileW(
      SystemPath(path).c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (file.handle == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION info;
  constexpr DWORD kNotAFile =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (GetFileType(file.handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(file.handle, &info) == 0 ||
      (info.dwFileAttributes & kNotAFile) != 0 ||
      LeadsElsewhere(file.handle, path)) {
    CloseHandle(file.handle);
    file.handle = INVALID_HANDLE_VALUE;
    return file;
  }
  file.attributes = info.dwFileAttributes;
  return file;
}

bool SetAttributes(HANDLE handle, DWORD attributes) {
  // Times left at 0 stay as they are; 0 would leave the attributes too.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic,
                                    sizeof basic) != 0;
}

// A virus scanner, an indexer or a preview pane that has a file open makes
// a rename fail for as long as it holds it (Windows says "access denied" as
// often as "sharing violation"); such holds pass in milliseconds.
bool MayPassSoon(std::error_code error) {
  const int e = error.value();
  return e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION ||
         e == ERROR_LOCK_VIOLATION;
}

// Growing pauses, about two seconds in all.
constexpr DWORD kRenamePausesMs[] = {5, 10, 20, 40, 80, 160, 320, 500, 900};

}  // namespace

// A rename replaces the entry at `to` itself, a link too (Wine renames over
// the host's link, not its target). A folder, a pipe or a device stays, and
// the refusal is the answer at once. A plain file that refuses is tried
// again while a holder may let it go; a read-only one (which Windows
// refuses) has its mark cleared for one try and put back where that try
// fails too, so a refused rename changes nothing.
std::error_code RenameOver(const std::string& from, const std::string& to) {
  const std::wstring source = SystemPath(from);
  const std::wstring target = SystemPath(to);
  auto rename = [&] {
    return MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0
               ? std::error_code()
               : LastError();
  };
  std::error_code refused = rename();
  for (const DWORD pause : kRenamePausesMs) {
    if (!refused || !MayPassSoon(refused)) return refused;
    OwnFile file = OpenOwnFileAttributes(to);
    if (file.handle == INVALID_HANDLE_VALUE) return refused;
    // Only real Windows gets here for the mark: Wine renames over a
    // read-only file without refusing, so under Wine this branch is taken
    // only for a file that is also held open. The handle is closed before
    // the rename, which Windows refuses over a file open anywhere.
    const DWORD marks = file.attributes;
    const bool cleared =
        (marks & FILE_ATTRIBUTE_READONLY) != 0 &&
        SetAttributes(file.handle, marks & ~DWORD{FILE_ATTRIBUTE_READONLY});
    CloseHandle(file.handle);
    if (cleared) {
      refused = rename();
      if (!refused) return refused;
      file = OpenOwnFileAttributes(to);
      if (file.handle != INVALID_HANDLE_VALUE) {
        (void)SetAttributes(file.handle, marks);
        CloseHandle(file.handle);
      }
    }
    Sleep(pause);
    refused = rename();
  }
  return refused;
}

// ---- Rewriting a file in place ---------------------------------------------

// A link at the path is opened as itself and refused; a pipe, a device or a
// folder counts as a file that may not be written.
Result<File> OpenRegularForWriting(const std::string& path) {
  Result<File> opened = Open(path, GENERIC_WRITE, FILE_SHARE_READ,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened.error) return opened;
  const HANDLE handle = AsHandle(opened.value);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(handle, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return {File(), Win32Error(ERROR_ACCESS_DENIED)};
  if (IsOpenThroughLink(handle, path)) return {File(), LinkAtPath()};
  return opened;
}

// ---- Processes that own drafts ---------------------------------------------

std::uint64_t ProcessId() { return GetCurrentProcessId(); }

bool ProcessIsRunning(std::uint64_t id) {
  if (id > MAXDWORD) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

bool IsAlreadyThere(std::error_code error) {
  return error.value() == ERROR_FILE_EXISTS ||
         error.value() == ERROR_ALREADY_EXISTS;
}

// A date wants the genitive ("25 grudnia"); a locale without one gives its
// only form. The page's charset is asked for, whatever the system's code
// pages.
std::string LongMonthName(int month, Charset charset) {
  if (month < 1 || month > 12) return std::string();
  wchar_t name[80];
  const int got =
      GetLocaleInfoW(LOCALE_USER_DEFAULT,
                     static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + month - 1) |
                         LOCALE_RETURN_GENITIVE_NAMES,
                     name, static_cast<int>(std::size(name)));
  if (got <= 1) return EnglishMonthName(month);
  std::string utf8 = Narrow({name, static_cast<size_t>(got - 1)});
  if (charset == Charset::kUtf8) return utf8;
  // Code page 1250 itself, not the ANSI one: the names follow the user's
  // locale and the ANSI code page the system's, which only real Windows can
  // set apart (Wine takes both from one locale, so no test here does).
  const std::string bytes = ToCodePage(utf8, 1250);
  return bytes.empty() ? EnglishMonthName(month) : bytes;
}

}  // namespace platform
