#include "failure.h"

#include <cstdio>
#include <new>

#include "console.h"
#include "platform.h"

std::string InOutErrorMessage(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

namespace {

[[noreturn]] void Raise(std::string kind, std::string message,
                        const void* place) {
  throw Failure{std::move(kind), std::move(message),
                platform::ImageOffset(place)};
}

std::string HexAddress(std::uint32_t address) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(address));
  return digits;
}

}  // namespace

__attribute__((noinline)) void RaiseInOutError(int native_error) {
  Raise("EInOutError",
        InOutErrorMessage(platform::InOutErrorCode(native_error)),
        __builtin_return_address(0));
}

__attribute__((noinline)) void RaiseFailure(std::string kind,
                                            std::string message) {
  Raise(std::move(kind), std::move(message), __builtin_return_address(0));
}

std::string FailureReportText(const Failure& failure,
                              std::string_view module) {
  std::string text = "Exception " + failure.kind + " in module ";
  text += module;
  text += " at " + HexAddress(failure.address) + ".\r\n";
  text += failure.message;
  if (!failure.message.empty() && failure.message.back() != '.') text += '.';
  text += "\r\n\r\n";
  return text;
}

int RunMainFlow(int argc, char** argv, int (*run)()) {
  platform::Start(argc, argv);
  Failure failure;
  try {
    int status = run();
    console::FinishOutput();
    return status;
  } catch (const Failure& raised) {
    failure = raised;
  } catch (const std::bad_alloc&) {
    failure = Failure{"EOutOfMemory", "Out of memory", 0};
  }
  console::WriteOutPending();
  platform::WriteStderr(platform::ToConsoleCodePage(
      FailureReportText(failure, platform::ModuleName())));
  return 1;
}
