// The failures that end a run, and the report that ends it with status 1.
#ifndef COMMON_FAILURE_H_
#define COMMON_FAILURE_H_

#include <cstdint>
#include <string>
#include <string_view>

struct Failure {
  std::string kind;     // EInOutError, EFCreateError, EWriteError, EOutOfMemory
  std::string message;  // the message as raised, before the period rule
  std::uint32_t address = 0;  // offset of the failing place in the image
};

// The message of an input/output failure by its (Windows-style) code.
std::string InOutErrorMessage(int code);

// Raise a failure from the caller's place. Not inlined, so that the return
// address names the place that failed.
[[noreturn]] void RaiseInOutError(int native_error);
[[noreturn]] void RaiseFailure(std::string kind, std::string message);

// The three lines of the report, before any code-page conversion.
std::string FailureReportText(const Failure& failure, std::string_view module);

// Runs a program's main flow: starts the platform, runs `run`, writes out the
// console and returns the exit status that `run` gave; a failure that reaches
// this level becomes the report on standard error and status 1.
int RunMainFlow(int argc, char** argv, int (*run)());

#endif  // COMMON_FAILURE_H_
