// bare_pages FOLDER COUNT BYTES [--no-chmod | --renamed]: writes COUNT pages
// of BYTES bytes each, named as the slideshow names them, with nothing but
// the calls one page needs. By default: clear the read-only mark, delete,
// create, one write, close (deleting and writing in place, for the record);
// --no-chmod leaves out the first call; --renamed writes each page the way
// that keeps every page whole at every moment: create a draft beside it, one
// write, close, rename it over the page (the floor for the slideshow's cost
// per page).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const std::string mode = argc == 5 ? argv[4] : "";
  if ((argc != 4 && argc != 5) ||
      (!mode.empty() && mode != "--no-chmod" && mode != "--renamed")) {
    std::fprintf(stderr,
                 "usage: bare_pages FOLDER COUNT BYTES [--no-chmod | "
                 "--renamed]\n");
    return 2;
  }
  const bool renamed = mode == "--renamed";
  const bool reset = mode.empty();
  const std::string folder = argv[1];
  const long count = std::atol(argv[2]);
  std::string page(static_cast<size_t>(std::atol(argv[3])), 'x');
  if (page.size() >= 2) page.replace(page.size() - 2, 2, "\r\n");

  char path[4096];
  char draft[4096];
  for (long i = 0; i < count; ++i) {
    std::snprintf(path, sizeof path, "%s/ani%04ld.htm", folder.c_str(), i);
    std::snprintf(draft, sizeof draft, "%s/ani%04ld_htm~", folder.c_str(), i);
    const char* written = renamed ? draft : path;
    int fd;
    if (renamed) {
      fd = open(draft, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } else {
      if (reset) chmod(path, 0644);  // fails harmlessly: no old page yet
      unlink(path);
      fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
      std::perror(written);
      return 1;
    }
    if (write(fd, page.data(), page.size()) !=
        static_cast<ssize_t>(page.size())) {
      std::perror(written);
      return 1;
    }
    close(fd);
    if (renamed && rename(draft, path) != 0) {
      std::perror(path);
      return 1;
    }
  }
  return 0;
}
