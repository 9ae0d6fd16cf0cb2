// Starts a program with an exact raw command line, which no shell or Wine
// launcher would pass on untouched. The values are UTF-8, hex-encoded, so
// any character survives the trip:
//   launch.exe <hex program path> <hex whole command line> [<hex folder>]
// The optional folder becomes the program's current directory. Standard
// handles are passed on (with LAUNCH_NO_STDIN=1 in the environment the
// program gets none for its input, as when its parent closed it); the exit
// status is the program's.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool FromHex(const char* hex, std::string* bytes) {
  bytes->clear();
  for (; hex[0] != '\0' && hex[1] != '\0'; hex += 2) {
    int high = HexDigit(hex[0]), low = HexDigit(hex[1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return hex[0] == '\0';
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int length = static_cast<int>(utf8.size());
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
  return wide;
}

HANDLE Inheritable(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle && handle != INVALID_HANDLE_VALUE)
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program, command_line, folder;
  if (argc < 3 || argc > 4 || !FromHex(argv[1], &program) ||
      !FromHex(argv[2], &command_line) ||
      (argc == 4 && !FromHex(argv[3], &folder))) {
    (void)std::fprintf(
        stderr,
        "usage: launch <hex program> <hex command line> [<hex folder>]\n");
    return 125;
  }
  const std::wstring wide_program = Wide(program), wide_folder = Wide(folder);
  const std::wstring wide_line = Wide(command_line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  const char* no_stdin = std::getenv("LAUNCH_NO_STDIN");
  startup.hStdInput = no_stdin && std::string(no_stdin) == "1"
                          ? nullptr
                          : Inheritable(STD_INPUT_HANDLE);
  startup.hStdOutput = Inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = Inheritable(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // Wine under load now and then fails a start that works a moment later.
  // Only the start is tried again, never the program, and a start that
  // fails every time shows each error.
  std::string errors;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    std::wstring line = wide_line;  // the call may write into it
    if (CreateProcessW(wide_program.c_str(), line.data(), nullptr, nullptr,
                       TRUE, 0, nullptr,
                       wide_folder.empty() ? nullptr : wide_folder.c_str(),
                       &startup, &process) != 0)
      break;
    errors += ' ';
    errors += std::to_string(GetLastError());
    if (attempt == 3) {
      (void)std::fprintf(stderr, "launch: CreateProcessW failed, errors%s\n",
                         errors.c_str());
      return 126;
    }
    Sleep(200);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
