// Holds a file open the way a virus scanner or a preview pane may: for
// reading and writing by others, but not for deleting or renaming over it.
//   hold_open.exe <hex path>
// The path is UTF-8, hex-encoded. Prints "held" once the file is open, then
// reads standard input: a line lets the file go 300 ms later; the end of
// input lets it go at once. Status 0, or 1 when the file cannot be opened.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform_win32.h"

namespace {

std::string BytesFromHex(const char* hex) {
  std::string bytes;
  for (; hex[0] != '\0' && hex[1] != '\0'; hex += 2)
    bytes.push_back(
        static_cast<char>(std::stoi(std::string(hex, 2), nullptr, 16)));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: hold_open <hex path>\n");
    return 2;
  }
  HANDLE file =
      CreateFileW(platform::Widen(BytesFromHex(argv[1])).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    (void)std::fprintf(stderr, "hold_open: error %lu\n", GetLastError());
    return 1;
  }
  (void)std::fputs("held\n", stdout);
  (void)std::fflush(stdout);
  char byte = 0;
  DWORD got = 0;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  while (ReadFile(input, &byte, 1, &got, nullptr) != 0 && got == 1) {
    if (byte == '\n') {
      Sleep(300);
      break;
    }
  }
  CloseHandle(file);
  return 0;
}
