// The page writer and the first-line reader on POSIX: descriptors, devices
// and file modes that only a POSIX system has.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "failure.h"
#include "line_reader.h"
#include "table_page.h"
#include "test_folder.h"

namespace {

int OpenDescriptorCount() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

using PosixFilesTest = TestFolder;

TEST_F(PosixFilesTest, AReadOnlyPageGetsOwnerWritePermission) {
  const std::string page = Write("dane.htm", "");
  chmod(page.c_str(), 0444);
  EXPECT_TRUE(AppendLine(page, "x"));
  struct stat info;
  ASSERT_EQ(stat(page.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(PosixFilesTest, AFullDiskLosesTheLine) {
  EXPECT_FALSE(AppendLine("/dev/full", "<HTML>"));
}

TEST_F(PosixFilesTest, AnOldPageThatCannotBeDeletedIsEmptied) {
  // A /proc/self/fd name can be written through but never unlinked.
  const std::string old_page = Write("dane.htm", "old content\r\n");
  int fd = open(old_page.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::string page = "/proc/self/fd/" + std::to_string(fd);
  EXPECT_TRUE(ClearPage(page));
  EXPECT_TRUE(AppendLine(page, "<HTML>"));
  close(fd);
  EXPECT_EQ(Read(old_page), "<HTML>\r\n");
}

TEST_F(PosixFilesTest, FirstLineReaderLeavesNoDescriptorOpen) {
  const std::string input = Write("dane.txt", "a;b\r\n");
  const int before = OpenDescriptorCount();
  EXPECT_EQ(ReadFirstLine(input), "a;b");
  // A file that opens but cannot be read: reading address 0 of our own
  // memory fails, for root too.
  EXPECT_EQ(ReadFirstLine("/proc/self/mem"), "");
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(PosixFilesTest, AFailedReadIsRaised) {
  LineReader reader = OpenLineReader("/proc/self/mem");
  EXPECT_THROW(AtEndOfData(reader), Failure);
  CloseLineReader(reader);
}

}  // namespace
