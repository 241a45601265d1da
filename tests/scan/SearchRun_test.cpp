#include "scan/SearchRun.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "foundation/NaturalCompare.h"

#include "support/TestDir.h"

namespace lw {
namespace {

// Cancels as soon as the search reports its first progress text.
class CancellingProgress : public WaitingSearchProgress {
 public:
  void SetMainText(const std::string& text) override {
    if (text.empty()) return;
    std::lock_guard lock(FMutex);
    FGotText = true;
    FCond.notify_all();
  }
  void Run(const std::function<void()>& shown, const std::function<void()>& cancel) override {
    shown();
    {
      std::unique_lock lock(FMutex);
      FCond.wait(lock, [this] { return FGotText || FFinished; });
    }
    cancel();
  }

 private:
  bool FGotText = false;
};

class SearchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WriteFile("A/big.txt", std::string(300, 'x'));
    dir.WriteFile("A/small.txt", std::string(10, 'x'));
    dir.WriteFile("A/B/mid.txt", std::string(100, 'x'));
    dir.WriteFile("A/B/tiny.txt", std::string(1, 'x'));
    dir.WriteFile("C/c10.txt", std::string(50, 'x'));
    dir.WriteFile("C/c9.txt", std::string(60, 'x'));
    run.Settings.Columns = {fstFileNameExtReal};
    run.Settings.SortField = fstNone;
  }
  void AddFolder(const std::string& rel, std::int32_t depth, bool ignore = false) {
    folders.Add(std::make_unique<TDirFolder>(dir / rel, depth, ignore));
  }
  // Rows as "D <folder>" or "F <folder-relative-to-test-dir> <cells from column 2>".
  std::vector<std::string> Rows(int lastCol) const {
    std::vector<std::string> out;
    for (std::int64_t r = 0; r < run.Files.RowCount(); ++r) {
      const std::string path(run.Files.GetCell(TSearchRun::ColPath, r));
      const std::string rel = path.substr(dir.Path().size() + 1);
      if (run.Files.GetCell(TSearchRun::ColIsDir, r) == run.IsDirMarker) {
        out.push_back("D " + rel);
        continue;
      }
      std::string line = "F " + rel;
      for (int c = 2; c <= lastCol; ++c) line += " " + std::string(run.Files.GetCell(c, r));
      out.push_back(line);
    }
    return out;
  }

  test::TestDir dir;
  TDirFolderList folders;
  ScriptedMessages msgs;
  WaitingSearchProgress progress;
  TSearchRun run{folders, msgs, progress};
};

TEST_F(SearchRunTest, NestedChosenFoldersAreListedOnceWithFolderRows) {
  AddFolder("A", -1);
  AddFolder("A/B", -1);
  run.Settings.SortField = fstFileNameExtReal;
  run.Settings.GroupHeader = true;
  ASSERT_TRUE(run.StartSearchPre());
  EXPECT_EQ(Rows(2), (std::vector<std::string>{"D A", "F A big.txt", "F A small.txt", "D A/B",
                                               "F A/B mid.txt", "F A/B tiny.txt"}));
  EXPECT_EQ(run.DirCountAll, 2);

  // Without folder rows the engine walks both, so B's files come twice.
  run.Settings.GroupHeader = false;
  ASSERT_TRUE(run.StartSearchPre());
  EXPECT_EQ(run.Files.RowCount(), 6);
  EXPECT_EQ(run.Root()->FFilesWithSubDirs, 6);
  EXPECT_TRUE(msgs.Records.empty());
  // A, A/B and A/B again (as its own location) have files; all count for the first entry.
  EXPECT_EQ(folders[0]->FSubDirsListed, 3);
}

TEST_F(SearchRunTest, DescendingSizeSortWithFolderRows) {
  AddFolder("A", -1);
  AddFolder("C", 0);
  run.Settings.Columns = {fstFileNameExtReal, fstFileSizeBytes};
  run.Settings.SortField = fstFileSizeBytes;
  run.Settings.SortDirectionAsc = false;
  run.Settings.GroupHeader = true;
  ASSERT_TRUE(run.StartSearchPre());
  EXPECT_EQ(run.IsFileMarker, "0");
  EXPECT_EQ(run.IsDirMarker, "1");
  const auto rows = Rows(2);
  EXPECT_EQ(rows, (std::vector<std::string>{"D C", "F C c9.txt", "F C c10.txt", "D A/B",
                                            "F A/B mid.txt", "F A/B tiny.txt", "D A", "F A big.txt",
                                            "F A small.txt"}));
}

TEST_F(SearchRunTest, SortByAColumnThatIsNotShown) {
  AddFolder("A", -1);
  // By name, showing only the sizes: the rows come in the names' order.
  run.Settings.Columns = {fstFileSizeBytes};
  run.Settings.SortField = fstFileNameExtReal;
  ASSERT_TRUE(run.StartSearchPre());
  EXPECT_EQ(Rows(2), (std::vector<std::string>{"F A 300", "F A/B 100", "F A 10", "F A/B 1"}));

  // By size, showing only the names.
  run.Settings.Columns = {fstFileNameExtReal};
  run.Settings.SortField = fstFileSizeBytes;
  ASSERT_TRUE(run.StartSearchPre());
  EXPECT_EQ(run.SortColContentType, ctInteger);
  EXPECT_EQ(Rows(2), (std::vector<std::string>{"F A/B tiny.txt", "F A small.txt", "F A/B mid.txt",
                                               "F A big.txt"}));

  // By the name, and by the full path shown beside it.
  run.Settings.Columns = {fstFileNameExtReal, fstDirAndFileNameReal};
  run.Settings.SortField = fstFileNameExtReal;
  ASSERT_TRUE(run.StartSearchPre());
  EXPECT_EQ(Rows(2), (std::vector<std::string>{"F A big.txt", "F A/B mid.txt", "F A small.txt",
                                               "F A/B tiny.txt"}));
  run.Settings.SortField = fstDirAndFileNameReal;
  ASSERT_TRUE(run.StartSearchPre());
  EXPECT_EQ(Rows(2), (std::vector<std::string>{"F A/B mid.txt", "F A/B tiny.txt", "F A big.txt",
                                               "F A small.txt"}));
}

TEST_F(SearchRunTest, TiesGoByTheFullPathWhicheverColumnsAreShown) {
  // Equal sizes everywhere; folder names that order differently from their paths
  // ("x" before "x-y" as names, but "x-y/..." against "x/..." as paths) and numbers.
  for (const char* rel : {"T/x/b.dat", "T/x/same.dat", "T/x-y/same.dat", "T/X10/a.dat",
                          "T/X9/a.dat", "T/x.dat", "T/a b/same.dat"})
    dir.WriteFile(rel, "12345");
  AddFolder("T", -1);
  run.Settings.SortField = fstFileSizeBytes;
  std::vector<std::string> expected;
  for (const auto& configuration : std::vector<std::vector<TFileSelType>>{
           {fstDirAndFileNameReal}, {fstFileNameExtReal}, {fstFileNameExtDisplay}, {fstFileSizeBytes}}) {
    run.Settings.Columns = configuration;
    ASSERT_TRUE(run.StartSearchPre());
    std::vector<std::string> paths;  // relative, from the folder and the tie column
    for (std::int64_t r = 0; r < run.Files.RowCount(); ++r) {
      std::string path(run.Files.GetCell(run.SortCol2, r));
      if (run.SortCol2Prefix >= 0) path = std::string(run.Files.GetCell(run.SortCol2Prefix, r)) + "/" + path;
      paths.push_back(path.substr(dir.Path().size() + 1));
    }
    if (expected.empty()) {
      // The full path column itself is the reference: its order is the paths' natural order.
      std::vector<std::string> full;
      std::string buffer;
      for (std::int64_t r = 0; r < run.Files.RowCount(); ++r)
        full.emplace_back(run.CellText(TSearchRun::ColFirstUserCol, r, buffer));
      ASSERT_TRUE(std::is_sorted(full.begin(), full.end(), [](const std::string& a, const std::string& b) {
        return NaturalCompare(a, b) < 0;
      }));
      expected = paths;
      ASSERT_EQ(expected.size(), 7u);
      EXPECT_EQ(expected[0], "T/a b/same.dat");
    } else {
      EXPECT_EQ(paths, expected) << "columns " << static_cast<int>(configuration[0]);
    }
  }
}

TEST_F(SearchRunTest, FullPathsAreTheFolderJoinedWithTheNameAndNeverStored) {
  AddFolder("A", -1);
  const std::vector<std::string> expected = {dir / "A/B/mid.txt", dir / "A/B/tiny.txt",
                                             dir / "A/big.txt", dir / "A/small.txt"};
  // Shown and sorted by, shown and sorted by another column, not shown but sorted by (the
  // default listing): the order is the paths' order and no cell holds a whole path.
  struct Case {
    std::vector<TFileSelType> columns;
    TFileSelType sortField;
  };
  for (const Case& c : {Case{{fstFileSizeBytes, fstDirAndFileNameReal}, fstDirAndFileNameReal},
                        Case{{fstDirAndFileNameReal}, fstFileExt},
                        Case{{fstFileNameExtReal, fstFileSizeBytes}, fstDirAndFileNameReal},
                        Case{{fstFileSizeBytes}, fstDirAndFileNameReal}}) {
    run.Settings.Columns = c.columns;
    run.Settings.SortField = c.sortField;
    ASSERT_TRUE(run.StartSearchPre());
    std::vector<std::string> paths, shown;
    std::string buffer;
    for (std::int64_t r = 0; r < run.Files.RowCount(); ++r) {
      paths.push_back(run.RowPath(r));
      if (run.JoinedPathCol >= 0) shown.emplace_back(run.CellText(run.JoinedPathCol, r, buffer));
      const auto line = run.Files.GetLine(r);
      for (int col = 0; col < line.CellCount(); ++col)
        EXPECT_NE(line.Cell(col), paths.back()) << "column " << col;
    }
    EXPECT_EQ(paths, expected);
    if (run.JoinedPathCol >= 0) {
      EXPECT_EQ(shown, expected);
    }
  }
}

TEST_F(SearchRunTest, ChecksumsDigestedAsideLandInTheirOwnRows) {
  // Many files, some spanning several read chunks, digested by worker threads while the walk
  // goes on: every row gets its own file's digests, the rows keep the walk's order, and a
  // sort by a digest that is not shown sees the digests.
  std::mt19937 rng(9);
  for (int i = 0; i < 60; ++i) {
    std::string data(i % 20 == 0 ? 3 * FileChecksummer::kBufferSize : 97 * i, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    dir.WriteFile("H/" + std::string(i % 2 ? "s/" : "") + "f" + std::to_string(i), data);
  }
  ASSERT_EQ(mkfifo((dir / "H/pipe").c_str(), 0600), 0);
  AddFolder("H", -1);
  FileChecksummer alone;
  for (const TFileSelType sort : {fstNone, fstChecksumSHA1, fstFileNameExtReal}) {
    run.Settings.Columns = {fstFileNameExtReal, fstChecksumCRC32, fstChecksumMD5, fstChecksumSHA1};
    if (sort == fstChecksumSHA1) run.Settings.Columns.pop_back();
    run.Settings.SortField = sort;
    ASSERT_TRUE(run.StartSearchPre());
    ASSERT_EQ(run.Files.RowCount(), 61);
    std::vector<std::string> sha1s;
    for (std::int64_t r = 0; r < run.Files.RowCount(); ++r) {
      ChecksumResult expected;
      const std::string path = run.RowPath(r);
      alone.Compute(AT_FDCWD, path.c_str(), ckMD5 | ckSHA1 | ckCRC32, expected);
      EXPECT_EQ(run.Files.GetCell(3, r), expected.CRC32) << path;
      EXPECT_EQ(run.Files.GetCell(4, r), expected.MD5) << path;
      sha1s.push_back(expected.SHA1);
      if (sort != fstChecksumSHA1) {
        EXPECT_EQ(run.Files.GetCell(5, r), expected.SHA1) << path;
      }
    }
    if (sort == fstChecksumSHA1) {
      // The pipe has no digest: empty values sort first.
      EXPECT_EQ(sha1s.front(), "");
      EXPECT_TRUE(std::is_sorted(sha1s.begin(), sha1s.end(), [](const std::string& a, const std::string& b) {
        return NaturalCompare(a, b) < 0;
      }));
    }
  }
}

TEST_F(SearchRunTest, TheWalkOnTwoThreadsFillsTheTableOfTheWalkOnOne) {
  // More files than the read-ahead hands over at once, checksums digested aside, nested chosen
  // folders whose second listing is skipped after it was read ahead.
  for (int i = 0; i < 600; ++i) dir.WriteFile("C/many/f" + std::to_string(i) + ".bin", std::string(i * 7 % 5000, 'y'));
  AddFolder("A", -1);
  AddFolder("A/B", -1);
  AddFolder("C", 1);
  run.Settings.GroupHeader = true;
  run.Settings.Columns = {fstFileNameExtReal, fstFileSizeBytes, fstChecksumCRC32, fstChecksumMD5, fstCounter};
  for (const TFileSelType sort : {fstNone, fstFileSizeBytes}) {
    run.Settings.SortField = sort;
    run.Settings.SortDirectionAsc = sort == fstNone;
    std::vector<std::string> tables[2];
    for (unsigned threads : {1u, 2u}) {
      run.Settings.WalkThreads = threads;
      ASSERT_TRUE(run.StartSearchPre());
      tables[threads - 1] = Rows(6);
    }
    EXPECT_EQ(tables[0], tables[1]) << "sort " << sort;
    ASSERT_EQ(tables[1].size(), 610u);  // 606 files; A, A/B (once), C, C/many
    // Every file row got its digests (an empty cell would leave two blanks in a row).
    for (const std::string& row : tables[1]) {
      if (row.starts_with("F ")) {
        EXPECT_EQ(row.find("  "), std::string::npos) << row;
      }
    }
  }
}

TEST_F(SearchRunTest, CountersFollowTheSortedFileRows) {
  for (int i = 0; i < 12; ++i) dir.WriteFile("C/n" + std::to_string(i) + ".dat");
  AddFolder("C", 0);
  run.Settings.Columns = {fstCounterZeros, fstFileNameExtReal, fstCounter};
  run.Settings.SortField = fstFileNameExtReal;
  run.Settings.GroupHeader = true;
  run.Settings.Filters.FileMask = "*.dat";
  ASSERT_TRUE(run.StartSearchPre());
  const auto rows = Rows(4);
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0], "D C");  // folder rows get no counter
  EXPECT_EQ(rows[1], "F C 01 n0.dat 1");
  EXPECT_EQ(rows[3], "F C 03 n2.dat 3");
  EXPECT_EQ(rows[12], "F C 12 n11.dat 12");
  EXPECT_EQ(run.DefaultFillWidthCol, 3);
}

TEST_F(SearchRunTest, ChecksBeforeTheRun) {
  std::vector<TSearchPage> pages;
  run.OnShowPage = [&](TSearchPage p) { pages.push_back(p); };
  // Nothing chosen, or everything excluded.
  AddFolder("A", -1, true);
  EXPECT_FALSE(run.StartSearchPre());
  EXPECT_EQ(msgs.Texts().back(),
            "In der Liste \"Ausgewählte Ordner\" befinden sich keine Ordner. Um Ordner in diese Liste "
            "einzufügen, wählen Sie zunächst unter \"Verfügbare Ordner\" einen Ordner aus und klicken "
            "dann den Schalter \"Ordner hinzufügen\" an.");
  AddFolder("gone", -1);
  EXPECT_FALSE(run.StartSearchPre());
  EXPECT_EQ(msgs.Texts().back(),
            "Alle in der der Liste \"Ausgewählte Ordner\" angegebenen Ordner existieren nicht. Fügen "
            "Sie existierende Ordner dieser Liste hinzu.");
  EXPECT_EQ(pages, (std::vector<TSearchPage>{TSearchPage::Folders, TSearchPage::Folders}));

  // Some missing: the question decides.
  AddFolder("C", 0);
  msgs.Answers = {mbNo};
  EXPECT_FALSE(run.StartSearchPre());
  EXPECT_EQ(msgs.Texts().back(), "Die folgenden Ordner existieren nicht. Vorgang ohne diese Ordner fortsetzen?\n\n" +
                                     (dir / "gone"));
  msgs.Answers = {mbYes};
  EXPECT_TRUE(run.StartSearchPre());
  EXPECT_EQ(run.FoldersToIgnore, std::vector<std::string>{dir / "A"});

  // Filter and column checks.
  msgs.Answers = {mbYes};
  run.Settings.Filters.FileSizeMin = run.Settings.Filters.FileSizeMax = true;
  run.Settings.Filters.FileSizeMinValue = "5";
  EXPECT_FALSE(run.StartSearchPre());
  EXPECT_EQ(pages.back(), TSearchPage::Files);
  run.Settings.Filters.FileSizeMin = false;
  run.Settings.Columns.clear();
  msgs.Answers = {mbYes};
  EXPECT_FALSE(run.StartSearchPre());
  EXPECT_EQ(msgs.Texts().back(), "In der Liste \"Spalten zum Auflisten\" muss mindestens ein Eintrag vorhanden sein.");
  EXPECT_EQ(pages.back(), TSearchPage::Columns);
}

TEST_F(SearchRunTest, ExcludedFolderAndItsSubtreeAreSkipped) {
  AddFolder("A", -1);
  AddFolder("A/B", -1, true);
  ASSERT_TRUE(run.StartSearchPre());
  EXPECT_EQ(run.Files.RowCount(), 2);
  EXPECT_EQ(run.Root()->FFilesWithSubDirs, 2);
}

TEST_F(SearchRunTest, NothingFoundAndTheTreeLayout) {
  AddFolder("A", -1);
  run.Settings.Filters.FileMask = "*.none";
  EXPECT_FALSE(run.StartSearchPre());
  EXPECT_EQ(msgs.Texts().back(), "Es wurden keine Dateien und Ordner gefunden, die Ihren Suchkriteren entsprechen.");

  // The tree passes with folder rows alone; the folders get their display names.
  msgs.Records.clear();
  run.Settings.Layout = TListLayout::Tree;
  run.Settings.TreeLevelSymbol = "│  ";
  ASSERT_TRUE(run.StartSearchPre());
  EXPECT_TRUE(msgs.Records.empty());
  EXPECT_EQ(run.TreeEmptySymbol, "   ");
  ASSERT_NE(run.ActFolder, nullptr);
  EXPECT_EQ(run.ActFolder->FDir, dir / "A");
  ASSERT_EQ(run.ActFolder->FChilds.Count(), 1u);
  EXPECT_EQ(run.ActFolder->FChilds[0]->FDir, "B");

  // Folders only: empty folders are left out unless asked for.
  run.Settings.Layout = TListLayout::FoldersOnly;
  EXPECT_FALSE(run.StartSearchPre());
  run.Settings.Filters.FileMask = "*.*";
  ASSERT_TRUE(run.StartSearchPre());
  ASSERT_EQ(run.FolderInfosDirList.size(), 2u);
  EXPECT_EQ(run.FolderInfosDirList[0]->FDir, dir / "A");
  EXPECT_EQ(run.FolderInfosDirList[1]->FDirFull, dir / "A/B");
}

TEST_F(SearchRunTest, CancelLeavesNoMessageAndNoTable) {
  for (int i = 0; i < 2000; ++i) dir.WriteFile("C/many/f" + std::to_string(i));
  CancellingProgress cancelling;
  TSearchRun r(folders, msgs, cancelling);
  r.Settings.Columns = {fstFileNameExtReal};
  AddFolder("C", -1);
  EXPECT_FALSE(r.StartSearchPre());
  EXPECT_TRUE(r.AbortScan);
  EXPECT_TRUE(msgs.Records.empty());
  EXPECT_EQ(r.Files.RowCount(), 0);
  EXPECT_EQ(r.SearchThread(), nullptr);
}

}  // namespace
}  // namespace lw
