// The POSIX platform layer where it meets the file system and errno.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "platform.h"
#include "test_folder.h"

namespace {

TEST(InOutErrorCodeTest, ErrnoAsTheWindowsNumberOfTheTable) {
  const struct {
    int native;
    int code;
  } cases[] = {
      {ENOENT, 2},   {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EISDIR, 5},
      {ENOSPC, 101}, {EFBIG, 101}, {EBADF, 6},  {EBUSY, 32}, {EIO, 1117},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::InOutErrorCode({c.native, std::system_category()}),
              c.code)
        << "errno " << c.native;
}

// What the programs decide on, told apart from what the report names.
TEST(ErrorKindTest, RefusedNothingThereInUseAndDiskFull) {
  const struct {
    int native;
    bool refused, nothing_there, in_use, disk_full;
  } cases[] = {
      {EACCES, true, false, false, false},
      {EPERM, true, false, false, false},
      {EISDIR, true, false, false, false},
      {EROFS, true, false, false, false},
      {ENOENT, false, true, false, false},
      {ENOTDIR, false, true, false, false},
      {ENAMETOOLONG, false, true, false, false},
      {ELOOP, false, true, false, false},
      {EBUSY, false, false, true, false},
      {ETXTBSY, false, false, true, false},
      {ENOSPC, false, false, false, true},
      {EFBIG, false, false, false, true},
      {EDQUOT, false, false, false, true},
      {EIO, false, false, false, false},
      {EBADF, false, false, false, false},
      {0, false, false, false, false},
  };
  for (const auto& c : cases) {
    const std::error_code error(c.native, std::system_category());
    EXPECT_EQ(platform::IsAccessRefused(error), c.refused) << c.native;
    EXPECT_EQ(platform::IsNothingThere(error), c.nothing_there) << c.native;
    EXPECT_EQ(platform::IsInUse(error), c.in_use) << c.native;
    EXPECT_EQ(platform::IsDiskFull(error), c.disk_full) << c.native;
  }
}

// Runs `step` in a child process, which may change its descriptors or mounts
// freely: the child's exit status, or -1 when it did not end by itself.
int InChild(const std::function<int()>& step) {
  const pid_t child = fork();
  if (child == 0) _exit(step());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

// A standard stream closed at start gets a descriptor of its own, so the
// first file opened cannot take its number; and the stream stays unusable.
TEST(StartTest, AClosedStandardStreamIsNeverAFilesDescriptor) {
  for (int fd = 0; fd <= 2; ++fd) {
    const int status = InChild([fd] {
      close(fd);
      platform::Start(0, nullptr);
      const platform::Result<platform::File> file =
          platform::OpenForReading("/proc/self/exe");
      if (file.error) return 2;
      if (file.value.native() <= 2) return 3;
      char byte = 0;
      if (fd == 0 && !platform::ReadStdin(&byte, 1).error) return 4;
      if (fd == 1 && !platform::WriteStdout("x")) return 4;
      return 0;
    });
    EXPECT_EQ(status, 0) << "descriptor " << fd << " closed at start";
  }
}

class TempFolder : public TestFolder {
 protected:
  void SetUp() override {
    TestFolder::SetUp();
    folder_ = dir_.string() + "/";
  }
  void Touch(const std::string& name) {
    std::FILE* f = std::fopen((folder_ + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fclose(f), 0);
  }
  std::string folder_;
};

TEST_F(TempFolder, FindFilesSkipsFoldersAndSortsLikeNtfs) {
  for (const char* name :
       {"b.jpg", "A.JPG", ".h.jpg", "_u.jpg", "c.png", "d.jpg.txt", "Z.Jpg"})
    Touch(name);
  ASSERT_EQ(mkdir((folder_ + "sub.jpg").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((folder_ + "real").c_str(), 0755), 0);
  ASSERT_EQ(symlink((folder_ + "real").c_str(), (folder_ + "link.jpg").c_str()),
            0);
  ASSERT_EQ(
      symlink((folder_ + "b.jpg").c_str(), (folder_ + "file-link.jpg").c_str()),
      0);
  const std::vector<std::string> expected = {
      ".h.jpg", "A.JPG", "b.jpg", "file-link.jpg", "Z.Jpg", "_u.jpg"};
  EXPECT_EQ(platform::FindFiles(folder_, ".jpg"), expected);
  EXPECT_EQ(platform::FindFiles(folder_, ".JPG"), expected);
  EXPECT_TRUE(platform::FindFiles(folder_ + "missing/", ".jpg").empty());
}

TEST_F(TempFolder, ClearTargetRemovesReadOnlyFilesAndNothingElse) {
  Touch("page.htm");
  ASSERT_EQ(chmod((folder_ + "page.htm").c_str(), 0444), 0);
  ClearTarget(folder_ + "page.htm");
  EXPECT_FALSE(platform::FileExists(folder_ + "page.htm"));

  ClearTarget(folder_ + "missing.htm");  // nothing there: nothing happens

  ASSERT_EQ(mkdir((folder_ + "folder.htm").c_str(), 0755), 0);
  ClearTarget(folder_ + "folder.htm");
  struct stat info;
  ASSERT_EQ(stat((folder_ + "folder.htm").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// A file mounted over the page path (a link the file system makes) cannot be
// deleted, and the refusal is not one that the reset mends: the file behind
// it keeps its marks.
TEST_F(TempFolder, ClearTargetLeavesTheModeOfAFileBehindAMountAlone) {
  const std::string target = Write("elsewhere.htm", "not the page\r\n");
  Touch("page.htm");
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  const std::string page = folder_ + "page.htm";
  const int status = InChild([&] {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(target.c_str(), page.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return 2;
    ClearTarget(page);
    struct stat info;
    if (stat(page.c_str(), &info) != 0) return 3;  // still mounted there
    return 0;
  });
  if (status == 2) GTEST_SKIP() << "SKIPPED: a bind mount needs root here";
  EXPECT_EQ(status, 0);
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_EQ(Read(target), "not the page\r\n");
}

// Only a regular disk file counts as a file, after following links; nothing
// is opened to tell, so a FIFO without a writer cannot block the test.
TEST_F(TempFolder, FileExistsOnlyForRegularFiles) {
  Touch("dane.txt");
  ASSERT_EQ(mkdir((folder_ + "folder.txt").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((folder_ + "fifo.txt").c_str(), 0644), 0);
  ASSERT_EQ(
      symlink((folder_ + "dane.txt").c_str(), (folder_ + "link.txt").c_str()),
      0);
  ASSERT_EQ(symlink((folder_ + "fifo.txt").c_str(),
                    (folder_ + "fifo-link.txt").c_str()),
            0);
  ASSERT_EQ(
      symlink((folder_ + "none").c_str(), (folder_ + "dangling.txt").c_str()),
      0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = folder_ + "socket.txt";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0);
  const struct {
    std::string path;
    bool exists;
  } cases[] = {
      {folder_ + "dane.txt", true},
      {folder_ + "link.txt", true},
      {folder_ + "folder.txt", false},
      {folder_ + "fifo.txt", false},
      {folder_ + "fifo-link.txt", false},
      {folder_ + "dangling.txt", false},
      {socket_path, false},
      {folder_ + "missing.txt", false},
      {"/dev/null", false},
      {"/dev/zero", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::FileExists(c.path), c.exists) << c.path;
  close(sock);
}

TEST_F(TempFolder, FolderHasEntryNamedComparesBytes) {
  Touch("DANE.HTM");
  EXPECT_TRUE(platform::FolderHasEntryNamed(folder_, "DANE.HTM"));
  EXPECT_FALSE(platform::FolderHasEntryNamed(folder_, "DANE.htm"));
  EXPECT_FALSE(platform::FolderHasEntryNamed(folder_, "DANE.HT"));
  EXPECT_FALSE(platform::FolderHasEntryNamed(folder_ + "missing/", "DANE.HTM"));
  // The current folder when there is none in the path.
  const std::string saved = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_);
  const bool here = platform::FolderHasEntryNamed("", "DANE.HTM");
  std::filesystem::current_path(saved);
  EXPECT_TRUE(here);
}

std::string Contents(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "(none)";
  std::string text;
  char buffer[256];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, got);
  (void)std::fclose(f);
  return text;
}

// The file that `made` was, as it was when it held `size` bytes.
platform::Result<platform::File> AppendToSame(
    const std::string& path, const platform::FileIdentity& made,
    std::int64_t size) {
  return platform::OpenSameForAppend(path, made, size);
}

TEST_F(TempFolder, AppendOpensOnlyTheSameFileAsLeftAndNeverFollowALink) {
  const std::string page = folder_ + "page.htm";
  platform::Result<platform::File> file = platform::CreateNewFile(page);
  ASSERT_FALSE(file.error);
  const platform::FileIdentity made = platform::IdentityOf(file.value).value;
  EXPECT_EQ(platform::WriteBytes(file.value, "a").value, 1);
  EXPECT_FALSE(file.value.Close());
  file = AppendToSame(page, made, 1);
  ASSERT_FALSE(file.error);
  EXPECT_EQ(platform::WriteBytes(file.value, "b").value, 1);
  EXPECT_FALSE(file.value.Close());
  file = platform::OpenForAppend(page);
  ASSERT_FALSE(file.error);
  EXPECT_EQ(platform::WriteBytes(file.value, "b").value, 1);
  EXPECT_FALSE(file.value.Close());
  EXPECT_EQ(Contents(page), "abb");
  // Another writer's bytes, another file at the path, or none: no open.
  EXPECT_EQ(AppendToSame(page, made, 2).error.value(), ESTALE);
  Touch("other.htm");
  ASSERT_EQ(std::rename((folder_ + "other.htm").c_str(), page.c_str()), 0);
  EXPECT_EQ(AppendToSame(page, made, 0).error.value(), ESTALE);
  ASSERT_EQ(std::remove(page.c_str()), 0);
  EXPECT_EQ(AppendToSame(page, made, 3).error.value(), ENOENT);
  EXPECT_EQ(Contents(page), "(none)");
  EXPECT_EQ(platform::OpenForAppend(folder_ + "missing.htm").error.value(),
            ENOENT);
  EXPECT_EQ(Contents(folder_ + "missing.htm"), "(none)");

  // A link at the path, to a file or to nothing: neither open goes through.
  Touch("outside.htm");
  ASSERT_EQ(symlink((folder_ + "outside.htm").c_str(),
                    (folder_ + "link.htm").c_str()),
            0);
  ASSERT_EQ(symlink((folder_ + "nothing.htm").c_str(),
                    (folder_ + "dangling.htm").c_str()),
            0);
  for (const char* name : {"link.htm", "dangling.htm"}) {
    EXPECT_EQ(AppendToSame(folder_ + name, made, 0).error.value(), ELOOP)
        << name;
    EXPECT_EQ(platform::OpenForAppend(folder_ + name).error.value(), ELOOP)
        << name;
  }
  EXPECT_EQ(Contents(folder_ + "outside.htm"), "");
  EXPECT_EQ(Contents(folder_ + "nothing.htm"), "(none)");

  // A FIFO with no reader refuses at once instead of waiting for one.
  ASSERT_EQ(mkfifo((folder_ + "fifo.htm").c_str(), 0644), 0);
  EXPECT_EQ(AppendToSame(folder_ + "fifo.htm", made, 0).error.value(), ENXIO);
  EXPECT_EQ(platform::OpenForAppend(folder_ + "fifo.htm").error.value(), ENXIO);
}

TEST_F(TempFolder, WriteGatherWritesThePiecesInOrder) {
  // More pieces than one writev() takes, some of them empty.
  std::vector<std::string> texts;
  std::string expected;
  for (int i = 0; i < 2500; ++i) {
    texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ";");
    expected += texts.back();
  }
  std::vector<std::string_view> pieces(texts.begin(), texts.end());
  platform::Result<platform::File> file =
      platform::CreateNewFile(folder_ + "page.htm");
  ASSERT_FALSE(file.error);
  const platform::Result<std::int64_t> written =
      platform::WriteGather(file.value, pieces);
  EXPECT_FALSE(written.error);
  EXPECT_EQ(written.value, static_cast<std::int64_t>(expected.size()));
  EXPECT_FALSE(file.value.Close());
  EXPECT_EQ(Contents(folder_ + "page.htm"), expected);

  file = platform::OpenForAppend("/dev/full");
  ASSERT_FALSE(file.error);
  const std::string_view full[] = {"a", "b"};
  EXPECT_EQ(platform::WriteGather(file.value, full).error.value(), ENOSPC);
}

// The input's opens never wait for a FIFO's writer nor take a device or a
// folder; a regular file opens for plain, waiting reads.
TEST_F(TempFolder, OpenForReadingTakesOnlyARegularFile) {
  Write("dane.txt", "a;b");
  ASSERT_EQ(mkdir((folder_ + "folder.txt").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((folder_ + "fifo.txt").c_str(), 0644), 0);
  ASSERT_EQ(symlink((folder_ + "fifo.txt").c_str(),
                    (folder_ + "fifo-link.txt").c_str()),
            0);
  for (const std::string& path :
       {folder_ + "folder.txt", folder_ + "fifo.txt", folder_ + "fifo-link.txt",
        std::string("/dev/null")}) {
    const platform::Result<platform::File> opened =
        platform::OpenForReading(path);
    EXPECT_FALSE(opened.value.IsOpen()) << path;
    EXPECT_EQ(opened.error.value(), EACCES) << path;
  }
  const platform::Result<platform::File> opened =
      platform::OpenForReading(folder_ + "dane.txt");
  ASSERT_FALSE(opened.error);
  // The flag stays: a read that would wait (/proc/kmsg) fails instead.
  EXPECT_NE(
      fcntl(static_cast<int>(opened.value.native()), F_GETFL) & O_NONBLOCK, 0);
}

// A draft is made only where nothing stands; the rename puts it in place of
// whatever entry is there but a folder.
TEST_F(TempFolder, CreateNewFileAndRenameOver) {
  const std::string draft = folder_ + "draft";
  Write("file.htm", "old");
  ASSERT_EQ(
      symlink((folder_ + "file.htm").c_str(), (folder_ + "link.htm").c_str()),
      0);
  ASSERT_EQ(
      symlink((folder_ + "none").c_str(), (folder_ + "dangling.htm").c_str()),
      0);
  ASSERT_EQ(mkfifo((folder_ + "fifo.htm").c_str(), 0644), 0);
  for (const char* taken : {"file.htm", "link.htm", "dangling.htm", "fifo.htm"})
    EXPECT_EQ(platform::CreateNewFile(folder_ + taken).error.value(), EEXIST)
        << taken;
  EXPECT_FALSE(std::filesystem::exists(folder_ + "none"));

  for (const char* page :
       {"link.htm", "dangling.htm", "fifo.htm", "file.htm"}) {
    platform::Result<platform::File> made = platform::CreateNewFile(draft);
    ASSERT_FALSE(made.error) << page;
    ASSERT_FALSE(platform::WriteBytes(made.value, page).error);
    ASSERT_FALSE(made.value.Close());
    EXPECT_FALSE(platform::RenameOver(draft, folder_ + page)) << page;
    struct stat info;
    ASSERT_EQ(lstat((folder_ + page).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << page;
    EXPECT_EQ(Read(folder_ + page), page);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "none"));

  ASSERT_EQ(mkdir((folder_ + "folder.htm").c_str(), 0755), 0);
  ASSERT_FALSE(platform::CreateNewFile(draft).error);
  EXPECT_EQ(platform::RenameOver(draft, folder_ + "folder.htm").value(),
            EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(folder_ + "folder.htm"));
}

// An old page is opened to be written over only where it is a regular file
// of the folder itself, never through a link, and kept as it is.
TEST_F(TempFolder, OpenRegularForWritingTakesOnlyARegularFile) {
  Write("page.htm", "old page");
  ASSERT_EQ(
      symlink((folder_ + "page.htm").c_str(), (folder_ + "link.htm").c_str()),
      0);
  ASSERT_EQ(mkfifo((folder_ + "fifo.htm").c_str(), 0644), 0);
  const int reader =
      open((folder_ + "fifo.htm").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(mkdir((folder_ + "folder.htm").c_str(), 0755), 0);
  for (const char* refused : {"link.htm", "fifo.htm", "folder.htm", "none"})
    EXPECT_TRUE(platform::OpenRegularForWriting(folder_ + refused).error)
        << refused;
  close(reader);
  platform::Result<platform::File> opened =
      platform::OpenRegularForWriting(folder_ + "page.htm");
  ASSERT_FALSE(opened.error);
  ASSERT_FALSE(platform::WriteBytes(opened.value, "new").error);
  ASSERT_FALSE(opened.value.Close());
  EXPECT_EQ(Read(folder_ + "page.htm"), "new page");
}

// Drafts tell their owner by its number: this process runs, one of a number
// no process can have does not; a name taken is told from a refusal.
TEST(ProcessTest, ProcessIsRunningAndIsAlreadyThere) {
  EXPECT_TRUE(platform::ProcessIsRunning(platform::ProcessId()));
  EXPECT_TRUE(platform::ProcessIsRunning(1));  // init, another user's to some
  for (const std::uint64_t none : {0ULL, 4000000000ULL, ~0ULL})
    EXPECT_FALSE(platform::ProcessIsRunning(none)) << none;
  EXPECT_TRUE(platform::IsAlreadyThere({EEXIST, std::system_category()}));
  EXPECT_FALSE(platform::IsAlreadyThere({EACCES, std::system_category()}));
}

// The month names of a Polish locale, spelled in utf-8 there, reach a page
// in the bytes of the charset it declares. The locale is made for the test
// where the system has the tools; elsewhere the case is skipped.
TEST_F(TempFolder, MonthNamesOfTheLocaleComeInThePagesCharset) {
  const std::string make = "localedef -i pl_PL -f UTF-8 '" + folder_ +
                           "pl_PL.UTF-8' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0)
    GTEST_SKIP() << "localedef or pl_PL missing";
  const char* old_path = std::getenv("LOCPATH");
  const std::string saved = old_path ? old_path : "";
  setenv("LOCPATH", folder_.c_str(), 1);
  const bool polish = std::setlocale(LC_TIME, "pl_PL.UTF-8") != nullptr;
  using platform::Charset;
  const std::string september =
      platform::LongMonthName(9, Charset::kWindows1250);
  const std::string october =
      platform::LongMonthName(10, Charset::kWindows1250);
  const std::string december =
      platform::LongMonthName(12, Charset::kWindows1250);
  const std::string september_utf8 = platform::LongMonthName(9, Charset::kUtf8);
  const std::string october_utf8 = platform::LongMonthName(10, Charset::kUtf8);
  (void)std::setlocale(LC_TIME, "C");
  if (old_path)
    setenv("LOCPATH", saved.c_str(), 1);
  else
    unsetenv("LOCPATH");
  if (!polish) GTEST_SKIP() << "the Polish locale did not load";
  // The locale gives the genitive forms of a date ("22 grudnia 2026").
  EXPECT_EQ(september, "wrze\x9Cnia");
  EXPECT_EQ(october,
            "pa\x9F"
            "dziernika");
  EXPECT_EQ(december, "grudnia");
  EXPECT_EQ(september_utf8, "wrze\xC5\x9Bnia");
  EXPECT_EQ(october_utf8,
            "pa\xC5\xBA"
            "dziernika");
}

TEST(LongMonthNameTest, TheCLocaleGivesEnglishNames) {
  ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
  for (platform::Charset charset :
       {platform::Charset::kWindows1250, platform::Charset::kUtf8}) {
    EXPECT_EQ(platform::LongMonthName(1, charset), "January");
    EXPECT_EQ(platform::LongMonthName(12, charset), "December");
  }
}

}  // namespace
