#include "columns/Checksums.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <gtest/gtest.h>

#include <random>

#include "columns/ChecksumPipeline.h"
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

// Files digested side by side by the workers give each file the digests it gets alone, under
// its own number, whatever order they finish in; files that cannot be read fail alone.
TEST(Checksums, PipelineGivesEveryFileItsOwnDigests) {
  test::TestDir dir;
  std::mt19937 rng(3);
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    // Small files and a few that span several read chunks.
    std::string data(i % 9 == 0 ? 2 * FileChecksummer::kBufferSize + 77 * i : 1000 * i, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    names.push_back(dir.WriteFile("f" + std::to_string(i), data));
  }
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  names.push_back(dir / "pipe");
  names.push_back(dir / "missing");
  const unsigned all = ckMD5 | ckSHA1 | ckCRC32;
  std::vector<ChecksumPipeline::Result> results;
  {
    ChecksumPipeline pipeline(2);
    for (std::size_t i = 0; i < names.size(); ++i) {
      pipeline.Add(static_cast<std::int64_t>(i), AT_FDCWD, names[i].c_str(), all);
      pipeline.TakeResults(results);
    }
    pipeline.Finish(results);
  }
  ASSERT_EQ(results.size(), names.size());
  std::vector<bool> seen(names.size());
  FileChecksummer alone;
  for (const auto& r : results) {
    ASSERT_GE(r.Id, 0);
    ASSERT_LT(static_cast<std::size_t>(r.Id), names.size());
    EXPECT_FALSE(seen[static_cast<std::size_t>(r.Id)]);
    seen[static_cast<std::size_t>(r.Id)] = true;
    ChecksumResult expected;
    const bool ok = alone.Compute(AT_FDCWD, names[static_cast<std::size_t>(r.Id)].c_str(), all, expected);
    EXPECT_EQ(r.Ok, ok) << names[static_cast<std::size_t>(r.Id)];
    EXPECT_EQ(r.Digests.MD5, expected.MD5);
    EXPECT_EQ(r.Digests.SHA1, expected.SHA1);
    EXPECT_EQ(r.Digests.CRC32, expected.CRC32);
  }
}

TEST(Checksums, CancelledPipelineEndsPromptly) {
  test::TestDir dir;
  const std::string big = dir.WriteFile("big", std::string(64 * FileChecksummer::kBufferSize, 'x'));
  ChecksumPipeline pipeline(2);
  for (int i = 0; i < 8; ++i) pipeline.Add(i, AT_FDCWD, big.c_str(), ckMD5 | ckSHA1);
  pipeline.Cancel();
  std::vector<ChecksumPipeline::Result> results;
  pipeline.Finish(results);  // returns once the files being read have stopped
  for (const auto& r : results) EXPECT_TRUE(r.Ok || r.Digests.MD5.empty());
  // Adding after the end fails at once.
  pipeline.Add(99, AT_FDCWD, big.c_str(), ckMD5);
  results.clear();
  pipeline.TakeResults(results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].Ok);
}

}  // namespace
}  // namespace lw
