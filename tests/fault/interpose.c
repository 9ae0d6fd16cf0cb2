/* Test-only fault injector, loaded with LD_PRELOAD into a program under
 * test. It makes chosen calls on one chosen file fail the way a vanished,
 * unreadable or broken file would, which no file permission can do for
 * root. Everything is steered by the environment of the test:
 *
 *   FAULT_PATH        the file, as the program names it (a name without "/"
 *                     also matches that name in any folder; a "*" at its
 *                     end stands for any rest of the name, as in a name
 *                     that holds the process's number)
 *   FAULT_OPEN_FROM   the Nth open of it (counted from 1) and every later
 *                     one fail with FAULT_OPEN_ERRNO (default ENOENT)
 *   FAULT_OPEN_TIMES  only this many opens fail, from the Nth on
 *   FAULT_READ_OPEN   reads fail only through the Nth open (0: every open)
 *   FAULT_READ_AFTER  after this many bytes have been read through one
 *                     open, reads fail with FAULT_READ_ERRNO (default EIO)
 *   FAULT_READ_MAX    each read of it gives at most this many bytes (what
 *                     FUSE and network file systems may do)
 *   FAULT_READ_WAITS  "1": its reads behave as those of a file that has
 *                     nothing to give yet: through a non-blocking
 *                     descriptor they fail with EAGAIN, through a blocking
 *                     one they wait (for ever, as /proc/kmsg's do)
 *   FAULT_CLOSE       "1": closing it fails with EIO (the descriptor is
 *                     closed all the same)
 *   FAULT_CLOSE_OPEN  the same, only for the close after the Nth open
 *   FAULT_OPEN_STOP   "1": the process stops itself (SIGSTOP) before each
 *                     open of it, until the test lets it go on (SIGCONT);
 *                     "2": right after each open of it instead (a file just
 *                     made, nothing written into it yet)
 *   FAULT_SWAP_FROM   a path that is renamed over the file right before its
 *   FAULT_SWAP_OPEN   Nth open (counted from 1): a FIFO, say, that takes the
 *                     file's place between a check and an open
 *   FAULT_CHANGE_OPEN right before its Nth open the file changes in place:
 *   FAULT_APPEND      these bytes are appended to it, or
 *   FAULT_TRUNCATE    it is cut to this many bytes
 *   FAULT_REMOVE_OPEN it is deleted right before its Nth open
 *   FAULT_WRITEV_OPEN the first write or writev through the Nth open of
 *   FAULT_WRITEV_SHORT it is cut short to this many bytes; without this
 *                     setting it is interrupted (EINTR) before it writes
 *                     anything
 *   FAULT_WRITE_FD    a descriptor (1 for standard output) that takes only
 *   FAULT_WRITE_AFTER this many bytes; later writes fail with
 *                     FAULT_WRITE_ERRNO (default ENOSPC), a write across the
 *                     limit is cut short
 *   FAULT_DIRENT_UNKNOWN "1": readdir gives no entry's type (DT_UNKNOWN),
 *                     as some file systems do
 *
 * Without these settings every call goes straight through. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#define MAX_FDS 1024

struct tracked {
  int active;
  long open_number;
  long long bytes_read;
  long writevs;
};

static struct tracked fds[MAX_FDS];
static long opens_seen;
static long long bytes_written;

static const char* env(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : NULL;
}

static long env_number(const char* name, long fallback) {
  const char* value = env(name);
  return value ? strtol(value, NULL, 10) : fallback;
}

static int matches(const char* path) {
  const char* want = env("FAULT_PATH");
  if (!want || !path) return 0;
  size_t w = strlen(want);
  const int any_rest = want[w - 1] == '*';
  if (any_rest) --w;
  const char* name = path;
  if (!strchr(want, '/')) {
    const char* slash = strrchr(path, '/');
    if (slash) name = slash + 1;
  }
  return strncmp(name, want, w) == 0 && (any_rest || name[w] == '\0');
}

static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

/* Holds the program at an open, so that a test can look at what it has
 * shown or written up to that moment. */
static void stop_if_asked(void) {
  if (env_number("FAULT_OPEN_STOP", 0) == 1) raise(SIGSTOP);
}

/* Puts another entry in the file's place just before the chosen open. */
static void swap_if_asked(const char* path, long number) {
  const char* from = env("FAULT_SWAP_FROM");
  if (from && number == env_number("FAULT_SWAP_OPEN", 0)) rename(from, path);
}

/* Changes the file in place, or deletes it, just before the chosen open. */
static void change_if_asked(const char* path, long number) {
  if (number == env_number("FAULT_REMOVE_OPEN", 0)) unlink(path);
  if (number != env_number("FAULT_CHANGE_OPEN", 0)) return;
  const char* append = env("FAULT_APPEND");
  if (append) {
    /* The real open: this one is no open of the program's. */
    int (*real_open)(const char*, int, ...) = next("open");
    ssize_t (*real_write)(int, const void*, size_t) = next("write");
    int fd = real_open(path, O_WRONLY | O_APPEND);
    if (fd >= 0) {
      (void)real_write(fd, append, strlen(append));
      ((int (*)(int))next("close"))(fd);
    }
  }
  long cut = env_number("FAULT_TRUNCATE", -1);
  if (cut >= 0 && truncate(path, cut) != 0) return;
}

/* Decides an open of a matching path before it is made; -1 to refuse. */
static int before_open(const char* path, long* number) {
  if (!matches(path)) return 0;
  stop_if_asked();
  *number = ++opens_seen;
  swap_if_asked(path, *number);
  change_if_asked(path, *number);
  long from = env_number("FAULT_OPEN_FROM", 0);
  long times = env_number("FAULT_OPEN_TIMES", -1);
  if (from > 0 && *number >= from && (times < 0 || *number < from + times)) {
    errno = (int)env_number("FAULT_OPEN_ERRNO", ENOENT);
    return -1;
  }
  return 1;
}

static int after_open(int fd, int tracked, long number) {
  if (tracked && env_number("FAULT_OPEN_STOP", 0) == 2) raise(SIGSTOP);
  if (tracked && fd >= 0 && fd < MAX_FDS) {
    fds[fd].active = 1;
    fds[fd].open_number = number;
    fds[fd].bytes_read = 0;
    fds[fd].writevs = 0;
  }
  return fd;
}

static int open_impl(const char* symbol, const char* path, int flags,
                     mode_t mode) {
  int (*real)(const char*, int, ...) = next(symbol);
  long number = 0;
  int tracked = before_open(path, &number);
  if (tracked < 0) return -1;
  return after_open(real(path, flags, mode), tracked, number);
}

static int openat_impl(const char* symbol, int dirfd, const char* path,
                       int flags, mode_t mode) {
  int (*real)(int, const char*, int, ...) = next(symbol);
  long number = 0;
  int tracked = before_open(path, &number);
  if (tracked < 0) return -1;
  return after_open(real(dirfd, path, flags, mode), tracked, number);
}

#define MODE_ARG(flags, mode)            \
  mode_t mode = 0;                       \
  if ((flags) & (O_CREAT | O_TMPFILE)) { \
    va_list args;                        \
    va_start(args, flags);               \
    mode = va_arg(args, mode_t);         \
    va_end(args);                        \
  }

int open(const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  return open_impl("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  return open_impl("open64", path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  return openat_impl("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  return openat_impl("openat64", dirfd, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
  ssize_t (*real)(int, void*, size_t) = next("read");
  if (fd < 0 || fd >= MAX_FDS || !fds[fd].active) return real(fd, buffer, size);
  if (env_number("FAULT_READ_WAITS", 0) == 1) {
    if (fcntl(fd, F_GETFL) & O_NONBLOCK) {
      errno = EAGAIN;
      return -1;
    }
    for (;;) pause();
  }
  long most = env_number("FAULT_READ_MAX", 0);
  if (most > 0 && size > (size_t)most) size = (size_t)most;
  long which = env_number("FAULT_READ_OPEN", 0);
  long long after = env_number("FAULT_READ_AFTER", -1);
  if (after < 0 || (which > 0 && fds[fd].open_number != which))
    return real(fd, buffer, size);
  long long left = after - fds[fd].bytes_read;
  if (left <= 0) {
    errno = (int)env_number("FAULT_READ_ERRNO", EIO);
    return -1;
  }
  if ((long long)size > left) size = (size_t)left;
  ssize_t got = real(fd, buffer, size);
  if (got > 0) fds[fd].bytes_read += got;
  return got;
}

/* Whether this write or writev is the one that FAULT_WRITEV_OPEN picks. */
static int picked_writev(int fd) {
  if (fd < 0 || fd >= MAX_FDS || !fds[fd].active) return 0;
  long which = env_number("FAULT_WRITEV_OPEN", 0);
  return ++fds[fd].writevs == 1 && which > 0 && fds[fd].open_number == which;
}

ssize_t write(int fd, const void* buffer, size_t size) {
  ssize_t (*real)(int, const void*, size_t) = next("write");
  if (picked_writev(fd)) {
    long take = env_number("FAULT_WRITEV_SHORT", -1);
    if (take < 0) {
      errno = EINTR;
      return -1;
    }
    if (size > (size_t)take) size = (size_t)take;
    return real(fd, buffer, size);
  }
  long limit = env_number("FAULT_WRITE_AFTER", -1);
  if (limit < 0 || fd != env_number("FAULT_WRITE_FD", -1))
    return real(fd, buffer, size);
  long long left = limit - bytes_written;
  if (left <= 0) {
    errno = (int)env_number("FAULT_WRITE_ERRNO", ENOSPC);
    return -1;
  }
  if ((long long)size > left) size = (size_t)left;
  ssize_t put = real(fd, buffer, size);
  if (put > 0) bytes_written += put;
  return put;
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  ssize_t (*real)(int, const struct iovec*, int) = next("writev");
  if (!picked_writev(fd)) return real(fd, parts, count);
  long take = env_number("FAULT_WRITEV_SHORT", -1);
  if (take < 0) {
    errno = EINTR;
    return -1;
  }
  /* The same pieces, cut after `take` bytes. */
  struct iovec cut[64];
  int n = 0;
  size_t left = (size_t)take;
  for (int i = 0; i < count && i < 64 && left > 0; ++i, ++n) {
    cut[n] = parts[i];
    if (cut[n].iov_len > left) cut[n].iov_len = left;
    left -= cut[n].iov_len;
  }
  return real(fd, cut, n);
}

static struct dirent* without_type(struct dirent* entry) {
  if (entry && env_number("FAULT_DIRENT_UNKNOWN", 0) == 1)
    entry->d_type = DT_UNKNOWN;
  return entry;
}

struct dirent* readdir(DIR* dir) {
  struct dirent* (*real)(DIR*) = next("readdir");
  return without_type(real(dir));
}

/* A build with 64-bit file offsets calls this name instead. */
struct dirent64* readdir64(DIR* dir) {
  struct dirent64* (*real)(DIR*) = next("readdir64");
  struct dirent64* entry = real(dir);
  if (entry && env_number("FAULT_DIRENT_UNKNOWN", 0) == 1)
    entry->d_type = DT_UNKNOWN;
  return entry;
}

int close(int fd) {
  int (*real)(int) = next("close");
  int tracked = fd >= 0 && fd < MAX_FDS && fds[fd].active;
  long which = env_number("FAULT_CLOSE_OPEN", 0);
  int fail = tracked && (env_number("FAULT_CLOSE", 0) == 1 ||
                         (which > 0 && fds[fd].open_number == which));
  if (fd >= 0 && fd < MAX_FDS) fds[fd].active = 0;
  int result = real(fd);
  if (fail && result == 0) {
    errno = EIO;
    return -1;
  }
  return result;
}
