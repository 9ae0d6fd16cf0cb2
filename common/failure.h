// The failures that end a run, and the report that ends it with status 1.
#ifndef COMMON_FAILURE_H_
#define COMMON_FAILURE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

enum class FailureKind {
  kInOutError,
  kFCreateError,
  kWriteError,
  kOutOfMemory
};

// The name the report gives a kind: "EInOutError" and so on.
std::string_view FailureKindName(FailureKind kind);

struct Failure {
  FailureKind kind = FailureKind::kInOutError;
  std::string message;        // the message as raised, before the period rule
  std::uint32_t address = 0;  // offset of the failing place in the image
};

// The Windows-style codes of input/output failures that the programs tell
// apart (platform::InOutErrorCode maps native errors onto them).
namespace in_out_code {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kSharingViolation = 32;
constexpr int kReadBeyondEnd = 100;  // the run time's own codes
constexpr int kDiskFull = 101;
constexpr int kInvalidNumericInput = 106;
constexpr int kBrokenPipe = 109;
constexpr int kDeviceError = 1117;
constexpr int kFileChanged = 1006;  // the file is no longer the one opened
}  // namespace in_out_code

// The message of an input/output failure by its (Windows-style) code.
std::string InOutErrorMessage(int code);

// Raise a failure from the caller's place. Not inlined, so that the return
// address names the place that failed.
[[noreturn]] void RaiseInOutError(std::error_code error);
[[noreturn]] void RaiseFailure(FailureKind kind, std::string message);

// The three lines of the report, before any code-page conversion.
std::string FailureReportText(const Failure& failure, std::string_view module);

// Runs a program's main flow: starts the platform, runs `run`, writes out the
// console and returns the exit status that `run` gave; a failure that reaches
// this level becomes the report on standard error and status 1.
int RunMainFlow(int argc, char** argv, int (*run)());

#endif  // COMMON_FAILURE_H_
