/*
 * Tests the folder walk of TFindFile, and the worker thread that runs it, against small folder
 * trees built in a temporary test folder. Each test sets options on a TFindFile, adds one or more
 * locations with a depth, attaches handlers and calls Execute. It then checks what the handlers
 * saw and the TFolderInfo tree that Root() holds afterwards. Recorder turns the absolute folder
 * paths passed to the handlers into paths relative to the test folder, so the expected sets can be
 * written as short names. The walk is synchronous: every handler has run before Execute returns.
 */
#include "scan/FindFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "scan/SearchThread.h"
#include "support/TestDir.h"
#include "support/Tools.h"

namespace lw {
namespace {

// Collects what a walk reports, as paths relative to the test folder.
struct Recorder {
  // Absolute path of the test folder; Rel strips it, plus one separator, from reported folders.
  std::string base;
  std::vector<std::string> found;  // folder-relative path of every OnFound
  // Folder events in the order they fired, each tagged new, listed, up or up-ignored followed by
  // the relative folder.
  std::vector<std::string> events;

  // The base itself maps to "."; paths outside the base come back unchanged. For example base "/t"
  // maps "/t/sub/deep" to "sub/deep", while "/tx" stays "/tx" because the prefix test includes the
  // slash.
  std::string Rel(const std::string& p) const {
    if (p == base) return ".";
    return p.starts_with(base + "/") ? p.substr(base.size() + 1) : p;
  }
  // Replaces the four handlers on ff, so a test that wants its own handler must assign it after
  // Attach.
  void Attach(TFindFile& ff) {
    ff.OnFound = [this](TFindFile&, const std::string& folder, FileEntry& e, std::int64_t) {
      const std::string f = Rel(folder);
      // Top-level files are recorded by bare name and deeper ones as "sub/c.txt", matching the
      // fixture's expected sets.
      found.push_back(f == "." ? e.Name : f + "/" + e.Name);
    };
    ff.OnNewFolder = [this](TFindFile&, const std::string& folder, bool&) {
      events.push_back("new " + Rel(folder));
    };
    ff.OnFilesListed = [this](TFindFile&, const std::string& folder) {
      events.push_back("listed " + Rel(folder));
    };
    ff.OnNewFolderUp = [this](TFindFile&, const std::string& folder, bool ignored) {
      events.push_back(std::string(ignored ? "up-ignored " : "up ") + Rel(folder));
    };
  }
  // A set, so tests that ignore order or duplicates can compare against a literal.
  std::set<std::string> Found() const { return {found.begin(), found.end()}; }
};

// a.txt(1) b.log(10) README(100) / sub/c.txt(1000) / sub/deep/d.txt(10000) / other/e.tmp(5)
class WalkTest : public ::testing::Test {
 protected:
  // File sizes are distinct powers of ten, plus 5, so any total identifies exactly which files
  // were counted.
  void SetUp() override {
    dir.WriteFile("a.txt", std::string(1, 'x'));
    dir.WriteFile("b.log", std::string(10, 'x'));
    dir.WriteFile("README", std::string(100, 'x'));
    dir.WriteFile("sub/c.txt", std::string(1000, 'x'));
    dir.WriteFile("sub/deep/d.txt", std::string(10000, 'x'));
    dir.WriteFile("other/e.tmp", std::string(5, 'x'));
    rec.base = dir.Path();
  }
  // Fixture helper for tests that need a single location at the test folder.
  void Run(std::int32_t depth) {
    ff.Locations.Add(dir.Path(), depth);
    rec.Attach(ff);
    ff.Execute();
  }
  // Finds the child node of n for folder rel. The walk stores folder nodes with a trailing slash
  // in FDirFull, so the slash is appended here.
  TFolderInfo* Child(TFolderInfo* n, const std::string& rel) {
    const std::string full = dir.Path() + "/" + rel + "/";
    for (std::size_t i = 0; i < n->FChilds.Count(); ++i)
      if (n->FChilds[i]->FDirFull == full) return n->FChilds[i];
    return nullptr;
  }
  test::TestDir dir;
  TFindFile ff;
  Recorder rec;
};

// Depth 0 reports only the three top files and builds no child nodes. Depth 1 adds sub and other
// but not sub/deep. Depth -1 has no limit.
TEST_F(WalkTest, DepthLimitsWhatIsReportedAndBuilt) {
  struct Case {
    std::int32_t depth;
    std::set<std::string> found;
    std::size_t locationChildren;
  } cases[] = {
      {0, {"a.txt", "b.log", "README"}, 0},
      {1, {"a.txt", "b.log", "README", "sub/c.txt", "other/e.tmp"}, 2},
      {-1, {"a.txt", "b.log", "README", "sub/c.txt", "sub/deep/d.txt", "other/e.tmp"}, 2},
  };
  // Each case uses a fresh TFindFile and Recorder, so nothing carries over from the previous
  // depth.
  for (const auto& c : cases) {
    TFindFile f;
    Recorder r;
    r.base = dir.Path();
    r.Attach(f);
    f.Locations.Add(dir.Path(), c.depth);
    f.Execute();
    EXPECT_EQ(r.Found(), c.found) << "depth " << c.depth;
    // The root holds one node per location, and the location node is depth 0 even though it sits
    // below the root.
    ASSERT_EQ(f.Root()->FChilds.Count(), 1u);
    TFolderInfo* loc = f.Root()->FChilds[0];
    EXPECT_EQ(loc->FDirFull, dir.Path() + "/");
    EXPECT_EQ(loc->FDepth, 0);
    EXPECT_EQ(loc->FChilds.Count(), c.locationChildren) << "depth " << c.depth;
  }
}

TEST_F(WalkTest, CountingInAllSubfoldersCompletesTheStatisticsAndPrunes) {
  // With this option, subfolders below the depth limit are still walked, for the totals only.
  ff.CountSizeFilesInAllSubdirs = true;
  Run(1);
  // Files two levels down are counted but not reported.
  EXPECT_EQ(rec.Found(), (std::set<std::string>{"a.txt", "b.log", "README", "sub/c.txt", "other/e.tmp"}));
  TFolderInfo* loc = ff.Root()->FChilds[0];
  // Own files of the location: a.txt, b.log and README give 3 files and 1+10+100 = 111 bytes.
  EXPECT_EQ(loc->FFiles, 3);
  EXPECT_EQ(loc->FSize, 111);
  // All six files: 111 + 1000 + 10000 + 5 = 11116 bytes. sub alone counts c.txt and deep/d.txt,
  // which is 1000 + 10000 = 11000.
  EXPECT_EQ(loc->FFilesWithSubDirs, 6);
  EXPECT_EQ(loc->FSizeWithSubDirs, 11116);
  TFolderInfo* sub = Child(loc, "sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->FFilesWithSubDirs, 2);
  EXPECT_EQ(sub->FSizeWithSubDirs, 11000);
  EXPECT_EQ(sub->FDepth, 1);
  // The level-2 folder was walked for the totals, then removed from the tree.
  EXPECT_EQ(sub->FChilds.Count(), 0u);
  // The root's totals equal the single location's totals.
  EXPECT_EQ(ff.Root()->FFilesWithSubDirs, 6);

  // Depth 0 with counting: subfolders walked and counted, none left in the tree.
  TFindFile f0;
  f0.CountSizeFilesInAllSubdirs = true;
  f0.Locations.Add(dir.Path(), 0);
  f0.Execute();
  EXPECT_EQ(f0.Root()->FChilds[0]->FFilesWithSubDirs, 6);
  EXPECT_EQ(f0.Root()->FChilds[0]->FChilds.Count(), 0u);
}

TEST_F(WalkTest, EventsComeInWalkingOrder) {
  dir.WriteFile("sub/x.txt");
  // With a mask that matches nothing, only folder events are recorded.
  ff.NewFolderAtLocation = true;
  ff.FileMask = "nothing";
  ff.Locations.Add(dir.Path() + "/sub", 0);
  rec.Attach(ff);
  ff.Execute();
  // The location gets the same new, listed, up sequence as any subfolder because
  // NewFolderAtLocation is set.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"new sub", "listed sub", "up sub"}));

  // Without NewFolderAtLocation the location itself fires no folder events.
  TFindFile f;
  Recorder r;
  r.base = dir.Path();
  r.Attach(f);
  f.FileMask = "nothing";
  f.Locations.Add(dir.Path() + "/sub", -1);
  f.Execute();
  // Subfolders fire new before their listing and up after it; here sub/deep is the only one.
  EXPECT_EQ(r.events, (std::vector<std::string>{"listed sub", "new sub/deep", "listed sub/deep", "up sub/deep"}));
}

// Covers four ways a folder or file is skipped: by full path, by recycle-bin or trash name, by
// folder name and by file name.
TEST_F(WalkTest, SkippedFolders) {
  dir.WriteFile("Temp/t.txt");
  dir.WriteFile("Temp/x/t2.txt");
  dir.WriteFile("Temporary/keep.txt");
  dir.WriteFile("RECYCLER/r.txt");
  dir.WriteFile("deep/recycled/r.txt");
  dir.WriteFile(".Trash-1000/t.txt");
  dir.WriteFile(".Trash-abc/keep.txt");
  dir.WriteFile("node_modules/n.txt");
  dir.WriteFile("a/Node_Modules/n.txt");
  // Path match is exact, so Temporary is kept; folder and file names are given in upper case and
  // still match node_modules, Node_Modules and b.log.
  ff.IgnoreFolderPath = {dir / "Temp"};
  ff.IgnoreFolder = {"NODE_MODULES"};
  ff.IgnoreFile = {"B.LOG"};
  ff.NewFolderAtIgnore = true;
  Run(-1);
  const auto found = rec.Found();
  for (const char* gone : {"Temp/t.txt", "Temp/x/t2.txt", "RECYCLER/r.txt", "deep/recycled/r.txt",
                           ".Trash-1000/t.txt", "node_modules/n.txt", "a/Node_Modules/n.txt", "b.log"})
    EXPECT_EQ(found.count(gone), 0u) << gone;
  // .Trash- followed by a number is treated as trash, while .Trash-abc is walked.
  for (const char* kept : {"Temporary/keep.txt", ".Trash-abc/keep.txt", "a.txt"})
    EXPECT_EQ(found.count(kept), 1u) << kept;
  // Skipped folders announce themselves when asked to, and are left at once.
  EXPECT_NE(std::find(rec.events.begin(), rec.events.end(), "up-ignored Temp"), rec.events.end());
  // Temp/x is never announced because Temp was left without descending into it.
  EXPECT_EQ(std::find(rec.events.begin(), rec.events.end(), "new Temp/x"), rec.events.end());

  // Off: recycle-bin folders are walked like others; path compare keeps letter case.
  TFindFile f;
  Recorder r;
  r.base = dir.Path();
  r.Attach(f);
  f.IgnoreRecycler = false;
  // The path differs from Temp only in letter case, so Temp is walked here.
  f.IgnoreFolderPath = {dir / "TEMP"};
  f.Locations.Add(dir.Path(), -1);
  f.Execute();
  EXPECT_EQ(r.Found().count("RECYCLER/r.txt"), 1u);
  EXPECT_EQ(r.Found().count("Temp/t.txt"), 1u);
}

TEST_F(WalkTest, NewFolderHandlerCanSkip) {
  // OnNewFolder is assigned again after Attach, so this test records found files but no new-folder
  // events.
  ff.OnNewFolder = nullptr;
  rec.Attach(ff);
  ff.OnNewFolder = [](TFindFile&, const std::string& folder, bool& skip) {
    // Setting skip stops the walk from entering sub, so neither sub/c.txt nor sub/deep/d.txt is
    // reported.
    if (folder.ends_with("/sub")) skip = true;
  };
  ff.Locations.Add(dir.Path(), -1);
  ff.Execute();
  EXPECT_EQ(rec.Found(), (std::set<std::string>{"a.txt", "b.log", "README", "other/e.tmp"}));
}

TEST_F(WalkTest, FiltersAndStatistics) {
  // a.txt is dropped by the size limit and d.txt by "d*". README and sub/c.txt remain, so the
  // totals are 2 files and 100 + 1000 = 1100 bytes.
  ff.FileMask = "*.txt;*.";
  ff.FileMaskExclude = "*.*;d*";
  ff.FileSizeMinUse = true;
  ff.FileSizeMin = 1;  // strictly greater: a.txt (1 byte) is out
  Run(-1);
  EXPECT_EQ(rec.Found(), (std::set<std::string>{"README", "sub/c.txt"}));
  EXPECT_EQ(ff.Root()->FFilesWithSubDirs, 2);
  EXPECT_EQ(ff.Root()->FSizeWithSubDirs, 1100);
}

TEST_F(WalkTest, DateWindowOnModificationTime) {
  // Berlin: 2024-01-10 00:00 local = 2024-01-09 23:00 UTC.
  const std::int64_t midnight = 1704841200;
  // One second before the minimum day, on it, and exactly one day later, at the start of the
  // maximum day.
  dir.SetMTime("a.txt", midnight - 1);
  dir.SetMTime("b.log", midnight);
  dir.SetMTime("README", midnight + 86400);
  ff.FileDateType = ftModified;
  ff.FileDateMinUse = true;
  ff.FileDateMin = *TryEncodeDate(2024, 1, 10);
  ff.FileDateMaxUse = true;
  ff.FileDateMax = *TryEncodeDate(2024, 1, 11);
  Run(0);
  // The window takes whole days, so the file stamped at the start of the maximum day is still
  // inside it.
  EXPECT_EQ(rec.Found(), (std::set<std::string>{"b.log", "README"}));
}

TEST_F(WalkTest, AttributeTests) {
  dir.WriteFile(".hidden");
  chmod((dir / "b.log").c_str(), 0444);
  // Value 2 for an attribute leaves out files that have it: .hidden, with its leading dot, and
  // b.log, made read-only with mode 0444.
  ff.AttrHidden = 2;
  ff.AttrReadOnly = 2;
  Run(0);
  EXPECT_EQ(rec.Found(), (std::set<std::string>{"a.txt", "README"}));

  TFindFile f;
  Recorder r;
  r.base = dir.Path();
  r.Attach(f);
  // Value 1 requires the attribute, and with no file carrying it the result is empty.
  f.AttrArchive = 1;  // no file here keeps DOS attributes
  f.Locations.Add(dir.Path(), 0);
  f.Execute();
  EXPECT_TRUE(r.found.empty());
}

TEST_F(WalkTest, FolderListingModes) {
  // lfAll reports folders as entries, and FillFiles gathers every reported entry's full path into
  // Files: 3 files plus 2 folders gives 5.
  ff.ListFolders = lfAll;
  ff.FillFiles = true;
  Run(0);
  // Folders reported even beyond the depth, without being walked.
  EXPECT_EQ(rec.Found(), (std::set<std::string>{"a.txt", "b.log", "README", "sub", "other"}));
  EXPECT_EQ(ff.Files.size(), 5u);
  EXPECT_NE(std::find(ff.Files.begin(), ff.Files.end(), dir / "sub"), ff.Files.end());

  TFindFile f;
  Recorder r;
  r.base = dir.Path();
  r.Attach(f);
  // lfSearched reports a folder only when its name matches the mask; s* matches sub and no file.
  f.ListFolders = lfSearched;
  f.FileMask = "s*";
  f.Locations.Add(dir.Path(), 0);
  f.Execute();
  EXPECT_EQ(r.Found(), (std::set<std::string>{"sub"}));
}

TEST_F(WalkTest, ListFolderFirstWalksSubfoldersBeforeFiles) {
  ff.ListFolderFirst = true;
  ff.FileMask = "*.txt";
  ff.Locations.Add(dir.Path() + "/sub", -1);
  rec.Attach(ff);
  ff.Execute();
  // With ListFolderFirst, the deeper d.txt is reported before the folder's own c.txt, so order
  // matters and the vector is compared, not the set.
  EXPECT_EQ(rec.found, (std::vector<std::string>{"sub/deep/d.txt", "sub/c.txt"}));
}

TEST_F(WalkTest, OverlappingLocationsAreBothWalked) {
  ff.FileMask = "*.txt";
  ff.Locations.Add(dir.Path(), -1);
  // This second location lies inside the first, and the walk does not merge them.
  ff.Locations.Add(dir.Path() + "/sub/", 0);
  rec.Attach(ff);
  ff.Execute();
  // c.txt is reported once by each location, so the root counts 3 + 1 = 4 .txt files.
  EXPECT_EQ(std::count(rec.found.begin(), rec.found.end(), "sub/c.txt"), 2);
  ASSERT_EQ(ff.Root()->FChilds.Count(), 2u);
  // The trailing slash given to Add is not doubled in FDirFull.
  EXPECT_EQ(ff.Root()->FChilds[1]->FDirFull, dir.Path() + "/sub/");
  EXPECT_EQ(ff.Root()->FFilesWithSubDirs, 4);
}

TEST_F(WalkTest, OddEntriesNeitherHangNorStopTheWalk) {
  // A fifo would block a plain open for reading, and the loop and abs symlinks point back up the
  // tree, so the walk runs on another thread with a time limit.
  ASSERT_EQ(mkfifo((dir / "sub/fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("..", (dir / "sub/loop").c_str()), 0);
  ASSERT_EQ(symlink(dir.Path().c_str(), (dir / "sub/deep/abs").c_str()), 0);
  ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
  // A file name with a non-UTF-8 byte, a newline and a quote must still be reported.
  const std::string name = std::string("bad\xff\nname\".txt");
  dir.WriteFile(name);
  std::map<std::string, std::uint32_t> attrs;
  rec.Attach(ff);
  ff.OnFound = [&](TFindFile&, const std::string& folder, FileEntry& e, std::int64_t) {
    // Keyed by relative folder and name, so top-level entries appear as "./name".
    attrs[rec.Rel(folder) + "/" + e.Name] = e.Attr;
  };
  ff.Locations.Add(dir.Path(), -1);
  auto done = std::async(std::launch::async, [&] { ff.Execute(); });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "walk hangs";
  EXPECT_EQ(attrs.count("sub/fifo"), 1u);
  ASSERT_EQ(attrs.count("sub/loop"), 1u);
  EXPECT_TRUE(attrs["sub/loop"] & faReparsePoint);  // listed, never descended into
  EXPECT_EQ(attrs.count("./dangling"), 1u);
  EXPECT_EQ(attrs.count("./" + name), 1u);
  EXPECT_EQ(attrs.count("sub/deep/d.txt"), 1u);
  // Six fixture files plus fifo, loop, abs, dangling and the odd name make 11; no entry is
  // reported twice through the links.
  EXPECT_EQ(attrs.size(), 11u);
}

TEST_F(WalkTest, VanishingAndMissingFolders) {
  std::vector<std::string> errors;
  rec.Attach(ff);
  // Deletes sub after it has been announced but before it is read, so reading it fails.
  ff.OnNewFolder = [&](TFindFile&, const std::string& folder, bool&) {
    if (folder.ends_with("/sub")) {  // gone between the parent's read and its own
      std::filesystem::remove_all(folder);
    }
  };
  ff.OnFolderError = [&](TFindFile&, const std::string& folder, int) { errors.push_back(rec.Rel(folder)); };
  ff.Locations.Add(dir.Path() + "/missing", -1);
  ff.Locations.Add(dir.Path(), -1);
  ff.WalkThreads = 1;  // read ahead, the folder may have been read before its event
  ff.Execute();
  EXPECT_EQ(rec.Found(), (std::set<std::string>{"a.txt", "b.log", "README", "other/e.tmp"}));
  // The missing location is reported first, in the order the locations were added, then sub.
  EXPECT_EQ(errors, (std::vector<std::string>{"missing", "sub"}));
  // The missing location still gets its node under the root.
  EXPECT_EQ(ff.Root()->FChilds.Count(), 2u);

  // Read ahead: whichever way the race with the reader goes, the walk ends and lists the rest.
  dir.WriteFile("sub/c.txt");
  dir.WriteFile("sub/deep/d.txt");
  TFindFile f;
  Recorder r;
  r.base = dir.Path();
  r.Attach(f);
  f.WalkThreads = 2;
  // Reuses the deleting handler on a recreated sub, now with two walk threads.
  f.OnNewFolder = ff.OnNewFolder;
  f.Locations.Add(dir.Path(), -1);
  auto done = std::async(std::launch::async, [&] { f.Execute(); });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "walk hangs";
  // Only files outside sub are checked, because whether sub's files are seen depends on timing.
  for (const char* kept : {"a.txt", "b.log", "README", "other/e.tmp"}) EXPECT_EQ(r.Found().count(kept), 1u) << kept;
}

TEST_F(WalkTest, UnreadableFolderIsPassedOver) {
  chmod(dir.Path().c_str(), 0755);  // the walk may run as "nobody"
  // sub becomes unreadable, so the walk gets an error there instead of entering it.
  chmod((dir / "sub").c_str(), 0);
  // Runs the walk without privileges, since a privileged process could still read sub, and returns
  // the result as text.
  const std::optional<std::string> seen = test::RunUnprivileged([&] {
    std::vector<std::string> errors;
    ff.OnFolderError = [&](TFindFile&, const std::string& folder, int) { errors.push_back(rec.Rel(folder)); };
    Run(-1);
    std::string out;
    for (const auto& f : rec.Found()) out += f + "\n";
    for (const auto& e : errors) out += "error: " + e + "\n";
    return out;
  });
  ASSERT_TRUE(seen.has_value());
  // std::set sorts by byte value, so README comes before a.txt; the one error line follows the
  // files.
  EXPECT_EQ(*seen, "README\na.txt\nb.log\nother/e.tmp\nerror: sub\n");
}

TEST_F(WalkTest, AbortStopsEveryRemainingLocation) {
  int seen = 0;
  ff.OnFound = [&](TFindFile& f, const std::string&, FileEntry&, std::int64_t) {
    // Aborting from inside the first OnFound stops the current walk and also keeps the second
    // location from being walked.
    if (++seen == 1) f.Abort();
  };
  ff.Locations.Add(dir.Path(), -1);
  ff.Locations.Add(dir.Path(), -1);
  ff.Execute();
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(ff.Aborted());

  // Through the query handler, as the search thread does it.
  TFindFile f;
  int polls = 0, found = 0;
  // Returns abort from the fourth poll on, so at most three files get through.
  f.OnQueryAbort = [&](TFindFile&, bool& abort) { abort = ++polls > 3; };
  f.OnFound = [&](TFindFile&, const std::string&, FileEntry&, std::int64_t) { ++found; };
  f.Locations.Add(dir.Path(), -1);
  f.Execute();
  EXPECT_LE(found, 3);
}

TEST_F(WalkTest, DeepPathsBeyondPathMax) {
  std::string rel = "sub";
  const std::string part(100, 'p');
  // Build with openat, as one path call could not reach the bottom.
  UniqueFd cur = OpenDirPath(dir / "sub");
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(mkdirat(cur.Get(), part.c_str(), 0755), 0);
    cur = OpenDirAt(cur.Get(), part.c_str());
    rel += "/" + part;
  }
  // Creates an empty bottom.txt in the deepest folder through its descriptor.
  ASSERT_EQ(close(openat(cur.Get(), "bottom.txt", O_CREAT | O_WRONLY, 0644)), 0);
  // Closes the deepest descriptor so the chain can be removed afterwards.
  cur.Reset();
  ff.FileMask = "bottom.txt";
  std::vector<std::string> folders;
  ff.OnFound = [&](TFindFile&, const std::string& folder, FileEntry& e, std::int64_t) {
    folders.push_back(folder);
    // Readers reach the file through the folder's descriptor.
    EXPECT_EQ(faccessat(e.DirFd, e.Name.c_str(), R_OK, 0), 0);
  };
  ff.Locations.Add(dir.Path(), -1);
  ff.Execute();
  ASSERT_EQ(folders.size(), 1u);
  // The folder string passed to OnFound is the full absolute path, even at this length.
  EXPECT_EQ(folders[0], dir.Path() + "/" + rel);
  EXPECT_EQ(ff.Root()->FFilesWithSubDirs, 1);
  // Remove the chain from the inside, the fixture's cleanup works with paths.
  for (int depth = 300; depth > 0; --depth) {
    UniqueFd fd = OpenDirPath(dir / "sub");
    for (int k = 1; k < depth; ++k) fd = OpenDirAt(fd.Get(), part.c_str());
    if (depth == 300) {
      UniqueFd last = OpenDirAt(fd.Get(), part.c_str());
      unlinkat(last.Get(), "bottom.txt", 0);
    }
    ASSERT_EQ(unlinkat(fd.Get(), part.c_str(), AT_REMOVEDIR), 0);
  }
}

// SetLocation checks that the folder exists and raises EFindFileError with the folder and a
// message separated by "\n\r".
TEST(FindFileLocation, MissingFolderRaises) {
  TFindFile ff;
  try {
    ff.SetLocation("/no/such/folder/");
    FAIL() << "no error";
  } catch (const EFindFileError& e) {
    EXPECT_EQ(std::string(e.what()), "/no/such/folder\n\rdirectory does not exists");
  }
  test::TestDir dir;
  dir.WriteFile("x.txt");
  ff.SetLocation(dir.Path() + "/");
  // The trailing slash is dropped from the stored location.
  EXPECT_EQ(ff.Location(), dir.Path());
  // With SetSubDirs(true), the location set through SetLocation is what Execute walks.
  ff.SetSubDirs(true);
  std::vector<std::string> names;
  ff.OnFound = [&](TFindFile&, const std::string&, FileEntry& e, std::int64_t) { names.push_back(e.Name); };
  ff.Execute();
  EXPECT_EQ(names, std::vector<std::string>{"x.txt"});
}

// Builds the tree by hand to test node order and navigation without walking any disk.
TEST(FolderInfoTree, NaturalSortAndPreOrderWalk) {
  TFolderInfo root;
  auto add = [](TFolderInfo* parent, const std::string& name) {
    auto n = std::make_unique<TFolderInfo>();
    n->FDir = name;
    n->FParent = parent;
    return parent->FChilds.Add(std::move(n));
  };
  TFolderInfo* b = add(&root, "b");
  add(b, "Datei10");
  add(b, "datei2");
  add(b, "Datei1");
  add(&root, "A");
  // Sorting ignores letter case and compares digit runs as numbers: Datei1, datei2, Datei10. Only
  // the root's children are sorted here, and b's children were already in that order.
  root.FChilds.Sort();
  std::vector<std::string> order;
  // GetNext walks in pre-order, visiting b's children right after b and before b's next sibling.
  for (TFolderInfo* n = root.GetNext(); n; n = n->GetNext()) order.push_back(n->FDir);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "b", "Datei1", "datei2", "Datei10"}));
  EXPECT_TRUE(root.FChilds[0]->IsFirstChild());
  EXPECT_FALSE(root.FChilds[1]->IsFirstChild());
  EXPECT_EQ(root.FChilds[0]->GetNextSibling(), root.FChilds[1]);
  EXPECT_EQ(root.FChilds[1]->GetNextSibling(), nullptr);
  // 9 is less than 10 as a number, even with the x differing in case; the umlaut letter sorts
  // before b.
  EXPECT_LT(CompareLogicalNames("x9", "X10"), 0);
  EXPECT_LT(CompareLogicalNames("Ärger", "b"), 0);
}

TEST(SearchThreadStart, WaitsForTheStartSignal) {
  test::TestDir dir;
  dir.WriteFile("x.txt");
  TSearchThread thread;
  std::atomic<int> found{0};
  std::promise<void> ended;
  thread.FindFile().Locations.Add(dir.Path(), 0);
  thread.FindFile().OnFound = [&](TFindFile&, const std::string&, FileEntry&, std::int64_t) { ++found; };
  // The thread waits on this latch before walking.
  thread.WaitForEvent = std::make_shared<StartLatch>();
  thread.OnTerminate = [&] { ended.set_value(); };
  thread.Start();
  // Gives the thread time to run ahead if it did not wait; found must still be 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(found.load(), 0);  // nothing before the signal
  thread.WaitForEvent->Signal();
  ASSERT_EQ(ended.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // OnTerminate runs before the thread is joined, so it is waited for first.
  thread.WaitFor();
  EXPECT_EQ(found.load(), 1);
  EXPECT_TRUE(thread.Terminated());
}

TEST(SearchThreadStart, TerminateReleasesAWaitingWorker) {
  TSearchThread thread;
  int found = 0;
  bool terminated = false;
  thread.FindFile().OnFound = [&](TFindFile&, const std::string&, FileEntry&, std::int64_t) { ++found; };
  thread.WaitForEvent = std::make_shared<StartLatch>();
  thread.OnTerminate = [&] { terminated = true; };
  thread.Start();
  // Terminate while the worker still waits on the unsignalled latch must wake it, and OnTerminate
  // must still run.
  auto done = std::async(std::launch::async, [&] {
    thread.Terminate();
    thread.WaitFor();
  });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "cancel hangs";
  EXPECT_TRUE(terminated);
  EXPECT_EQ(found, 0);
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

// The folders right below "/" that are mounts of another, real file system (not /proc and
// the like), with a name of something in them.
std::vector<std::string> OtherMountsBelowRoot() {
  // The device of "/" marks the root file system; folders with another st_dev are mount points.
  struct stat root {};
  ::stat("/", &root);
  std::vector<std::string> mounts;
  for (const auto& e : std::filesystem::directory_iterator("/")) {
    struct stat st {};
    // lstat keeps symlinks to folders from counting as mounts.
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev == root.st_dev)
      continue;
    const std::string name = e.path().filename().string();
    if (name == "proc" || name == "sys") continue;
    std::error_code ec;
    // Only mounts that can be listed and have at least one entry are kept; a failed listing
    // compares equal to the end iterator.
    if (std::filesystem::directory_iterator(e.path(), ec) != std::filesystem::directory_iterator())
      mounts.push_back(e.path().string());
  }
  return mounts;
}

TEST(WalkMounts, PseudoFileSystemsAreNeverEnteredAndOneFileSystemStaysOnTheLocations) {
  // Walks "/" at depth 1 and collects every folder that reported a file.
  const auto walk = [](bool oneFileSystem) {
    TFindFile ff;
    ff.Locations.Add("/", 1);
    ff.OneFileSystem = oneFileSystem;
    std::set<std::string> folders;
    ff.OnFound = [&](TFindFile&, const std::string& folder, FileEntry&, std::int64_t) {
      folders.insert(folder);
    };
    ff.Execute();
    return folders;
  };
  const std::set<std::string> all = walk(false);
  EXPECT_EQ(all.count("/proc"), 0u);
  EXPECT_EQ(all.count("/sys"), 0u);
  EXPECT_EQ(all.count("/"), 1u);
  const std::vector<std::string> mounts = OtherMountsBelowRoot();
  // The OneFileSystem check needs a mount below "/", so without one the test ends here.
  if (mounts.empty()) GTEST_SKIP() << "no other file system is mounted below / here; check skipped";
  const std::set<std::string> one = walk(true);
  for (const std::string& m : mounts) {
    EXPECT_EQ(one.count(m), 0u) << m;
    // Each such mount is walked normally but left out with OneFileSystem, where only the
    // location's own file system is walked.
    EXPECT_EQ(all.count(m), 1u) << m;
  }
}

}  // namespace
}  // namespace lw
