// Reading a file line by line. The input is written to a file of its own;
// the reader's lines must be those of a model written from the format's
// rules, none may hold LF, CR or byte 26, the reading must end, the
// examination must find the first line's shape, and neither the reader nor
// the examination may leave a descriptor open.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

constexpr char kEndMark = 26;

// One line from `at`; `at` moves to the start of the next one.
std::string ModelLine(std::string_view data, size_t& at) {
  std::string text;
  while (at < data.size()) {
    const char c = data[at++];
    if (c == '\n') return text;
    if (c == '\r') {
      if (at < data.size() && data[at] == '\n') {
        ++at;
        return text;
      }
      continue;  // a lone CR is dropped
    }
    if (c == kEndMark) {
      // The rest of the line goes, up to a further end mark or the break.
      while (at < data.size() && data[at] != kEndMark) {
        if (data[at++] == '\n') break;
      }
      return text;
    }
    text += c;
  }
  return text;
}

std::vector<std::string> ModelLines(std::string_view data) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < data.size() && data[at] != kEndMark)
    lines.push_back(ModelLine(data, at));
  return lines;
}

bool Clean(const std::string& line) {
  return line.find_first_of(std::string("\r\n\x1a", 3)) == std::string::npos;
}

// The lowest free descriptor: a reader left open would move it.
int LowestFreeDescriptor() {
  int fd = open("/dev/null", O_RDONLY);
  close(fd);
  return fd;
}

const std::string& FilePath() {
  // Never destroyed, so that the clean-up at exit can still name it.
  static const std::string& path = *[] {
    std::atexit([] { unlink(FilePath().c_str()); });
    return new std::string("/tmp/line_reader_fuzzer." +
                           std::to_string(getpid()) + ".txt");
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string& path = FilePath();
  {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Check(fd >= 0);
    Check(write(fd, data, size) == static_cast<ssize_t>(size));
    close(fd);
  }
  const std::vector<std::string> model = ModelLines(bytes);
  const int free_fd = LowestFreeDescriptor();

  size_t at = 0;
  const std::string first_model = ModelLine(bytes, at);
  LineShape first_shape;
  AddToShape(first_shape, first_model);
  {
    // The examination, then the rows read no further than it did.
    InputText input = ExamineInput(path);
    Check(input.form != ByteForm::kAsStored || input.first_line == first_shape);
    Check(ExamineInput(path + ".missing").first_line == LineShape{});
    if (input.form == ByteForm::kAsStored) {
      LineReader examined = OpenExaminedInput(path, input);
      std::vector<std::string> lines;
      while (!AtEndOfData(examined)) {
        lines.emplace_back();
        ReadNextLineInto(examined, lines.back());
      }
      CloseLineReader(examined);
      Check(lines == model);
    }
  }
  Check(LowestFreeDescriptor() == free_fd);

  LineReader reader = OpenLineReader(path);
  std::vector<std::string> lines;
  while (!AtEndOfData(reader)) {
    Check(lines.size() < size);  // every line takes at least one byte
    lines.push_back(ReadNextLine(reader));
    Check(Clean(lines.back()));
  }
  Check(AtEndOfData(reader));
  CloseLineReader(reader);
  Check(lines == model);
  Check(LowestFreeDescriptor() == free_fd);
  return 0;
}
