#include "columns/Checksums.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <random>

#include "support/TestDir.h"

namespace lw {
namespace {

TEST(Checksums, KnownDigests) {
  test::TestDir dir;
  dir.WriteFile("empty", "");
  dir.WriteFile("abc", "abc");
  FileChecksummer sums;
  ChecksumResult r;
  ASSERT_TRUE(sums.Compute(AT_FDCWD, (dir / "empty").c_str(), ckMD5 | ckSHA1 | ckCRC32, r));
  EXPECT_EQ(r.MD5, "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(r.SHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(r.CRC32, "0000");
  ASSERT_TRUE(sums.Compute(AT_FDCWD, (dir / "abc").c_str(), ckSHA1, r));
  EXPECT_EQ(r.MD5, "");  // not asked for
  EXPECT_EQ(r.SHA1, "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Large files are shared between two threads in chunks; the digests must be those of one
// digest computed alone.
TEST(Checksums, SharedWorkGivesTheSameDigestsAsEachAlone) {
  test::TestDir dir;
  std::string data(3 * FileChecksummer::kBufferSize + 12345, '\0');
  std::mt19937 rng(7);
  for (char& c : data) c = static_cast<char>(rng());
  dir.WriteFile("big", data);
  FileChecksummer sums;
  ChecksumResult all, md5, sha1, crc;
  const std::string path = dir / "big";
  ASSERT_TRUE(sums.Compute(AT_FDCWD, path.c_str(), ckMD5 | ckSHA1 | ckCRC32, all));
  ASSERT_TRUE(sums.Compute(AT_FDCWD, path.c_str(), ckMD5, md5));
  ASSERT_TRUE(sums.Compute(AT_FDCWD, path.c_str(), ckSHA1, sha1));
  ASSERT_TRUE(sums.Compute(AT_FDCWD, path.c_str(), ckCRC32, crc));
  EXPECT_EQ(all.MD5, md5.MD5);
  EXPECT_EQ(all.SHA1, sha1.SHA1);
  EXPECT_EQ(all.CRC32, crc.CRC32);
  EXPECT_EQ(all.MD5.size(), 32u);
  EXPECT_EQ(all.SHA1.size(), 40u);
}

TEST(Checksums, OnlyRegularFilesAreRead) {
  test::TestDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  dir.MakeDir("folder");
  FileChecksummer sums;
  ChecksumResult r;
  r.MD5 = "stale";
  EXPECT_FALSE(sums.Compute(AT_FDCWD, (dir / "pipe").c_str(), ckMD5, r));
  EXPECT_EQ(r.MD5, "");
  EXPECT_FALSE(sums.Compute(AT_FDCWD, (dir / "folder").c_str(), ckMD5 | ckSHA1, r));
  EXPECT_FALSE(sums.Compute(AT_FDCWD, "/dev/null", ckCRC32, r));
  EXPECT_FALSE(sums.Compute(AT_FDCWD, (dir / "missing").c_str(), ckCRC32, r));
}

}  // namespace
}  // namespace lw
