/*
 * Feeds OutcomeOf hand-made read results from one table, so the rule is checked without a console;
 * each row's label is printed when its expectation fails.
 */
#include "console_read.h"

#include <gtest/gtest.h>

namespace {

using console_read::Outcome;

TEST(ConsoleReadTest, OnlyCharactersAreAnAnswer) {
  // The rows with success and a leftover error (995 with one character, 2 with none) pin the order
  // of the tests: an error number counts only after a failed read.
  const struct {
    const char* what;
    bool succeeded;
    std::uint32_t characters, last_error;
    Outcome outcome;
  } cases[] = {
      {"typed text", true, 5, 0, Outcome::kText},
      {"text, an old error left standing", true, 1, 995, Outcome::kText},
      {"Ctrl-C on Windows", true, 0, console_read::kAborted,
       Outcome::kInterrupted},
      {"Ctrl-C under Wine", true, 0, 0, Outcome::kInterrupted},
      {"Ctrl-C under Wine, an old error", true, 0, 2, Outcome::kInterrupted},
      {"aborted read", false, 0, console_read::kAborted, Outcome::kInterrupted},
      {"window closed", false, 0, console_read::kInvalidHandle,
       Outcome::kInterrupted},
      {"console host gone", false, 0, console_read::kBrokenPipe,
       Outcome::kInterrupted},
      {"console host cut off", false, 0, console_read::kNoPipeEnd,
       Outcome::kInterrupted},
      {"refused", false, 0, 5, Outcome::kFailed},
      {"no memory", false, 0, 8, Outcome::kFailed},
      {"device error", false, 0, 1117, Outcome::kFailed},
  };
  // EXPECT_EQ does not stop the loop, so one run shows every row that broke.
  for (const auto& c : cases)
    EXPECT_EQ(console_read::OutcomeOf(c.succeeded, c.characters, c.last_error),
              c.outcome)
        << c.what;
}

}  // namespace
