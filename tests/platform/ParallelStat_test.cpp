/*
 * Checks ParallelStat, which fills in the FileEntry status for a batch of names in one folder.
 * Begin hands over the folder descriptor and the entries, and Wait(i) must come before entry i is
 * read. End closes the batch before the next Begin or before the entries change.
 */
#include "platform/ParallelStat.h"

#include <gtest/gtest.h>

#include "support/TestDir.h"

namespace lw {
namespace {

// A folder with files of distinct sizes "f<i>" holding i bytes.
struct SizedFiles {
  // File f<i> holds i bytes, so the size of an entry tells which file was stat'ed.
  explicit SizedFiles(int count) {
    for (int i = 0; i < count; ++i) dir.WriteFile("f" + std::to_string(i), std::string(static_cast<std::size_t>(i), 'x'));
    fd = OpenDirPath(dir.Path());
  }
  test::TestDir dir;
  UniqueFd fd;
};

std::vector<FileEntry> Named(const std::vector<std::string>& names) {
  std::vector<FileEntry> entries(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) entries[i].Name = names[i];
  return entries;
}

TEST(ParallelStat, EveryEntryGetsItsOwnStatusInBatchesOfAnySize) {
  SizedFiles files(600);
  ParallelStat stat;
  // Below and above the size the helper takes part in, and one large batch.
  for (const int count : {1, 7, 8, 9, 100, 600}) {
    std::vector<std::string> names;
    // Names run from f<count-1> down to f0 with missing last, so entry i must have size count - 1
    // - i and any mix-up shows.
    for (int i = count - 1; i >= 0; --i) names.push_back("f" + std::to_string(i));
    names.push_back("missing");
    std::vector<FileEntry> entries = Named(names);
    stat.Begin(files.fd.Get(), entries.data(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      stat.Wait(i);
      if (i + 1 == entries.size()) {
        EXPECT_FALSE(entries[i].StatOk);
        EXPECT_EQ(entries[i].Name, "missing");
      } else {
        ASSERT_TRUE(entries[i].StatOk) << names[i];
        EXPECT_EQ(entries[i].Size, count - 1 - static_cast<int>(i));
        EXPECT_EQ(entries[i].Name, names[i]);
      }
    }
    stat.End();
  }
}

TEST(ParallelStat, EndingEarlyLeavesTheEntriesToTheCaller) {
  SizedFiles files(64);
  ParallelStat stat;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i) names.push_back("f" + std::to_string(i));
    std::vector<FileEntry> entries = Named(names);
    stat.Begin(files.fd.Get(), entries.data(), entries.size());
    // Only the first 0 to 9 entries are waited for before End, so End must cope with a batch that
    // is still in progress.
    const std::size_t waited = static_cast<std::size_t>(round % 10);
    for (std::size_t i = 0; i < waited; ++i) {
      stat.Wait(i);
      EXPECT_EQ(entries[i].Size, static_cast<std::int64_t>(i));
    }
    stat.End();
    // The helper is done with the batch: the entries may change and go.
    for (auto& e : entries) e.Name.assign(300, 'z');
  }
}

}  // namespace
}  // namespace lw
