// What a read from a Windows console window means, told from what the read
// gave back. Kept apart from the system calls so that the rule can be tested
// on any build: the caller supplies ReadConsoleW's answer, its count and the
// last error after it.
#ifndef COMMON_CONSOLE_READ_H_
#define COMMON_CONSOLE_READ_H_

#include <cstdint>

namespace console_read {

enum class Outcome {
  kText,         // characters came: an answer, or a part of one
  kInterrupted,  // Ctrl-C or Ctrl-Break, or the console window is gone
  kFailed,       // any other failure, which the run reports
};

// Windows error numbers the rule knows.
inline constexpr std::uint32_t kInvalidHandle = 6;  // ERROR_INVALID_HANDLE
inline constexpr std::uint32_t kBrokenPipe = 109;   // ERROR_BROKEN_PIPE
inline constexpr std::uint32_t kNoPipeEnd = 233;    // ERROR_PIPE_NOT_CONNECTED
inline constexpr std::uint32_t kAborted = 995;      // ERROR_OPERATION_ABORTED

// A read of nothing is never an answer: no key gives one (Enter gives CR LF,
// Ctrl-Z character 26) but Ctrl-C and Ctrl-Break, for which Windows reports
// ERROR_OPERATION_ABORTED and Wine leaves the last error as it was. A
// console handle that was good at start and fails later tells a closed
// window.
Outcome OutcomeOf(bool succeeded, std::uint32_t characters,
                  std::uint32_t last_error);

}  // namespace console_read

#endif  // COMMON_CONSOLE_READ_H_
