/*
 * Judges a read by its success flag first: a success is then sorted by its character count, a
 * failure by its error number.
 */
#include "console_read.h"

namespace console_read {

Outcome OutcomeOf(bool succeeded, std::uint32_t characters,
                  std::uint32_t last_error) {
  if (succeeded) return characters > 0 ? Outcome::kText : Outcome::kInterrupted;
  switch (last_error) {
    case kAborted:
    case kInvalidHandle:
    case kBrokenPipe:
    case kNoPipeEnd: return Outcome::kInterrupted;
    default: return Outcome::kFailed;
  }
}

}  // namespace console_read
