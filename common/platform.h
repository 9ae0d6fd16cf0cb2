// Every call into the operating system, declared once. The build picks
// platform_posix.cpp or platform_win32.cpp; the rest of the code never asks
// which one it got.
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
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

template <typename T>
struct Result {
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
      Close();
      native_ = std::exchange(other.native_, kNone);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool IsOpen() const { return native_ != kNone; }
  std::intptr_t native() const { return native_; }

  // Closes the file; a closed file stays closed and closing it again does
  // nothing.
  std::error_code Close();

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t native_ = kNone;
};

// Makes sure the three standard streams exist before any file is opened, so a
// page can never end up on a closed descriptor and console output can never
// end up in a page. Called first by both programs.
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

// ---- Standard streams --------------------------------------------------------

// Whether standard output is an interactive console (then every write shows
// at once) rather than a file or a pipe.
bool StdoutIsConsole();

// Writes all bytes to standard output.
std::error_code WriteStdout(std::string_view bytes);

// Reads up to `size` bytes from standard input: the count, 0 at its end.
Result<std::int64_t> ReadStdin(char* buffer, std::int64_t size);

// Writes the failure report to standard error, in the console's own
// character set; failures are lost (nothing is left to report to).
void WriteFailureReport(std::string_view text);

// ---- Errors ------------------------------------------------------------------

// The Windows-style number under which the input/output failure table knows a
// native error (see InOutCode in failure.h).
int InOutErrorCode(std::error_code error);

// The system's own text for a native error, without a trailing line break.
std::string SystemErrorText(std::error_code error);

// ---- Texts and paths -----------------------------------------------------------

// The lower-case mapping of the system's single-byte code page. Keeps length.
std::string LowerCase(std::string_view text);

// What paths and found file names go through: trimmed, and folded only where
// the file system ignores letter case.
std::string NormalizePath(std::string_view path);

// Whether a byte ends a folder name within a path.
bool IsPathSeparator(char c);

// The separator put between a folder and a name.
char PathSeparator();

// Whether a path is taken as it stands, without the current directory.
bool IsAbsolutePath(std::string_view path);

// The current directory as the system reports it (no separator added).
Result<std::string> CurrentDirectory();

// A file name as an utf-8 page has to spell it (identity where file names
// already are utf-8 bytes).
std::string FileNameForUtf8Page(std::string_view name);

// ---- Files ---------------------------------------------------------------------

// True only for a regular disk file (links followed): folders, FIFOs,
// devices and sockets count as no file. Never blocks, and opens nothing.
bool FileExists(const std::string& path);

// Whether two paths name one and the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// Names (without folder) of the entries of `folder` that match "*" + `ext` and
// are not folders, in the order of the platform's folder search.
std::vector<std::string> FindFiles(const std::string& folder,
                                   const std::string& ext);

// Whether `folder` (empty: the current one) holds an entry spelled exactly
// `name`, byte for byte as its listing gives it. Tells a file system that
// ignores case, where every spelling of a name opens the same file.
bool FolderHasEntryNamed(const std::string& folder, std::string_view name);

// Clears the marks that keep a file from being deleted or written.
std::error_code ResetAttributes(const std::string& path);

// Deletes a file (Windows macro names are avoided on purpose).
std::error_code RemoveFile(const std::string& path);

// Creates the file anew (emptying one still there), opened for writing and
// shared with no other opener.
Result<File> CreateEmptyFile(const std::string& path);

// Opens an existing file for writing at its end, keeping what it holds.
// Never follows a symbolic link at the path.
Result<File> OpenForAppend(const std::string& path);

// Opens the file for writing at its end, creating it when it is missing, in
// one call. Never follows a symbolic link at the path.
Result<File> OpenForAppendOrCreate(const std::string& path);

// Opens an existing file for reading only.
Result<File> OpenForReading(const std::string& path);

// Writes the bytes: how many reached the file, with the error that stopped
// the rest (a write that takes nothing counts as a full disk).
Result<std::int64_t> WriteBytes(const File& file, std::string_view bytes);

// Writes the pieces in order as one write, without joining them first: how
// many bytes reached the file, with the error that stopped the rest.
Result<std::int64_t> WriteGather(const File& file,
                                 std::span<const std::string_view> pieces);

// Moves the place of the next read or write to `offset` bytes from the start.
std::error_code SeekTo(const File& file, std::int64_t offset);

// Reads up to `size` bytes: the count, 0 at the end.
Result<std::int64_t> ReadBytes(const File& file, char* buffer,
                               std::int64_t size);

// Empties an open file.
std::error_code TruncateFile(const File& file);

// ---- Clock and locale ------------------------------------------------------------

struct Date {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

Date LocalDate();

// The locale's full name of a month (1..12), in the single-byte code page;
// English where the locale gives none.
std::string LongMonthName(int month);

}  // namespace platform

#endif  // COMMON_PLATFORM_H_
