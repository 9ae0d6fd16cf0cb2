/*
 * Carries a failure from the place that raised it to the end of the run. The raising functions
 * throw a Failure with kind, message and place; RunMainFlow catches it, lets pending console
 * output go first, then writes the report and returns 1.
 */
#include "failure.h"

#include <cstdio>
#include <new>

#include "console.h"
#include "platform.h"

std::string_view FailureKindName(FailureKind kind) {
  switch (kind) {
    case FailureKind::kInOutError: return "EInOutError";
    case FailureKind::kFCreateError: return "EFCreateError";
    case FailureKind::kWriteError: return "EWriteError";
    case FailureKind::kOutOfMemory: return "EOutOfMemory";
  }
  return "Exception";
}

std::string InOutErrorMessage(int code) {
  using namespace in_out_code;
  switch (code) {
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Invalid filename";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "File access denied";
    case kReadBeyondEnd: return "Read beyond end of file";
    case kDiskFull: return "Disk full";
    case kInvalidNumericInput: return "Invalid numeric input";
    // Any code without a text of its own shows its number, so 32 gives "I/O error 32".
    default: return "I/O error " + std::to_string(code);
  }
}

namespace {

[[noreturn]] void Raise(FailureKind kind, std::string message,
                        const void* place) {
  throw Failure{kind, std::move(message), platform::ImageOffset(place)};
}

std::string HexAddress(std::uint32_t address) {
  // Eight digits and the closing NUL; a 32-bit value never needs more.
  char digits[9];
  (void)std::snprintf(digits, sizeof digits, "%08X",
                      static_cast<unsigned>(address));
  return digits;
}

}  // namespace

__attribute__((noinline)) void RaiseInOutError(std::error_code error) {
  // The return address is taken here and handed on, because inside Raise it could name this
  // function instead of its caller.
  Raise(FailureKind::kInOutError,
        InOutErrorMessage(platform::InOutErrorCode(error)),
        __builtin_return_address(0));
}

__attribute__((noinline)) void RaiseFailure(FailureKind kind,
                                            std::string message) {
  Raise(kind, std::move(message), __builtin_return_address(0));
}

std::string FailureReportText(const Failure& failure, std::string_view module) {
  std::string text = "Exception ";
  text += FailureKindName(failure.kind);
  text += " in module ";
  text += module;
  text += " at " + HexAddress(failure.address) + ".\r\n";
  text += failure.message;
  // The test for empty also guards back(), which is undefined on an empty string.
  if (!failure.message.empty() && failure.message.back() != '.') text += '.';
  text += "\r\n\r\n";
  return text;
}

int RunMainFlow(int argc, char** argv, int (*run)()) {
  platform::Start(argc, argv);
  Failure failure;
  try {
    int status = run();
    // Flushing inside the try turns a failed last write into a report and status 1, whatever
    // status run gave.
    console::Flush();
    return status;
  } catch (const Failure& raised) {
    failure = raised;
  } catch (const std::bad_alloc&) {
    // A bad_alloc carries no place, so the report shows 00000000.
    failure = Failure{FailureKind::kOutOfMemory, "Out of memory", 0};
  }
  // This runs outside the try, so it has to be the variant that ignores write errors: a Failure
  // raised here would leave RunMainFlow uncaught.
  console::WriteOutPending();
  platform::WriteFailureReport(
      FailureReportText(failure, platform::ModuleName()));
  return 1;
}
