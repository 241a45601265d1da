/*
 * Checks the path predicates on files, folders, links, a FIFO and absent paths. It also checks
 * AbsoluteFilePath from a current folder that lies deeper than PATH_MAX.
 */
#include "platform/PathStatus.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "support/TestDir.h"

namespace lw {
namespace {

TEST(PathStatus, WhatIsThere) {
  test::TestDir dir;
  dir.WriteFile("datei.txt", "x");
  dir.MakeDir("ordner");
  ASSERT_EQ(::symlink("datei.txt", (dir / "zur-datei").c_str()), 0);
  ASSERT_EQ(::symlink("ordner", (dir / "zum-ordner").c_str()), 0);
  ASSERT_EQ(::symlink("fehlt", (dir / "ins-leere").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    bool exists, regular, folder;
  };
  // Links are followed for the regular and folder checks, but a dangling link still exists. A FIFO
  // exists yet is neither, and an empty path is nothing.
  const Case cases[] = {
      {dir / "datei.txt", true, true, false},   {dir / "ordner", true, false, true},
      {dir / "zur-datei", true, true, false},   {dir / "zum-ordner", true, false, true},
      {dir / "ins-leere", true, false, false},  {dir / "fifo", true, false, false},
      {dir / "nichts", false, false, false},    {"", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(c.path), c.exists) << c.path;
    EXPECT_EQ(IsRegularFile(c.path), c.regular) << c.path;
    EXPECT_EQ(IsFolder(c.path), c.folder) << c.path;
  }
}

TEST(PathStatus, AbsolutePathFromACurrentFolderDeeperThanPathMax) {
  test::TestDir dir;
  // The starting folder is kept open so that fchdir can return to it once paths no longer fit.
  const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(home, 0);
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  const std::string part(200, 'd');
  std::string expected = dir.Path();
  int depth = 0;
  // Each level adds 201 characters; when PATH_MAX is 4096 and the test folder's path is short,
  // about 22 levels pass the limit by 300.
  while (expected.size() < PATH_MAX + 300) {
    ASSERT_EQ(::mkdir(part.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(part.c_str()), 0);
    expected += "/" + part;
    ++depth;
  }
  EXPECT_EQ(AbsoluteFilePath("liste.csv"), expected + "/liste.csv");
  // An absolute name comes back unchanged, whatever the depth of the current folder.
  EXPECT_EQ(AbsoluteFilePath("/tmp/liste.csv"), "/tmp/liste.csv");
  // Back out step by step, removing the chain (no single path call reaches its end).
  for (; depth > 0; --depth) {
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::rmdir(part.c_str()), 0);
  }
  ASSERT_EQ(::fchdir(home), 0);
  ::close(home);
}

}  // namespace
}  // namespace lw
