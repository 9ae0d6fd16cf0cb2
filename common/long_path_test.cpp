/*
 * Checks the path rules on plain strings, with the full form that Windows would supply written
 * into the tables by hand. One test covers the choice between the given path and the prefixed full
 * path, the next the exact length where that choice flips, and the last two the recognition of
 * device names and of stream names.
 */
#include "long_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Repeat(std::u16string_view part, int times) {
  std::u16string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

TEST(LongPathTest, LongPathsGoInFullBehindTheLongPrefix) {
  // One part is 17 units, so 16 of them make 272, past the limit of 248 by themselves: every row
  // that uses this in its full form is a long one.
  const std::u16string deep = Repeat(u"\\folder0123456789", 16);  // 272 units
  const struct {
    const char* what;
    // Where given and full differ, the expected text shows which one was used: "c:/x/../y" must
    // come out as "c:\y", because behind the long prefix the system no longer resolves ".." or
    // "/".
    std::u16string given, full, expected;
  } cases[] = {
      {"short", u"c:/foto/a.jpg", u"c:\\foto\\a.jpg", u"c:\\foto\\a.jpg"},
      {"short relative", u"a.jpg", u"c:\\foto\\a.jpg", u"a.jpg"},
      {"long", u"c:" + deep, u"c:" + deep, u"\\\\?\\c:" + deep},
      {"long with /", u"c:/x/../y" + deep, u"c:/y" + deep,
       u"\\\\?\\c:\\y" + deep},
      {"short relative, long in full", u"a.jpg", u"c:" + deep + u"\\a.jpg",
       u"\\\\?\\c:" + deep + u"\\a.jpg"},
      {"long network path", u"\\\\srv\\share" + deep, u"\\\\srv\\share" + deep,
       u"\\\\?\\UNC\\srv\\share" + deep},
      {"long network path with /", u"//srv/share" + deep, u"//srv/share" + deep,
       u"\\\\?\\UNC\\srv\\share" + deep},
      {"short network path", u"//srv/share/a", u"\\\\srv\\share\\a",
       u"\\\\srv\\share\\a"},
      {"long device form", u"\\\\.\\c:" + deep, u"\\\\.\\c:" + deep,
       u"\\\\?\\c:" + deep},
      {"short device form", u"\\\\.\\NUL", u"\\\\.\\NUL", u"\\\\.\\NUL"},
      {"long form already", u"\\\\?\\c:" + deep, u"\\\\?\\c:" + deep,
       u"\\\\?\\c:" + deep},
      {"short long form", u"\\\\?\\c:\\a", u"\\\\?\\c:\\a", u"\\\\?\\c:\\a"},
      // A relative path under a current folder given in the long form.
      {"short relative, long form in full", u"a.txt",
       u"\\\\?\\C:" + deep + u"\\a.txt", u"\\\\?\\C:" + deep + u"\\a.txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(long_path::SystemPathForm(c.given, c.full), c.expected) << c.what;
}

TEST(LongPathTest, TheLimitIsTwelveBelowMaxPath) {
  // Three units of "c:\" and 244 letters make 247, the longest full path that still goes as given.
  const std::u16string just_short = u"c:\\" + std::u16string(244, u'a');
  ASSERT_EQ(just_short.size(), long_path::kLongPath - 1);
  EXPECT_EQ(long_path::SystemPathForm(just_short, just_short), just_short);
  // The 248th unit reaches kLongPath itself, which already counts as long.
  const std::u16string just_long = just_short + u"b";
  EXPECT_EQ(long_path::SystemPathForm(just_long, just_long),
            u"\\\\?\\" + just_long);
}

TEST(LongPathTest, OnlyADeviceNameAloneIsADevice) {
  for (const char16_t* full : {u"\\\\.\\NUL", u"\\\\.\\CON", u"\\\\.\\COM1"})
    EXPECT_TRUE(long_path::IsDevicePath(full));
  // A further backslash after the first four units makes it a path, as in "\\.\c:\nul"; a bare
  // "NUL" fails too, since the full form is expected.
  for (const char16_t* full : {u"\\\\.\\c:\\nul", u"c:\\nul", u"\\\\?\\c:\\con",
                               u"\\\\srv\\NUL", u"NUL"})
    EXPECT_FALSE(long_path::IsDevicePath(full));
}

// A colon after the drive part names a stream of a file: its page would
// be written into that file, unseen.
TEST(LongPathTest, AColonAfterTheDrivePartNamesAStream) {
  // Only one ASCII letter before a colon counts as a drive, so "dane:\x.txt" is a stream. In
  // "//?/c:/x.txt:s" the four-byte prefix goes first, then "c:", and the colon still left decides.
  const struct {
    const char* path;
    bool stream;
  } cases[] = {
      {"x.txt", false},
      {"c:x.txt", false},
      {"C:\\dane\\x.txt", false},
      {"\\\\?\\c:\\dane\\x.txt", false},
      {"\\\\server\\share\\x.txt", false},
      {"x.txt:s", true},
      {"c:\\dane\\x.txt:s", true},
      {"c:x.txt:s", true},
      {"dane:\\x.txt", true},
      {"//?/c:/x.txt:s", true},
      {"\\\\server\\share\\x.txt:s", true},
      {"1:x.txt", true},  // no drive letter
  };
  for (const auto& c : cases)
    EXPECT_EQ(long_path::NamesAStream(c.path), c.stream) << c.path;
}

}  // namespace
