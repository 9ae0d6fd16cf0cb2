// Every call into the operating system, declared once. The build picks
// platform_posix.cpp or the platform_win32_*.cpp files; the rest of the
// code never asks which one it got.
//
// How failures are reported, everywhere in this header: a call that can fail
// returns a std::error_code, empty when it worked and otherwise holding the
// system's own error number (errno, or GetLastError() on Windows); a call
// that also yields something returns a Result, whose error says the same.
// Nothing here throws: whether a failed call ends the run is the caller's
// decision. Byte counts and sizes are 64-bit.
#ifndef COMMON_PLATFORM_H_
#define COMMON_PLATFORM_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

template <typename T>
struct [[nodiscard]] Result {
  T value{};
  std::error_code error;
};

// An open file, owned: it closes when it goes out of scope, and it can be
// moved but not copied, so no file is ever closed twice. Close() closes it
// at once and tells whether that worked, which matters for a file just
// written (a network share or a full quota may refuse the data only then).
class File {
 public:
  File() = default;
  explicit File(std::intptr_t native) : native_(native) {}
  File(File&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      (void)Close();  // whoever replaces an open file gives up its answer
      native_ = std::exchange(other.native_, kNone);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { (void)Close(); }  // nobody is left to hear of a failure

  bool IsOpen() const { return native_ != kNone; }
  std::intptr_t native() const { return native_; }

  // Closes the file; a closed file stays closed and closing it again does
  // nothing.
  [[nodiscard]] std::error_code Close();

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t native_ = kNone;
};

// Makes sure the three standard streams exist before any file is opened, so a
// page can never end up on a closed descriptor and console output can never
// end up in a page. A stream closed at start stays unusable: a write to
// closed output fails, and so does a read from closed input (the end of
// input, by contrast, is an empty answer). Called first by both programs.
void Start(int argc, char** argv);

// ---- Command line and process ----------------------------------------------

// The first argument after the program's own name, as the platform hands it
// over (empty when there is none). Not trimmed or folded here.
std::string FirstArgument();

// The program's file name without its folder, as the failure report shows it.
std::string ModuleName();

// Offset of a code address from the start of the program's loaded image,
// for the failure report; 0 when it cannot be told.
std::uint32_t ImageOffset(const void* code_address);

// This process's number, as other processes see it.
std::uint64_t ProcessId();

// Whether a process of that number runs now; one that may not be looked at
// counts as running.
bool ProcessIsRunning(std::uint64_t id);

// ---- Standard streams ------------------------------------------------------

// Whether standard output is an interactive console (then every write shows
// at once) rather than a file or a pipe. Decided once, at start.
bool StdoutIsConsole();

// Writes all bytes to standard output. Windows: every character to a console
// window; to a file or a pipe in the ANSI code page (best fit, or "?").
[[nodiscard]] std::error_code WriteStdout(std::string_view bytes);

// Reads up to `size` bytes from standard input: the count, 0 at its end.
// Windows: UTF-8, typed in a console window or converted from the ANSI code
// page of a file or a pipe. Ctrl-C, Ctrl-Break or the window's close during
// a console read end the process as the system's own handler does (status
// 0xC000013A), never as an answer; elsewhere the signal does that itself.
Result<std::int64_t> ReadStdin(char* buffer, std::int64_t size);

// Writes the failure report to standard error, in the console's own
// character set (Windows: every character to a console window, the OEM code
// page when redirected); failures are lost (nothing is left to report to).
void WriteFailureReport(std::string_view text);

// ---- Errors ----------------------------------------------------------------

// The Windows-style number under which the input/output failure table knows a
// native error (the in_out_code constants of failure.h).
int InOutErrorCode(std::error_code error);

// What a native error means where the programs decide what to do next. These
// alone decide; the table above only names a failure in the report.
// Refused: no right to the file, a read-only file or medium, a folder where a
// file is wanted.
bool IsAccessRefused(std::error_code error);
// No such file, or the path to it leads nowhere (a missing folder, a file
// used as a folder, a name too long, links that end in no file).
bool IsNothingThere(std::error_code error);
// The file is held by another opener (or is a mount point) and cannot be
// deleted now.
bool IsInUse(std::error_code error);
// Something already stands at the path: a file, a folder or a link.
bool IsAlreadyThere(std::error_code error);
// No room left: a full disk, a quota, a file size limit, or a write that
// took nothing.
bool IsDiskFull(std::error_code error);

// The system's own text for a native error, without a trailing line break.
std::string SystemErrorText(std::error_code error);

// ---- Texts and paths -------------------------------------------------------

// The system's lower-case mapping: that of code page Windows-1250 on POSIX
// (length kept); the Unicode one on Windows, whose texts are UTF-8 (a letter
// may fold to a sequence of another length there).
std::string LowerCase(std::string_view text);

// What paths go through: trimmed, and folded only where the file system
// ignores letter case.
std::string NormalizePath(std::string_view path);

// Whether a byte ends a folder name within a path.
bool IsPathSeparator(char c);

// The separator put between a folder and a name.
char PathSeparator();

// Whether a path is taken as it stands, without the current directory
// (Windows: a drive letter, ":" and a separator, or two separators in front).
bool IsAbsolutePath(std::string_view path);

// Whether writing to the path would go into a stream of another file
// (Windows: a colon after the drive part); never on POSIX, where a colon is
// part of a name.
bool NamesAStream(const std::string& path);

// The current directory as the system reports it (no separator added).
Result<std::string> CurrentDirectory();

// ---- Files -----------------------------------------------------------------

// True only for a regular disk file (links followed): folders, FIFOs,
// devices (Windows: NUL, CON, COM1...) and sockets count as no file. Never
// blocks.
bool FileExists(const std::string& path);

// Whether two paths name one and the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// Names (without folder) of the entries of `folder` that match "*" + `ext` and
// are not folders, in the order of the platform's folder search. The same
// search puts those that end in "~" (drafts, backups) into `tilde_names`,
// where given, in no set order.
std::vector<std::string> FindFiles(
    const std::string& folder, const std::string& ext,
    std::vector<std::string>* tilde_names = nullptr);

// Whether `folder` (empty: the current one) holds an entry spelled exactly
// `name`, byte for byte as its listing gives it. Tells a file system that
// ignores case, where every spelling of a name opens the same file.
bool FolderHasEntryNamed(const std::string& folder, std::string_view name);

// Clears the marks that keep a file from being deleted or written.
[[nodiscard]] std::error_code ResetAttributes(const std::string& path);

// Deletes a file (Windows macro names are avoided on purpose). Windows: through
// the handle that was checked to be the folder's own file, never by its path
// again.
[[nodiscard]] std::error_code RemoveFile(const std::string& path);

// Makes a file where nothing stood, opened for writing and shared with no
// other opener; anything at the path (a file, a link, a FIFO) makes it fail,
// so nothing is ever written into what another made.
Result<File> CreateNewFile(const std::string& path);

// Opens an existing regular file for writing from its start, keeping what it
// holds: never through a link, never a folder, a FIFO or a device.
Result<File> OpenRegularForWriting(const std::string& path);

// Puts the file at `from` in the place of `to` in one step, so that an
// opener of `to` finds either the old file or the new one, never neither.
// What stood at `to` is replaced as itself: a read-only, hidden or system
// file, and a link (never followed), a FIFO or a device where the system
// allows it; a folder never. Both paths name entries of one folder.
// Windows: a file that another program holds open is tried again for about
// two seconds; a refused rename leaves the marks of `to` as they were.
[[nodiscard]] std::error_code RenameOver(const std::string& from,
                                         const std::string& to);

// Opens an existing file for writing at its end, keeping what it holds.
// Never follows a symbolic link at the path.
Result<File> OpenForAppend(const std::string& path);

// Which file an open file is: the same through every name and every open of
// that file, another for every other file while it exists.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

Result<FileIdentity> IdentityOf(const File& file);

// Opens the file for writing at its end, keeping what it holds, if it is
// still `expected` and holds `size` bytes; otherwise nothing is opened: a
// file that has gone is not made again, and another file at the path, or
// one that another writer has changed, is not written. Never follows a
// symbolic link at the path. One look at the opened file besides the open.
Result<File> OpenSameForAppend(const std::string& path,
                               const FileIdentity& expected, std::int64_t size);

// Opens an existing regular file for reading only. Never waits: whatever is
// not a regular disk file (a FIFO, a device, a folder) counts as a file that
// cannot be opened, and a read that would wait fails.
Result<File> OpenForReading(const std::string& path);

// Writes the bytes: how many reached the file, with the error that stopped
// the rest (a write that takes nothing counts as a full disk).
Result<std::int64_t> WriteBytes(const File& file, std::string_view bytes);

// Writes the pieces in order as one write, without joining them first: how
// many bytes reached the file, with the error that stopped the rest.
Result<std::int64_t> WriteGather(const File& file,
                                 std::span<const std::string_view> pieces);

// Moves the place of the next read or write to `offset` bytes from the start.
[[nodiscard]] std::error_code SeekTo(const File& file, std::int64_t offset);

// Reads up to `size` bytes: the count, 0 at the end.
Result<std::int64_t> ReadBytes(const File& file, char* buffer,
                               std::int64_t size);

// Empties an open file.
[[nodiscard]] std::error_code TruncateFile(const File& file);

// ---- Clock and locale ------------------------------------------------------

struct Date {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

// Today, in local time. Alone in a file of its own on each platform, so that
// a test build of a program can link a fixed date in its place.
Date LocalDate();

// The character sets a page may declare.
enum class Charset { kWindows1250, kUtf8 };

// The locale's full name of a month (1..12) as a day's date writes it (the
// genitive, where the language has one), in `charset`; English where the
// locale gives none or `charset` cannot spell it.
std::string LongMonthName(int month, Charset charset);

}  // namespace platform

#endif  // COMMON_PLATFORM_H_
