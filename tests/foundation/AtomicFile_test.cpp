/*
 * Checks a file writer that sends output to a temporary file beside the target and puts it in
 * place only on Commit. An uncommitted, discarded or failed write, or a process ended by a signal,
 * must leave the old file and no temporary file behind. The tests drive AtomicFile objects through
 * Open, Write or Put, Commit and Discard, and also use the one-call WriteWholeFile; errors come
 * back as FileResult values carrying errno and a message. Names lists a folder in sorted order and
 * is the main check for leftover temporary files. Further cases cover kept permissions, followed
 * links, links planted in sticky shared folders, and signal cleanup alongside another handler.
 */
#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "support/TestDir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Sorted, so comparisons do not depend on directory order.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, ReplacesOnlyOnCommit) {
  test::TestDir dir;
  const std::string path = dir.WriteFile("out.txt", "old");
  {
    AtomicFile file(path);
    ASSERT_TRUE(file.Open());
    file.Write("new ");
    file.Put('!');
    EXPECT_EQ(dir.ReadFile("out.txt"), "old");  // nothing visible before Commit
    // The target plus exactly one temporary file.
    EXPECT_EQ(Names(dir.Path()).size(), 2u);    // the temporary file lives next to it
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(dir.ReadFile("out.txt"), "new !");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, UncommittedWriterLeavesTheOldFile) {
  test::TestDir dir;
  const std::string path = dir.WriteFile("out.txt", "old");
  {
    AtomicFile file(path);
    ASSERT_TRUE(file.Open());
    // A million bytes means some data likely reaches disk before the writer is destroyed without
    // Commit.
    file.Write(std::string(1'000'000, 'x'));  // partly on disk already
  }
  EXPECT_EQ(dir.ReadFile("out.txt"), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, LargeStreamedOutputArrivesComplete) {
  test::TestDir dir;
  AtomicFile file(dir / "big.csv");
  ASSERT_TRUE(file.Open());
  std::string expected;
  for (int i = 0; i < 200'000; ++i) {
    const std::string line = std::to_string(i) + ";Zeile\r\n";
    file.Write(line);
    expected += line;
  }
  file.Write(std::string(600'000, 'y'));  // a block larger than the buffer
  expected += std::string(600'000, 'y');
  // BytesWritten counts every byte handed over, including bytes still buffered before Commit.
  EXPECT_EQ(file.BytesWritten(), expected.size());
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(dir.ReadFile("big.csv"), expected);
}

TEST(AtomicFile, ErrorsComeBackAsResults) {
  test::TestDir dir;
  const FileResult missing = AtomicFile::WriteWholeFile(dir / "gone/out.txt", "x");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.Errno, ENOENT);
  // The message names the path that failed.
  EXPECT_NE(missing.Message.find("gone/out.txt"), std::string::npos);

  std::string bytes;
  EXPECT_EQ(ReadWholeFile(dir / "nothing", bytes).Errno, ENOENT);
  // Reading a folder as a file fails with EISDIR.
  EXPECT_EQ(ReadWholeFile(dir.Path(), bytes).Errno, EISDIR);

  // A writer that was never opened fails on Write and Commit and creates nothing.
  AtomicFile notOpened(dir / "x");
  EXPECT_FALSE(notOpened.Write("a"));
  EXPECT_FALSE(notOpened.Commit());
  EXPECT_FALSE(fs::exists(dir / "x"));

  // The superuser ignores permission bits, so the EACCES check runs only for other users. 0500
  // takes away write access to the folder.
  if (geteuid() != 0) {
    dir.MakeDir("ro");
    chmod((dir / "ro").c_str(), 0500);
    const FileResult denied = AtomicFile::WriteWholeFile(dir / "ro/out.txt", "x");
    EXPECT_EQ(denied.Errno, EACCES);
  }
}

TEST(AtomicFile, FailedWriteKeepsTheOldFile) {
  // A file size limit makes write() fail as a full disk would.
  test::TestDir dir;
  const std::string path = dir.WriteFile("keep.txt", "good");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // With SIGXFSZ ignored, going past the size limit makes write() fail with EFBIG instead of
  // ending the process.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // A 4096-byte limit against a 1,000,000-byte write.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const FileResult r = AtomicFile::WriteWholeFile(path, std::string(1'000'000, 'z'));
  // The limit and handler are restored right after the call, so later writes in this process are
  // not limited.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.Errno, EFBIG);
  EXPECT_EQ(dir.ReadFile("keep.txt"), "good");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"keep.txt"});

  AtomicFile discarded(path);
  ASSERT_TRUE(discarded.Open());
  discarded.Write("partial");
  // After Discard, Commit returns false and the target keeps its content.
  discarded.Discard();
  EXPECT_FALSE(discarded.Commit());  // never reported as written
  EXPECT_EQ(dir.ReadFile("keep.txt"), "good");
}

TEST(AtomicFile, PermissionsAndLinks) {
  test::TestDir dir;
  const std::string path = dir.WriteFile("private.ini", "a");
  chmod(path.c_str(), 0600);
  ASSERT_TRUE(AtomicFile::WriteWholeFile(path, "b"));
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // a replaced file keeps its permissions

  // With umask 022 a new file gets 0666 & ~022 = 0644. The old umask is put back straight after.
  const mode_t old = umask(022);
  ASSERT_TRUE(AtomicFile::WriteWholeFile(dir / "fresh.txt", "c"));
  umask(old);
  stat((dir / "fresh.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // not the 0600 of a temporary file

  dir.MakeDir("real");
  dir.WriteFile("real/target.ini", "old");
  // The relative link target resolves against the link's folder. Writing through the link changes
  // the target and leaves the link in place.
  symlink("real/target.ini", (dir / "link.ini").c_str());
  ASSERT_TRUE(AtomicFile::WriteWholeFile(dir / "link.ini", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
  EXPECT_EQ(dir.ReadFile("real/target.ini"), "new");
}

TEST(AtomicFile, LinksInSharedFoldersAreFollowedOnlyForTheirOwners) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs the superuser";
  test::TestDir dir;
  const std::string shared = dir.MakeDir("tmp");
  // A world-writable folder with the sticky bit set.
  chmod(shared.c_str(), 01777);  // like /tmp
  const std::string victim = dir.WriteFile("victim.conf", "keep");
  // "nobody" plants a link to a file it could not write itself.
  const std::string planted = shared + "/liste.csv";
  ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
  ASSERT_EQ(lchown(planted.c_str(), 65534, 65534), 0);
  // The planted link is refused with EACCES. The target keeps its content, the link stays, and no
  // temporary file remains.
  const FileResult refused = AtomicFile::WriteWholeFile(planted, "export");
  EXPECT_EQ(refused.Errno, EACCES);
  EXPECT_EQ(dir.ReadFile("victim.conf"), "keep");
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_EQ(Names(shared), std::vector<std::string>{"liste.csv"});  // no temporary file left

  // The writer's own link, and any link in a folder that is not shared, is followed.
  const std::string own = shared + "/eigene.csv";
  ASSERT_EQ(symlink(victim.c_str(), own.c_str()), 0);
  EXPECT_TRUE(AtomicFile::WriteWholeFile(own, "mine"));
  EXPECT_EQ(dir.ReadFile("victim.conf"), "mine");
  // At 0755 the folder is no longer shared, so the same planted link is followed.
  chmod(shared.c_str(), 0755);
  EXPECT_TRUE(AtomicFile::WriteWholeFile(planted, "private folder"));
  EXPECT_EQ(dir.ReadFile("victim.conf"), "private folder");
}

TEST(AtomicFile, NamesNearTheLengthLimitAndEndingSignalsLeaveNoTemporaryFile) {
  test::TestDir dir;
  // 251 + 4 = 255 bytes. The write must succeed and leave nothing but the target.
  const std::string longName = std::string(251, 'n') + ".csv";  // 255 bytes
  ASSERT_TRUE(AtomicFile::WriteWholeFile(dir / longName, "lang"));
  EXPECT_EQ(dir.ReadFile(longName), "lang");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{longName});

  // Each signal is raised in a forked child after a 1 MiB uncommitted write. The parent checks
  // that the child died by that signal and that no file was added.
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      AtomicFile file(dir / "liste.csv");
      if (!file.Open()) _exit(3);
      file.Write(std::string(1 << 20, 'x'));
      raise(sig);
      _exit(4);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{longName});
  }
}

// Stands for the handler of another copy of the file writer (one inside a loaded module):
// it leaves a mark and ends the process as that copy would.
const char* gOtherCopyMark = nullptr;
// Creates the mark file, restores the default action and raises the signal again, so the process
// still ends by that signal.
void OtherCopyHandler(int sig) {
  const int fd = open(gOtherCopyMark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  signal(sig, SIG_DFL);
  raise(sig);
}

// The other handler is installed before InstallTemporaryFileCleanup. Only "mark" remaining shows
// that the temporary file was removed and that the earlier handler still ran.
TEST(AtomicFile, AnEndingSignalReachesTheCleanupOfEveryCopyOfTheWriter) {
  test::TestDir dir;
  const std::string mark = dir / "mark";
  // `mark` lives until the test ends, and the forked child gets its own copy of the pointer and
  // string.
  gOtherCopyMark = mark.c_str();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGTERM, OtherCopyHandler);  // the other copy wrote first
    InstallTemporaryFileCleanup();
    AtomicFile file(dir / "liste.pdf");
    if (!file.Open()) _exit(3);
    file.Write("%PDF-1.7");
    raise(SIGTERM);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"mark"});
}

}  // namespace
}  // namespace lw
