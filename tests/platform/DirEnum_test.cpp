/*
 * Exercises the directory layer on trees built in a fresh TestDir. DirReader walks the entries of
 * a descriptor from OpenDirPath through a DirBuffer, and StatEntry fills a FileEntry relative to a
 * directory descriptor. ParseDosAttribValue and LoadDosAttributes take DOS bits from the
 * user.DOSATTRIB extended attribute, and OpenDirAt steps one level at a time.
 */
#include "platform/DirEnum.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "support/TestDir.h"

namespace lw {
namespace {

// Drains a reader into a set, so the order of entries does not matter, and checks Error afterwards
// so that a false from Next means the end of the listing rather than a failure.
std::set<std::string> ReadNames(const std::string& dir) {
  UniqueFd fd = OpenDirPath(dir);
  EXPECT_TRUE(fd.Valid());
  DirBuffer buffer;
  DirReader reader(fd.Get(), buffer);
  std::set<std::string> names;
  std::string_view name;
  DirEntryType type;
  while (reader.Next(name, type)) names.insert(std::string(name));
  EXPECT_EQ(reader.Error(), 0);
  return names;
}

TEST(DirEnum, NamesAreBytesAndDotEntriesAreLeftOut) {
  test::TestDir dir;
  // Non-UTF-8 bytes, a newline, quotes, a leading blank and a dot file must all come back byte for
  // byte; the expected set is exactly these plus "sub", so "." and ".." must not appear.
  const std::vector<std::string> names = {"plain.txt", std::string("bad\xff\xfe.bin"),
                                          "line\nbreak", "quote\"s'", " lead blank", ".hidden"};
  for (const auto& n : names) dir.WriteFile(n, "x");
  dir.MakeDir("sub");
  std::set<std::string> expected(names.begin(), names.end());
  expected.insert("sub");
  EXPECT_EQ(ReadNames(dir.Path()), expected);
}

TEST(DirEnum, ManyEntriesNeedSeveralReadsAndRewindStartsOver) {
  test::TestDir dir;
  // Long names so the entries fill more than one read buffer.
  const std::string pad(200, 'n');
  // Each name is 200 padding bytes plus a number, so 600 of them give well over 120 000 bytes of
  // names.
  for (int i = 0; i < 600; ++i) dir.WriteFile(pad + std::to_string(i));
  UniqueFd fd = OpenDirPath(dir.Path());
  DirBuffer buffer;
  DirReader reader(fd.Get(), buffer);
  std::string_view name;
  DirEntryType type;
  int count = 0;
  while (reader.Next(name, type)) ++count;
  EXPECT_EQ(count, 600);
  // After Rewind the same reader must deliver all 600 entries again rather than continuing from
  // the end.
  reader.Rewind();
  count = 0;
  while (reader.Next(name, type)) ++count;
  EXPECT_EQ(count, 600);
}

TEST(DirEnum, AttributesFollowTheLinuxMapping) {
  test::TestDir dir;
  dir.WriteFile("normal.txt", "abc");
  dir.WriteFile(".dotfile", "abc");
  dir.WriteFile("readonly.txt", "abc");
  // Removing every write bit is what makes StatEntry report faReadOnly.
  chmod((dir / "readonly.txt").c_str(), 0444);
  {
    const int fd = ::open((dir / "sparse.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Growing the file to 10 << 20 = 10485760 bytes without writing anything leaves it sparse,
    // which is what faSparseFile must reflect.
    ASSERT_EQ(ftruncate(fd, 10 << 20), 0);
    ::close(fd);
  }
  dir.MakeDir("folder");
  // The link points at a folder but must be reported as a reparse point and not as a directory, so
  // StatEntry looks at the link itself.
  ASSERT_EQ(symlink("folder", (dir / "link").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);

  UniqueFd fd = OpenDirPath(dir.Path());
  // Each case lists bits that must all be set and bits that must all be clear for that name.
  struct Case {
    const char* name;
    std::uint32_t set, notSet;
  } cases[] = {
      {"normal.txt", 0, faHidden | faReadOnly | faSparseFile | faDirectory | faReparsePoint},
      {".dotfile", faHidden, faReadOnly},
      {"readonly.txt", faReadOnly, faHidden},
      {"sparse.bin", faSparseFile, faReadOnly},
      {"folder", faDirectory, faReparsePoint | faSparseFile},
      {"link", faReparsePoint, faDirectory | faReadOnly},
      {"fifo", 0, faDirectory | faReparsePoint | faSparseFile},
  };
  for (const auto& c : cases) {
    FileEntry e;
    e.Name = c.name;
    ASSERT_TRUE(StatEntry(fd.Get(), e)) << c.name;
    EXPECT_EQ(e.Attr & c.set, c.set) << c.name;
    EXPECT_EQ(e.Attr & c.notSet, 0u) << c.name;
    // DOS bits come only from extended attributes.
    EXPECT_EQ(e.Attr & kDosXattrAttributes, 0u) << c.name;
  }
  FileEntry e;
  e.Name = "sparse.bin";
  ASSERT_TRUE(StatEntry(fd.Get(), e));
  EXPECT_EQ(e.Size, 10 << 20);
  EXPECT_TRUE(e.IsRegular());
  e.Name = "fifo";
  ASSERT_TRUE(StatEntry(fd.Get(), e));
  EXPECT_FALSE(e.IsRegular());

  // A missing name makes StatEntry return false and clear StatOk while leaving Name as it was.
  e.Name = "vanished";
  EXPECT_FALSE(StatEntry(fd.Get(), e));
  EXPECT_FALSE(e.StatOk);
  EXPECT_EQ(e.Name, "vanished");
}

// Only text starting with "0x" or "0X" is read as hex; empty text, a bare prefix, a number without
// the prefix and a purely binary value all give 0.
TEST(DirEnum, DosAttribValueText) {
  struct Case {
    std::string value;
    std::uint32_t bits;
  } cases[] = {
      {"0x20", 0x20},
      {std::string("0x26\0\x03\x00\x03\x00", 10), 0x26},  // text in front of the binary record
      {"0X4", 0x4},
      {"", 0},
      {"0x", 0},
      {"20", 0},
      {std::string("\x03\x00\x20\x00", 4), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDosAttribValue(c.value), c.bits) << c.value;
}

TEST(DirEnum, DosAttributesFromSambaXattr) {
  test::TestDir dir;
  const std::string file = dir.WriteFile("doc.txt", "x");
  // sizeof includes the terminating NUL, so five bytes are stored.
  const char value[] = "0x25";  // read-only | system | archive
  if (setxattr(file.c_str(), "user.DOSATTRIB", value, sizeof value, 0) != 0)
    GTEST_SKIP() << "no user extended attributes on this file system";
  UniqueFd fd = OpenDirPath(dir.Path());
  FileEntry e;
  e.Name = "doc.txt";
  ASSERT_TRUE(StatEntry(fd.Get(), e));
  // LoadDosAttributes receives only the entry, so the directory descriptor is placed in it before
  // the call.
  e.DirFd = fd.Get();
  LoadDosAttributes(e);
  EXPECT_EQ(e.Attr & kDosXattrAttributes, static_cast<std::uint32_t>(faSystem | faArchive));
  // Read-only stays the permission bits' business.
  EXPECT_EQ(e.Attr & faReadOnly, 0u);
}

// Builds a chain of 200-byte folder names until the relative path is more than 500 bytes longer
// than PATH_MAX, then checks that OpenDirPath still reaches the bottom.
TEST(DirEnum, PathsLongerThanPathMaxOpenStepByStep) {
  test::TestDir dir;
  std::string rel;
  const std::string part(200, 'd');
  UniqueFd cur = OpenDirPath(dir.Path());
  // Build the chain with openat, as no single path call could.
  while (rel.size() < PATH_MAX + 500) {
    ASSERT_EQ(mkdirat(cur.Get(), part.c_str(), 0755), 0);
    cur = OpenDirAt(cur.Get(), part.c_str());
    ASSERT_TRUE(cur.Valid());
    rel += "/" + part;
  }
  // The new file is closed straight away; only its name is needed.
  ASSERT_EQ(close(openat(cur.Get(), "deep.txt", O_CREAT | O_WRONLY, 0644)), 0);
  const std::string deep = dir.Path() + rel;
  EXPECT_EQ(ReadNames(deep), std::set<std::string>{"deep.txt"});
  // Clean up from the inside, as the fixture's removal uses path calls.
  for (std::size_t depth = rel.size() / (part.size() + 1); depth > 0; --depth) {
    std::string p = dir.Path();
    UniqueFd fd = OpenDirPath(p);
    // Each pass reopens from the top, down to the parent of the level being removed.
    for (std::size_t k = 0; k + 1 < depth; ++k) fd = OpenDirAt(fd.Get(), part.c_str());
    UniqueFd last = OpenDirAt(fd.Get(), part.c_str());
    // The result is not checked because deep.txt exists only in the innermost folder, so on every
    // other level this call has nothing to delete.
    unlinkat(last.Get(), "deep.txt", 0);
    ASSERT_EQ(unlinkat(fd.Get(), part.c_str(), AT_REMOVEDIR), 0);
  }
}

// OpenDirAt must refuse a symlink even when it points at a real folder.
TEST(DirEnum, OpenDirAtNeverFollowsALink) {
  test::TestDir dir;
  dir.MakeDir("real");
  ASSERT_EQ(symlink("real", (dir / "link").c_str()), 0);
  UniqueFd parent = OpenDirPath(dir.Path());
  EXPECT_TRUE(OpenDirAt(parent.Get(), "real").Valid());
  EXPECT_FALSE(OpenDirAt(parent.Get(), "link").Valid());
  // A location given as a link is followed.
  EXPECT_TRUE(OpenDirPath(dir / "link").Valid());
}

}  // namespace
}  // namespace lw
