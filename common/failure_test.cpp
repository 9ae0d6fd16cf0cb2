/*
 * Checks the texts a failed run shows: the message for each input/output code, the layout of the
 * report, and what a raised Failure carries to its catcher. The report is compared as a whole
 * string, line breaks included, so any change to its wording or spacing shows up here.
 */
#include "failure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InOutErrorMessageTest, MessageByCode) {
  // Codes 6 and 32 have names in in_out_code but no text of their own, so they belong with the
  // numbered messages, as do zero, negative and unknown codes.
  const struct {
    int code;
    std::string message;
  } cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {32, "I/O error 32"},
      {0, "I/O error 0"},
      {1, "I/O error 1"},
      {6, "I/O error 6"},
      {102, "I/O error 102"},
      {-1, "I/O error -1"},
      {12345, "I/O error 12345"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InOutErrorMessage(c.code), c.message) << "code " << c.code;
}

// Only the last byte decides about the added period: "Two.." gets none, while "Trailing space "
// gets one after its blank. An empty message leaves an empty second line.
TEST(FailureReportTextTest, ThreeLinesWithThePeriodRule) {
  const struct {
    std::string message;
    std::string second_line;
  } cases[] = {
      {"Disk full", "Disk full."},
      {"I/O error 32", "I/O error 32."},
      {"Stream write error", "Stream write error."},
      {"Ends with a period.", "Ends with a period."},  // no second one
      {"Two..", "Two.."},
      {"", ""},  // empty stays empty
      {"Cannot create file \"/a/b.htm\". Is a directory",
       "Cannot create file \"/a/b.htm\". Is a directory."},
      {"Trailing space ", "Trailing space ."},
  };
  for (const auto& c : cases) {
    Failure failure{FailureKind::kInOutError, c.message, 0x1234};
    EXPECT_EQ(FailureReportText(failure, "kadrun"),
              "Exception EInOutError in module kadrun at 00001234.\r\n" +
                  c.second_line + "\r\n\r\n")
        << "message: " << c.message;
  }
}

// Small values are padded with zeros, and 0xDEADBEEF, with its top bit set, must print unsigned
// and no wider than eight digits.
TEST(FailureReportTextTest, PlaceIsEightUppercaseHexDigits) {
  const struct {
    std::uint32_t address;
    std::string digits;
  } cases[] = {
      {0, "00000000"},          {0xA, "0000000A"},
      {0xBEEF, "0000BEEF"},     {0x00ABCDEF, "00ABCDEF"},
      {0xDEADBEEF, "DEADBEEF"}, {0xFFFFFFFF, "FFFFFFFF"},
  };
  for (const auto& c : cases) {
    Failure failure{FailureKind::kFCreateError, "m", c.address};
    EXPECT_EQ(FailureReportText(failure, "rubrik.exe"),
              "Exception EFCreateError in module rubrik.exe at " + c.digits +
                  ".\r\nm.\r\n\r\n");
  }
}

TEST(RaiseFailureTest, CarriesKindAndMessageAsRaised) {
  try {
    RaiseFailure(FailureKind::kWriteError, "Stream write error");
    FAIL() << "RaiseFailure returned";
  } catch (const Failure& failure) {
    // The address is left unchecked, since it depends on where the build places the call.
    EXPECT_EQ(FailureKindName(failure.kind), "EWriteError");
    EXPECT_EQ(failure.message, "Stream write error");
  }
}

}  // namespace
