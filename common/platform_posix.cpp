// The platform layer on POSIX: "/" separates folders, names are told apart by
// case, and file names are utf-8 bytes already.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <ctime>

#include "failure.h"
#include "folder_search.h"
#include "platform.h"
#include "text.h"

namespace platform {
namespace {

int g_argc = 0;
char** g_argv = nullptr;

int ConsoleState() {
  static const int is_console = isatty(STDOUT_FILENO) ? 1 : 0;
  return is_console;
}

}  // namespace

void Start(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
  // A stream that was closed gets a descriptor on which every write fails
  // and every read meets the end, so no file the program opens can take its
  // number.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int got = open("/dev/null", O_RDONLY);
      if (got != fd && got >= 0) close(got);
    }
  }
  // A closed pipe or an exceeded file size limit then shows as a failed
  // write, which the run reports, instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Only the month names follow the user's locale.
  std::setlocale(LC_TIME, "");
}

std::string FirstArgument() {
  return g_argc > 1 && g_argv[1] ? std::string(g_argv[1]) : std::string();
}

std::string ModuleName() {
  std::string path;
  char buffer[4096];
  ssize_t got = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (got > 0) {
    path.assign(buffer, static_cast<size_t>(got));
  } else if (g_argc > 0 && g_argv[0]) {
    path = g_argv[0];
  }
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::uint32_t ImageOffset(const void* code_address) {
  Dl_info info;
  if (code_address && dladdr(code_address, &info) && info.dli_fbase) {
    return static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(code_address) -
        reinterpret_cast<std::uintptr_t>(info.dli_fbase));
  }
  return 0;
}

bool StdoutIsConsole() { return ConsoleState() != 0; }

bool WriteStdout(std::string_view bytes, int* error) {
  while (!bytes.empty()) {
    ssize_t put = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

long ReadStdin(char* buffer, long size, int* error) {
  for (;;) {
    ssize_t got = read(STDIN_FILENO, buffer, static_cast<size_t>(size));
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    *error = errno;
    return -1;
  }
}

void WriteStderr(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = write(STDERR_FILENO, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
}

std::string ToConsoleCodePage(std::string_view text) {
  return std::string(text);
}

int InOutErrorCode(int native_error) {
  switch (native_error) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return 5;
    case EBADF: return 6;
    case ETXTBSY:
    case EBUSY: return 32;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return 101;
    case EPIPE: return 109;
    // Windows' device error; EIO's own number, 5, would show as "File
    // access denied".
    case EIO: return 1117;
    default: return native_error;
  }
}

std::string SystemErrorText(int native_error) {
  return std::strerror(native_error);
}

std::string LowerCase(std::string_view text) { return FoldWindows1250(text); }

std::string NormalizePath(std::string_view path) { return Trim(path); }

bool IsPathSeparator(char c) { return c == '/'; }

char PathSeparator() { return '/'; }

bool IsAbsolutePath(std::string_view path) {
  return !path.empty() && path[0] == '/';
}

std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) RaiseInOutError(errno);
    buffer.resize(buffer.size() * 2);
  }
}

std::string FileNameForUtf8Page(std::string_view name) {
  return std::string(name);
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::vector<std::string> FindFiles(const std::string& folder,
                                   const std::string& ext) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  const std::string pattern = "*" + ext;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!MatchesWildcard(pattern, name)) continue;
    if (entry->d_type == DT_DIR) continue;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info;
      std::string full = folder + std::string(name);
      if (stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    }
    names.emplace_back(name);
  }
  closedir(dir);
  SortInFolderSearchOrder(names);
  return names;
}

void ResetAttributes(const std::string& path) {
  struct stat info;
  // A chmod costs as much as the open after it, and the table page calls
  // this once per line: only a file the owner may not write gets one.
  if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      !(info.st_mode & S_IWUSR))
    chmod(path.c_str(), info.st_mode | S_IWUSR);
}

bool ResetAttributesIfFileExists(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  if (S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR))
    chmod(path.c_str(), info.st_mode | S_IWUSR);
  return true;
}

bool RemoveFile(const std::string& path, int* error) {
  if (unlink(path.c_str()) == 0) return true;
  *error = errno;
  return false;
}

namespace {

FileHandle Open(const std::string& path, int flags, int* error) {
  for (;;) {
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    *error = errno;
    return kNoFile;
  }
}

}  // namespace

FileHandle CreateEmptyFile(const std::string& path, int* error) {
  return Open(path, O_RDWR | O_CREAT | O_TRUNC, error);
}

FileHandle OpenForAppend(const std::string& path, int* error) {
  return Open(path, O_WRONLY | O_APPEND, error);
}

FileHandle OpenForReading(const std::string& path, int* error) {
  return Open(path, O_RDONLY, error);
}

long WriteBytes(FileHandle file, std::string_view bytes, int* error) {
  long total = 0;
  while (!bytes.empty()) {
    ssize_t put = write(static_cast<int>(file), bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return total > 0 ? total : -1;
    }
    if (put == 0) {
      *error = ENOSPC;
      return total;
    }
    total += put;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return total;
}

long ReadBytes(FileHandle file, char* buffer, long size, int* error) {
  for (;;) {
    ssize_t got = read(static_cast<int>(file), buffer, static_cast<size_t>(size));
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    *error = errno;
    return -1;
  }
}

bool TruncateFile(FileHandle file, int* error) {
  if (ftruncate(static_cast<int>(file), 0) == 0) return true;
  *error = errno;
  return false;
}

bool CloseFile(FileHandle file, int* error) {
  if (close(static_cast<int>(file)) == 0) return true;
  *error = errno;
  return false;
}

namespace {

bool ToWindows1250(std::string_view text, const std::string& charset,
                   std::string* converted) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 128; })) {
    *converted = std::string(text);
    return true;
  }
  iconv_t convert = iconv_open("CP1250", charset.c_str());
  if (convert == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(text);
  std::string out(in.size() * 4 + 4, '\0');
  char* in_at = in.data();
  size_t in_left = in.size();
  char* out_at = out.data();
  size_t out_left = out.size();
  bool ok = iconv(convert, &in_at, &in_left, &out_at, &out_left) !=
                static_cast<size_t>(-1) &&
            in_left == 0;
  iconv_close(convert);
  if (ok) *converted = out.substr(0, out.size() - out_left);
  return ok;
}

// The character set of the locale that the month names come from; only
// LC_TIME follows the user's settings, so LC_CTYPE's own would be ASCII.
std::string TimeLocaleCharset() {
  const char* time_locale = std::setlocale(LC_TIME, nullptr);
  locale_t locale = newlocale(LC_CTYPE_MASK, time_locale ? time_locale : "C",
                              static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return "ANSI_X3.4-1968";
  std::string charset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return charset;
}

}  // namespace

Date LocalDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string LongMonthName(int month) {
  static const char* const kEnglish[] = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return std::string();
  const char* name = nl_langinfo(static_cast<nl_item>(MON_1 + month - 1));
  if (!name || !*name) return kEnglish[month - 1];
  // The table page declares windows-1250, while the locale may spell the
  // name in another character set (utf-8 as a rule): the name is brought
  // over, and where it has no spelling there the English one serves.
  std::string converted;
  return ToWindows1250(name, TimeLocaleCharset(), &converted)
             ? converted
             : std::string(kEnglish[month - 1]);
}

}  // namespace platform
