// The page writer and the input reader on POSIX: descriptors, devices
// and file modes that only a POSIX system has.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "failure.h"
#include "line_reader.h"
#include "table_page.h"
#include "test_folder.h"

namespace {

int OpenDescriptorCount() {
  int count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

using PosixFilesTest = TestFolder;

// Runs `step` in a child process as a user who is not root, where permission
// bits count; gives what it returned, or -1 when the child did not get there.
int AsOtherUser(const std::function<bool()>& step) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(step() ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status) <= 1 ? WEXITSTATUS(status) : -1;
}

TEST_F(PosixFilesTest, AReadOnlyPageIsMadeWritableOnlyWhenTheOpenIsRefused) {
  TablePage table_page{Path("dane.htm")};
  ASSERT_TRUE(ClearPage(table_page));
  ASSERT_TRUE(AppendLine(table_page, "old"));
  const std::string& page = table_page.path;
  if (geteuid() == 0) {
    // A user namespace that maps only root has no uid 65534 to give.
    if (chown(dir_.c_str(), 65534, 65534) != 0 && errno == EINVAL)
      GTEST_SKIP() << "SKIPPED [chown]: chown to uid 65534 fails with EINVAL";
    ASSERT_EQ(chown(dir_.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(page.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(chmod(page.c_str(), 0444), 0);
  EXPECT_EQ(AsOtherUser([&] { return AppendLine(table_page, "new"); }), 1);
  EXPECT_EQ(Read(page), "old\r\nnew\r\n");
  table_page.size += 5;  // the line went in through another process
  struct stat info;
  ASSERT_EQ(stat(page.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // Where the open goes through (root), the marks are left as they are.
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(page.c_str(), 0444), 0);
    EXPECT_TRUE(AppendLine(table_page, "root"));
    ASSERT_EQ(stat(page.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
  }
}

TEST_F(PosixFilesTest, AFullDiskLosesTheLine) {
  TablePage page{"/dev/full"};
  EXPECT_FALSE(AppendLine(page, "<HTML>"));
  EXPECT_FALSE(AppendCellLine(page, DataCellLine("x")));
}

TEST_F(PosixFilesTest, ALinkThatCannotBeRemovedTakesNoLine) {
  // A /proc/self/fd name is a link that can never be unlinked.
  const std::string old_page = Write("dane.htm", "old content\r\n");
  int fd = open(old_page.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  TablePage page{"/proc/self/fd/" + std::to_string(fd)};
  (void)ClearPage(page);
  EXPECT_FALSE(AppendLine(page, "<HTML>"));
  EXPECT_FALSE(AppendCellLine(page, HeaderCellLine("x")));
  close(fd);
  EXPECT_EQ(Read(old_page), "old content\r\n");
}

TEST_F(PosixFilesTest, AnAppendOnlyOldPageIsNeitherDeletedNorEmptied) {
  TablePage page{Write("dane.htm", "old content\r\n")};
  const std::string attribute = "chattr +a '" + page.path + "' 2>/dev/null";
  if (std::system(attribute.c_str()) != 0)
    GTEST_SKIP() << "SKIPPED [chattr]: chattr +a does not work in " << dir_;
  EXPECT_FALSE(ClearPage(page));
  EXPECT_EQ(std::system(("chattr -a '" + page.path + "'").c_str()), 0);
  EXPECT_EQ(Read(page.path), "old content\r\n");
}

// The examination holds the input open until the row loop's reader has it,
// and no descriptor is left once that reader is closed; a file that opens
// but cannot be read (address 0 of our own memory, for root too) leaves its
// failure to the row loop.
TEST_F(PosixFilesTest, TheExaminedInputIsHeldUntilTheRowLoopHasIt) {
  const int before = OpenDescriptorCount();
  for (const std::string& path :
       {Write("dane.txt", "a;b\r\n"), std::string("/proc/self/mem")}) {
    {
      InputText input = ExamineInput(path);
      EXPECT_EQ(OpenDescriptorCount(), before + 1) << path;
      try {
        LineReader reader = OpenExaminedInput(path, input);
        EXPECT_EQ(OpenDescriptorCount(), before + 1) << path;
        while (!AtEndOfData(reader)) (void)ReadNextLine(reader);
        CloseLineReader(reader);
        EXPECT_EQ(path, Path("dane.txt"));
      } catch (const Failure&) {
        EXPECT_EQ(path, "/proc/self/mem");
      }
    }
    EXPECT_EQ(OpenDescriptorCount(), before) << path;
  }
}

TEST_F(PosixFilesTest, AFailedReadIsRaised) {
  LineReader reader = OpenLineReader("/proc/self/mem");
  EXPECT_THROW(AtEndOfData(reader), Failure);
  CloseLineReader(reader);
}

}  // namespace
