// Every call into the operating system, declared once. The build picks
// platform_posix.cpp or platform_win32.cpp; the rest of the code never asks
// which one it got.
#ifndef COMMON_PLATFORM_H_
#define COMMON_PLATFORM_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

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

// Writes all bytes to standard output; false with *error set on failure.
bool WriteStdout(std::string_view bytes, int* error);

// Reads up to `size` bytes from standard input. Returns the count, 0 at the
// end of input, -1 with *error set on failure.
long ReadStdin(char* buffer, long size, int* error);

// Writes to standard error; failures are lost (nothing is left to report to).
void WriteStderr(std::string_view bytes);

// The failure report travels from the single-byte code page of the texts to
// the console's own; identity where the platform has only one.
std::string ToConsoleCodePage(std::string_view text);

// ---- Errors ------------------------------------------------------------------

// The Windows-style number under which the input/output failure table knows a
// native error (2 file not found, 5 access denied, 101 disk full...).
int InOutErrorCode(int native_error);

// The system's own text for a native error, without a trailing line break.
std::string SystemErrorText(int native_error);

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
std::string CurrentDirectory();

// A file name as an utf-8 page has to spell it (identity where file names
// already are utf-8 bytes).
std::string FileNameForUtf8Page(std::string_view name);

// ---- Files ---------------------------------------------------------------------

// True when something that is not a folder exists at the path (links followed).
bool FileExists(const std::string& path);

// Whether two paths name one and the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// Names (without folder) of the entries of `folder` that match "*" + `ext` and
// are not folders, in the order of the platform's folder search.
std::vector<std::string> FindFiles(const std::string& folder,
                                   const std::string& ext);

// Clears the marks that keep a file from being deleted or written; the
// outcome is not reported.
void ResetAttributes(const std::string& path);

// The existence test of FileExists and, when it passes, the reset of
// ResetAttributes, from one look at the file: for a caller that does both
// for every line it writes.
bool ResetAttributesIfFileExists(const std::string& path);

// Deletes a file (Windows macro names are avoided on purpose); false with
// *error set when it could not be done.
bool RemoveFile(const std::string& path, int* error);

using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

// Creates the file anew (emptying one still there), opened for writing and
// shared with no other opener. kNoFile with *error set on failure.
FileHandle CreateEmptyFile(const std::string& path, int* error);

// Opens an existing file for writing at its end, keeping what it holds.
FileHandle OpenForAppend(const std::string& path, int* error);

// Opens an existing file for reading only.
FileHandle OpenForReading(const std::string& path, int* error);

// Writes the bytes; returns how many reached the file (-1 with *error set
// when the write failed before any did).
long WriteBytes(FileHandle file, std::string_view bytes, int* error);

// Reads up to `size` bytes; 0 at the end, -1 with *error set on failure.
long ReadBytes(FileHandle file, char* buffer, long size, int* error);

// Empties an open file.
bool TruncateFile(FileHandle file, int* error);

bool CloseFile(FileHandle file, int* error);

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
