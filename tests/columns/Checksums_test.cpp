#include "columns/Checksums.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>
#include <thread>

#include "columns/ChecksumPipeline.h"
#include "columns/ColumnText.h"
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

// The CRC-32 column shows zlib's CRC-32, for every length and alignment of the fed pieces.
TEST(Checksums, Crc32IsZlibs) {
  std::string data(3 * 1024 * 1024 + 7, '\0');
  std::mt19937 rng(9);
  for (char& c : data) c = static_cast<char>(rng());
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  DigestSet set;
  for (const std::size_t len : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{64},
                                std::size_t{1000}, data.size() - 3}) {
    SCOPED_TRACE(len);
    ASSERT_TRUE(set.Begin(ckCRC32));
    set.Feed(ckCRC32, bytes + 3, len / 3);  // odd start: unaligned pieces
    set.Feed(ckCRC32, bytes + 3 + len / 3, len - len / 3);
    ChecksumResult r;
    set.Finish(ckCRC32, r);
    EXPECT_EQ(r.CRC32, Crc32Text(static_cast<std::uint32_t>(crc32_z(0, bytes + 3, len))));
  }
  ASSERT_TRUE(set.Begin(ckCRC32));
  set.Feed(ckCRC32, reinterpret_cast<const unsigned char*>("abc"), 3);
  ChecksumResult abc;
  set.Finish(ckCRC32, abc);
  EXPECT_EQ(abc.CRC32, "352441C2");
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

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::string data(size, '\0');
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    const std::uint32_t v = rng();
    std::memcpy(&data[i], &v, 4);
  }
  return data;
}

// A large file with nothing else waiting is shared by both workers (one reads and feeds the
// faster digests, the other feeds the slowest one); whatever the split, every set of digests
// is the one a single thread computes. Small files added while it is shared send the joined
// worker back to the queue and the owner reads on alone.
TEST(Checksums, SharedLargeFileGivesTheDigestsOfOneThread) {
  test::TestDir dir;
  const std::string big = dir.WriteFile(
      "big", RandomBytes(6 * ChecksumPipeline::kShareMinSize + 54321, 11));
  std::vector<std::string> small;
  for (int i = 0; i < 6; ++i)
    small.push_back(dir.WriteFile("s" + std::to_string(i), RandomBytes(70000 * i + 1, 20 + i)));
  FileChecksummer alone;
  alone.ShareWork = false;
  std::uint64_t joins = 0;
  for (const unsigned kinds : {ckMD5 | ckSHA1 | ckCRC32, unsigned{ckMD5}, ckSHA1 | ckCRC32, ckMD5 | ckCRC32}) {
    SCOPED_TRACE(kinds);
    std::vector<ChecksumPipeline::Result> results;
    ChecksumPipeline pipeline(2);
    pipeline.Add(0, AT_FDCWD, big.c_str(), kinds);
    // Bounded wait for the join (it normally comes within the first chunks).
    for (int i = 0; i < 200 && pipeline.Joins() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (std::size_t i = 0; i < small.size(); ++i)
      pipeline.Add(static_cast<std::int64_t>(i + 1), AT_FDCWD, small[i].c_str(), kinds);
    pipeline.Add(7, AT_FDCWD, big.c_str(), kinds);
    pipeline.Finish(results);
    joins += pipeline.Joins();
    ASSERT_EQ(results.size(), small.size() + 2);
    for (const auto& r : results) {
      const std::string& name = r.Id == 0 || r.Id == 7 ? big : small[static_cast<std::size_t>(r.Id - 1)];
      ChecksumResult expected;
      ASSERT_TRUE(alone.Compute(AT_FDCWD, name.c_str(), kinds, expected));
      EXPECT_TRUE(r.Ok) << name;
      EXPECT_EQ(r.Digests.MD5, expected.MD5) << name;
      EXPECT_EQ(r.Digests.SHA1, expected.SHA1) << name;
      EXPECT_EQ(r.Digests.CRC32, expected.CRC32) << name;
    }
  }
  EXPECT_GT(joins, 0u);
}

// The failing file's size; once a worker has joined another, reads of it from kFailAt on fail.
constexpr std::size_t kFailingSize = 3 * ChecksumPipeline::kShareMinSize + 1;
constexpr off_t kFailAt = 2 * ChecksumPipeline::kShareMinSize;
std::atomic<ChecksumPipeline*> gFailing{nullptr};

ssize_t FailInTheMiddle(int fd, void* buffer, std::size_t size) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) == kFailingSize &&
      ::lseek(fd, 0, SEEK_CUR) >= kFailAt && gFailing.load()->Joins() > 0) {
    errno = EIO;
    return -1;
  }
  return ::read(fd, buffer, size);
}

// A read error in the middle of a file two workers share costs that file's digests only (never
// digests of part of it); the other files keep theirs.
TEST(Checksums, ReadErrorInASharedFileFailsThatFileOnly) {
  test::TestDir dir;
  const std::string good = dir.WriteFile("good", RandomBytes(300000, 4));
  const std::string failing = dir.WriteFile("failing", RandomBytes(kFailingSize, 8));
  ChecksumResult expected;
  ASSERT_TRUE(FileChecksummer().Compute(AT_FDCWD, good.c_str(), ckMD5 | ckSHA1 | ckCRC32, expected));
  std::vector<ChecksumPipeline::Result> results;
  ChecksumPipeline pipeline(2);
  pipeline.Read = &FailInTheMiddle;
  gFailing = &pipeline;
  // The small file first: its worker is soon idle and joins the large one.
  pipeline.Add(0, AT_FDCWD, good.c_str(), ckMD5 | ckSHA1 | ckCRC32);
  pipeline.Add(1, AT_FDCWD, failing.c_str(), ckMD5 | ckSHA1 | ckCRC32);
  pipeline.Finish(results);
  gFailing = nullptr;
  ASSERT_EQ(results.size(), 2u);
  for (const auto& r : results) {
    if (r.Id == 1) {
      // Without a join (a very busy machine) the file is read whole, alone.
      EXPECT_EQ(r.Ok, pipeline.Joins() == 0);
      if (!r.Ok) {
        EXPECT_EQ(r.Digests.MD5, "");
        EXPECT_EQ(r.Digests.SHA1, "");
        EXPECT_EQ(r.Digests.CRC32, "");
      }
    } else {
      EXPECT_TRUE(r.Ok);
      EXPECT_EQ(r.Digests.MD5, expected.MD5);
      EXPECT_EQ(r.Digests.SHA1, expected.SHA1);
      EXPECT_EQ(r.Digests.CRC32, expected.CRC32);
    }
  }
}

// Cancelling while two workers share a file stops both at their next chunk: the file gives a
// failed result with empty digests, never digests of part of it.
TEST(Checksums, CancelWhileSharedStopsBothWorkers) {
  test::TestDir dir;
  const std::string data = RandomBytes(16 * ChecksumPipeline::kShareMinSize, 5);
  const std::string big = dir.WriteFile("big", data);
  ChecksumResult expected;
  ASSERT_TRUE(FileChecksummer().Compute(AT_FDCWD, big.c_str(), ckMD5 | ckSHA1, expected));
  ChecksumPipeline pipeline(2);
  pipeline.Add(0, AT_FDCWD, big.c_str(), ckMD5 | ckSHA1);
  for (int i = 0; i < 2000 && pipeline.Joins() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  pipeline.Cancel();
  std::vector<ChecksumPipeline::Result> results;
  pipeline.Finish(results);
  ASSERT_EQ(results.size(), 1u);
  if (results[0].Ok) {  // finished before the cancel came
    EXPECT_EQ(results[0].Digests.MD5, expected.MD5);
  } else {
    EXPECT_EQ(results[0].Digests.MD5, "");
    EXPECT_EQ(results[0].Digests.SHA1, "");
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
