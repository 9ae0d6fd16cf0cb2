// bare_lines PATH LINES BYTES [--no-stat | --look]: appends LINES lines
// holding BYTES bytes in all (line breaks included) to PATH, each with nothing
// but an existence test, an open, one write and a close. The yardstick for
// the table page's cost per line. With --no-stat the open answers the
// existence test itself (O_APPEND | O_CREAT): three calls a line, the floor.
// With --look that open is followed by a statx of what it opened, for its
// identity and size alone: the floor with rubrik's per-line look at its page.
// With --hold INPUT the floor first reads INPUT into one buffer of its size, as
// a program that must hold a long line does (a read of each 64 KiB): the floor
// of a one-line table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const std::string mode = argc >= 5 ? argv[4] : "";
  const bool look = mode == "--look";
  const bool hold = mode == "--hold" && argc == 6;
  const bool no_stat = mode == "--no-stat" || look || hold;
  if (argc != 4 && !no_stat) {
    std::fprintf(stderr,
                 "usage: bare_lines PATH LINES BYTES "
                 "[--no-stat | --look | --hold INPUT]\n");
    return 2;
  }
  const char* path = argv[1];
  const long lines = std::atol(argv[2]);
  const long bytes = std::atol(argv[3]);
  if (lines <= 0 || bytes < 2 * lines) {
    std::fprintf(stderr, "bare_lines: need at least 2 bytes per line\n");
    return 2;
  }
  // Lines of the same mean length; the first ones take the remainder.
  const long base = bytes / lines;
  const long longer = bytes % lines;
  std::string line(static_cast<size_t>(base + 1), 'x');
  unlink(path);
  if (hold) {
    struct stat info;
    const int in = open(argv[5], O_RDONLY | O_CLOEXEC);
    if (in < 0 || fstat(in, &info) != 0) {
      std::perror(argv[5]);
      return 1;
    }
    std::string held(static_cast<size_t>(info.st_size), '\0');
    size_t at = 0;
    for (ssize_t got = 1; got > 0 && at < held.size();
         at += static_cast<size_t>(got))
      got =
          read(in, held.data() + at, std::min<size_t>(65536, held.size() - at));
    close(in);
    if (held.empty() || held[0] == '\1') return 1;  // keeps the read
  }

  for (long i = 0; i < lines; ++i) {
    const size_t size = static_cast<size_t>(i < longer ? base + 1 : base);
    line[size - 2] = '\r';
    line[size - 1] = '\n';
    struct stat info;
    int fd = no_stat
                 ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)
             : stat(path, &info) == 0 && !S_ISDIR(info.st_mode)
                 ? open(path, O_WRONLY | O_APPEND | O_CLOEXEC)
                 : open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    struct statx looked;
    if (fd < 0 || (look && statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_SIZE,
                                 &looked) != 0)) {
      std::perror(path);
      return 1;
    }
    if (write(fd, line.data(), size) != static_cast<ssize_t>(size)) {
      std::perror(path);
      return 1;
    }
    close(fd);
    line[size - 2] = line[size - 1] = 'x';
  }
  return 0;
}
