/*
 * Checks the read-only opening helpers. OpenRegularFileForReading and ReadFileHead accept only
 * regular files and follow links to them. ReadOnlyFile keeps a path that still reaches the opened
 * file after its name is replaced.
 */
#include "platform/ReadOnlyFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/TestDir.h"

namespace lw {
namespace {

std::string ReadPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(ReadOnlyFile, OnlyRegularFilesOpenAndNothingBlocks) {
  test::TestDir dir;
  dir.WriteFile("text.txt", "Inhalt");
  dir.MakeDir("folder");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("text.txt", (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink("pipe", (dir / "link-to-pipe").c_str()), 0);
  const int folder = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  struct Case {
    const char* name;
    bool opens;
  };
  // A FIFO, or a link to one, is refused rather than opened, so a missing writer can never block;
  // the device /dev/null is refused too.
  for (const Case& c : {Case{"text.txt", true}, Case{"link", true}, Case{"folder", false},
                        Case{"pipe", false}, Case{"link-to-pipe", false}, Case{"missing", false},
                        Case{"/dev/null", false}}) {
    const int fd = OpenRegularFileForReading(folder, c.name);
    EXPECT_EQ(fd >= 0, c.opens) << c.name;
    if (fd >= 0) close(fd);
    // Refused names give an empty head, while text.txt and its link give the first three bytes.
    EXPECT_EQ(ReadFileHead(folder, c.name, 3), c.opens ? "Inh" : "") << c.name;
  }
  close(folder);
}

TEST(ReadOnlyFile, ThePathKeepsNamingTheCheckedFile) {
  test::TestDir dir;
  dir.WriteFile("foto.jpg", "JPEG-Daten");
  ReadOnlyFile file(AT_FDCWD, (dir / "foto.jpg").c_str());
  ASSERT_TRUE(file.IsOpen());
  // Someone swaps the name for a FIFO: the path still reaches the checked file.
  ASSERT_EQ(std::rename((dir / "foto.jpg").c_str(), (dir / "alt.jpg").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "foto.jpg").c_str(), 0600), 0);
  EXPECT_EQ(ReadPath(file.Path()), "JPEG-Daten");
  ReadOnlyFile moved = std::move(file);
  // The moved-from object no longer holds the file.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadPath(moved.Path()), "JPEG-Daten");
  moved.Close();
  EXPECT_TRUE(moved.Path().empty());
  // Opening the name afresh meets the FIFO now in its place, so it fails.
  EXPECT_FALSE(ReadOnlyFile(AT_FDCWD, (dir / "foto.jpg").c_str()).IsOpen());
}

}  // namespace
}  // namespace lw
