// The platform layer on POSIX: "/" separates folders, names are told apart by
// case, and file names are utf-8 bytes already.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstring>
#include <utility>

#include "failure.h"
#include "folder_search.h"
#include "platform.h"
#include "text.h"

namespace platform {
namespace {

int g_argc = 0;
char** g_argv = nullptr;

int ConsoleState() {
  static const int is_console = isatty(STDOUT_FILENO) == 1 ? 1 : 0;
  return is_console;
}

std::error_code LastError() { return {errno, std::system_category()}; }

// Writes all bytes: how many got there, and what stopped the rest. A write
// that takes nothing counts as a full disk.
Result<std::int64_t> WriteAll(int fd, std::string_view bytes) {
  std::int64_t total = 0;
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return {total, LastError()};
    }
    if (put == 0) return {total, {ENOSPC, std::system_category()}};
    total += put;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return {total, {}};
}

Result<std::int64_t> ReadSome(int fd, char* buffer, std::int64_t size) {
  for (;;) {
    ssize_t got = read(fd, buffer, static_cast<size_t>(size));
    if (got >= 0) return {got, {}};
    if (errno != EINTR) return {0, LastError()};
  }
}

}  // namespace

void Start(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
  // A stream that was closed gets a descriptor that fails it, so no file the
  // program opens can take its number: output opened read-only (every write
  // fails), input opened write-only (every read fails, and the run ends
  // through the failure report, as on any unreadable input).
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int got = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
      if (got != fd && got >= 0) close(got);
    }
  }
  // A closed pipe or an exceeded file size limit then shows as a failed
  // write, which the run reports, instead of killing the process.
  (void)std::signal(SIGPIPE, SIG_IGN);
  (void)std::signal(SIGXFSZ, SIG_IGN);
  // Only the month names follow the user's locale; without it they are
  // English, which is no reason to stop.
  (void)std::setlocale(LC_TIME, "");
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
  if (code_address && dladdr(code_address, &info) != 0 && info.dli_fbase) {
    return static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(code_address) -
        reinterpret_cast<std::uintptr_t>(info.dli_fbase));
  }
  return 0;
}

// Asked once a page: the number is kept (the programs never fork).
std::uint64_t ProcessId() {
  static const auto id = static_cast<std::uint64_t>(getpid());
  return id;
}

// A signal of 0 only asks: EPERM means a process of another user has it.
bool ProcessIsRunning(std::uint64_t id) {
  const auto pid = static_cast<pid_t>(id);
  if (pid <= 0 || static_cast<std::uint64_t>(pid) != id) return false;
  return kill(pid, 0) == 0 || errno == EPERM;
}

bool StdoutIsConsole() { return ConsoleState() != 0; }

std::error_code WriteStdout(std::string_view bytes) {
  return WriteAll(STDOUT_FILENO, bytes).error;
}

Result<std::int64_t> ReadStdin(char* buffer, std::int64_t size) {
  return ReadSome(STDIN_FILENO, buffer, size);
}

// The terminal and the files share one character set: no conversion.
void WriteFailureReport(std::string_view text) {
  (void)WriteAll(STDERR_FILENO, text);
}

int InOutErrorCode(std::error_code error) {
  using namespace in_out_code;
  const int native_error = error.value();
  switch (native_error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ETXTBSY:
    case EBUSY: return kSharingViolation;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return kDiskFull;
    case EPIPE: return kBrokenPipe;
    // EIO's own number, 5, would show as "File access denied".
    case EIO: return kDeviceError;
    default: return native_error;
  }
}

bool IsAccessRefused(std::error_code error) {
  const int e = error.value();
  return e == EACCES || e == EPERM || e == EISDIR || e == EROFS;
}

bool IsNothingThere(std::error_code error) {
  const int e = error.value();
  return e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG || e == ELOOP;
}

bool IsInUse(std::error_code error) {
  return error.value() == EBUSY || error.value() == ETXTBSY;
}

bool IsAlreadyThere(std::error_code error) { return error.value() == EEXIST; }

bool IsDiskFull(std::error_code error) {
  const int e = error.value();
  return e == ENOSPC || e == EFBIG || e == EDQUOT;
}

std::string SystemErrorText(std::error_code error) {
  return std::strerror(error.value());
}

std::string LowerCase(std::string_view text) { return FoldWindows1250(text); }

std::string NormalizePath(std::string_view path) { return Trim(path); }

bool IsPathSeparator(char c) { return c == '/'; }

char PathSeparator() { return '/'; }

bool IsAbsolutePath(std::string_view path) {
  return !path.empty() && path[0] == '/';
}

bool NamesAStream(const std::string&) { return false; }

Result<std::string> CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) {
      buffer.resize(std::strlen(buffer.c_str()));
      return {std::move(buffer), {}};
    }
    if (errno != ERANGE) return {{}, LastError()};
    buffer.resize(buffer.size() * 2);
  }
}

// stat() never opens the file, so a FIFO without a writer cannot block it.
bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool FolderHasEntryNamed(const std::string& folder, std::string_view name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    if (name == entry->d_name) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::vector<std::string> FindFiles(const std::string& folder,
                                   const std::string& ext,
                                   std::vector<std::string>* tilde_names) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  const std::string pattern = "*" + ext;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (tilde_names && name.ends_with('~')) tilde_names->emplace_back(name);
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

std::error_code ResetAttributes(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return LastError();
  // Only a file the owner may not write gets a chmod: the marks of one that
  // can be written stay as they are.
  if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0 &&
      chmod(path.c_str(), info.st_mode | S_IWUSR) != 0)
    return LastError();
  return {};
}

std::error_code RemoveFile(const std::string& path) {
  return unlink(path.c_str()) == 0 ? std::error_code() : LastError();
}

namespace {

Result<File> Open(const std::string& path, int flags) {
  for (;;) {
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0) return {File(fd), {}};
    if (errno != EINTR) return {File(), LastError()};
  }
}

int Descriptor(const File& file) { return static_cast<int>(file.native()); }

}  // namespace

std::error_code File::Close() {
  if (!IsOpen()) return {};
  // The descriptor is gone after close() whatever it says, EINTR included.
  const int fd = static_cast<int>(std::exchange(native_, kNone));
  return close(fd) == 0 ? std::error_code() : LastError();
}

// With O_EXCL nothing already at the path is opened, not even through a
// link that leads nowhere. 0666 less the umask: the mode of a plain create.
Result<File> CreateNewFile(const std::string& path) {
  return Open(path, O_WRONLY | O_CREAT | O_EXCL);
}

namespace {

// What an open reached, kept only where it is a regular file: a device, a
// FIFO or a folder is refused as access denied.
Result<File> OnlyIfRegular(Result<File> opened) {
  if (opened.error) return opened;
  struct stat info;
  if (fstat(Descriptor(opened.value), &info) != 0) return {File(), LastError()};
  if (!S_ISREG(info.st_mode)) return {File(), {EACCES, std::system_category()}};
  return opened;
}

}  // namespace

// A link at the path is refused by the open; a FIFO never waits for a reader.
Result<File> OpenRegularForWriting(const std::string& path) {
  return OnlyIfRegular(
      Open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
}

// rename() replaces the entry itself, whatever it is, and refuses a folder.
std::error_code RenameOver(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? std::error_code()
                                               : LastError();
}

// The page opens never follow a link out of the folder, and never wait for
// a reader on a FIFO that stands at the path (O_NONBLOCK does nothing to a
// regular file).
Result<File> OpenForAppend(const std::string& path) {
  return Open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
}

namespace {

// The identity and size alone, through statx: a whole fstat right after an
// open costs about twice as much on ext4, and rubrik looks once a page line.
Result<std::pair<FileIdentity, std::int64_t>> IdentityAndSize(int fd) {
  struct statx info;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_SIZE, &info) != 0)
    return {{}, LastError()};
  return {{{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino},
           static_cast<std::int64_t>(info.stx_size)},
          {}};
}

}  // namespace

Result<File> OpenSameForAppend(const std::string& path,
                               const FileIdentity& expected,
                               std::int64_t size) {
  Result<File> opened =
      Open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
  if (opened.error) return opened;
  const auto looked = IdentityAndSize(Descriptor(opened.value));
  if (looked.error) return {File(), looked.error};
  if (looked.value != std::pair(expected, size))
    return {File(), {ESTALE, std::system_category()}};
  return opened;
}

Result<FileIdentity> IdentityOf(const File& file) {
  const auto looked = IdentityAndSize(Descriptor(file));
  return {looked.value.first, looked.error};
}

// A FIFO put in place of the input would hold a blocking open until a writer
// came: the open never waits, and what it opened is then looked at.
Result<File> OpenForReading(const std::string& path) {
  // The non-blocking flag stays: a file that calls itself regular may still
  // make a read wait for ever (/proc/kmsg); such a read fails instead.
  return OnlyIfRegular(Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
}

Result<std::int64_t> WriteBytes(const File& file, std::string_view bytes) {
  return WriteAll(Descriptor(file), bytes);
}

Result<std::int64_t> WriteGather(const File& file,
                                 std::span<const std::string_view> pieces) {
  // A line of up to 4 KiB goes out joined on the stack, in one write(): the
  // kernel takes one buffer faster than a list of a few small ones.
  constexpr size_t kMostJoined = 4096;
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  if (size <= kMostJoined) {
    std::array<char, kMostJoined> joined;
    char* end = joined.data();
    for (std::string_view piece : pieces)
      end = std::copy(piece.begin(), piece.end(), end);
    return WriteAll(Descriptor(file), {joined.data(), size});
  }
  // A longer line is written from where its pieces stand, so that it is
  // never held twice; the list of pieces stays on the stack.
  constexpr size_t kMostParts = 16;
  std::array<iovec, kMostParts> parts;
  std::int64_t total = 0;
  while (!pieces.empty()) {
    size_t count = 0;
    size_t taken = 0;
    for (; taken < pieces.size() && count < kMostParts; ++taken) {
      if (pieces[taken].empty()) continue;
      // writev() only reads through iov_base.
      parts[count++] = {const_cast<char*>(pieces[taken].data()),
                        pieces[taken].size()};
    }
    pieces = pieces.subspan(taken);
    size_t first = 0;
    while (first < count) {
      ssize_t put = writev(Descriptor(file), parts.data() + first,
                           static_cast<int>(count - first));
      if (put < 0) {
        if (errno == EINTR) continue;
        return {total, LastError()};
      }
      if (put == 0) return {total, {ENOSPC, std::system_category()}};
      total += put;
      // A short write: go on from the first byte that did not get there.
      auto left = static_cast<size_t>(put);
      while (first < count && left >= parts[first].iov_len)
        left -= parts[first++].iov_len;
      if (left > 0) {
        parts[first].iov_base =
            static_cast<char*>(parts[first].iov_base) + left;
        parts[first].iov_len -= left;
      }
    }
  }
  return {total, {}};
}

std::error_code SeekTo(const File& file, std::int64_t offset) {
  return lseek(Descriptor(file), static_cast<off_t>(offset), SEEK_SET) == -1
             ? LastError()
             : std::error_code();
}

Result<std::int64_t> ReadBytes(const File& file, char* buffer,
                               std::int64_t size) {
  return ReadSome(Descriptor(file), buffer, size);
}

std::error_code TruncateFile(const File& file) {
  return ftruncate(Descriptor(file), 0) == 0 ? std::error_code() : LastError();
}

namespace {

bool Convert(std::string_view text, const std::string& charset,
             const char* to_charset, std::string* converted) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 128; })) {
    *converted = std::string(text);
    return true;
  }
  iconv_t convert = iconv_open(to_charset, charset.c_str());
  // iconv_open's failure value is (iconv_t)-1.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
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

// The C library's month names are those a date uses: in Polish the
// genitive ("grudnia"), the nominative being ALTMON_n.
std::string LongMonthName(int month, Charset charset) {
  if (month < 1 || month > 12) return std::string();
  const char* name = nl_langinfo(static_cast<nl_item>(MON_1 + month - 1));
  if (!name || *name == '\0') return EnglishMonthName(month);
  // The locale may spell the name in another character set than the page
  // declares: the name is brought over, and where it has no spelling there
  // the English one serves.
  std::string converted;
  return Convert(name, TimeLocaleCharset(),
                 charset == Charset::kUtf8 ? "UTF-8" : "CP1250", &converted)
             ? converted
             : EnglishMonthName(month);
}

}  // namespace platform
