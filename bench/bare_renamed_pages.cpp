// bare_renamed_pages FOLDER COUNT BYTES: writes COUNT pages of BYTES bytes
// each, named as the slideshow names them, each the way that keeps every
// page whole at every moment, with nothing but the calls that takes: create
// a draft beside the page, one write, close, rename it over the page. The
// floor for the slideshow's cost per page; bare_pages gives the cost of
// deleting and writing in place, for the record.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bare_renamed_pages FOLDER COUNT BYTES\n");
    return 2;
  }
  const std::string folder = argv[1];
  const long count = std::atol(argv[2]);
  std::string page(static_cast<size_t>(std::atol(argv[3])), 'x');
  if (page.size() >= 2) page.replace(page.size() - 2, 2, "\r\n");

  char path[4096];
  char draft[4096];
  for (long i = 0; i < count; ++i) {
    std::snprintf(path, sizeof path, "%s/ani%04ld.htm", folder.c_str(), i);
    std::snprintf(draft, sizeof draft, "%s/ani%04ld_htm~", folder.c_str(), i);
    int fd = open(draft, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::perror(draft);
      return 1;
    }
    if (write(fd, page.data(), page.size()) !=
        static_cast<ssize_t>(page.size())) {
      std::perror(draft);
      return 1;
    }
    close(fd);
    if (rename(draft, path) != 0) {
      std::perror(path);
      return 1;
    }
  }
  return 0;
}
