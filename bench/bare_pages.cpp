// bare_pages FOLDER COUNT BYTES [--no-chmod]: writes COUNT pages of BYTES
// bytes each, named as the slideshow names them, with nothing but the calls
// one page needs: clear the read-only mark, delete, create, one write, close.
// The yardstick for the slideshow's cost per page; --no-chmod leaves out the
// first call, for the stricter yardstick of delete, create, write, close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const bool reset = !(argc == 5 && std::string(argv[4]) == "--no-chmod");
  if (argc != 4 && reset) {
    std::fprintf(stderr, "usage: bare_pages FOLDER COUNT BYTES [--no-chmod]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const long count = std::atol(argv[2]);
  std::string page(static_cast<size_t>(std::atol(argv[3])), 'x');
  if (page.size() >= 2) page.replace(page.size() - 2, 2, "\r\n");

  char path[4096];
  for (long i = 0; i < count; ++i) {
    std::snprintf(path, sizeof path, "%s/ani%04ld.htm", folder.c_str(), i);
    if (reset) chmod(path, 0644);  // fails harmlessly when there is no old page
    unlink(path);
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::perror(path);
      return 1;
    }
    if (write(fd, page.data(), page.size()) !=
        static_cast<ssize_t>(page.size())) {
      std::perror(path);
      return 1;
    }
    close(fd);
  }
  return 0;
}
