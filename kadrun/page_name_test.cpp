/*
 * Compares the exact padded texts and page names, with rows around the two limits: the width and
 * the cap of twenty zeros.
 */
#include "page_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PadLeftZerosTest, ZerosUpToTheWidthNeverCut) {
  // Widths 21 and 22 with one and two digits need exactly twenty zeros; width 30 with one digit
  // would need 29 and still gets twenty.
  const std::string twenty(20, '0');
  const struct {
    int width;
    std::string digits;
    std::string expected;
  } cases[] = {
      {4, "0", "0000"},
      {4, "7", "0007"},
      {4, "12", "0012"},
      {4, "999", "0999"},
      {4, "9999", "9999"},
      {4, "10000", "10000"},
      {4, "123456", "123456"},
      {4, "", "0000"},
      {1, "123", "123"},
      {0, "5", "5"},
      {-3, "5", "5"},
      {21, "1", twenty + "1"},
      {22, "12", twenty + "12"},
      {30, "1", twenty + "1"},  // never more than twenty zeros
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadLeftZeros(c.width, c.digits), c.expected)
        << "width " << c.width << " digits " << c.digits;
  }
}

// The rows 9999 and 10000 show the name growing by a digit.
TEST(PageNameTest, AniThenAtLeastFourDigits) {
  const struct {
    long long position;
    std::string name;
  } cases[] = {
      {0, "ani0000.htm"},        {1, "ani0001.htm"},    {42, "ani0042.htm"},
      {999, "ani0999.htm"},      {9999, "ani9999.htm"}, {10000, "ani10000.htm"},
      {123456, "ani123456.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(PageName(c.position), c.name);
}

}  // namespace
