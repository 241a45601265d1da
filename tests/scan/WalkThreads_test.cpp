// The walk with its folders read ahead on a second thread must tell exactly what the walk on
// one thread tells: the same events in the same order with the same values, the same tree.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "scan/FindFile.h"
#include "support/TestDir.h"
#include "support/Tools.h"

namespace lw {
namespace {

// Everything a walk tells, one line per event, paths relative to the test folder.
class EventLog {
 public:
  // The base is the test folder; Rel cuts it off so logs from different runs can be compared.
  explicit EventLog(std::string base) : FBase(std::move(base)) {}

  // Installs one handler per walk event, each appending a single line. With skipSeen, a folder
  // reached a second time is skipped.
  void Attach(TFindFile& ff, bool skipSeen) {
    ff.OnFound = [this](TFindFile& f, const std::string& folder, FileEntry& e, std::int64_t size) {
      // The descriptor must be the entry's own folder: the entry is reached through it.
      struct stat st {};
      // The entry is looked up again through its own descriptor without following links, and its
      // inode is compared. If the descriptor belonged to another folder, the name would miss or
      // hit a different file, and the line gets " UNREACHABLE".
      const bool reachable = fstatat(e.DirFd, e.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                             st.st_ino == e.Inode;
      // Every field the walk fills goes into the line, so any value that differs between the two
      // walks shows up in the text comparison.
      Line() << "found " << Rel(folder) << " | " << e.Name << " size=" << size << " attr=" << e.Attr
             << " mode=" << e.Mode << " mtime=" << e.Modified.Seconds << "." << e.Modified.Nanoseconds
             << " links=" << e.Links << " at=" << Rel(f.ActFolder()->FDirFull) << (reachable ? "" : " UNREACHABLE");
    };
    ff.OnNewFolder = [this, skipSeen](TFindFile& f, const std::string& folder, bool& skip) {
      const TFolderInfo* n = f.ActFolder();
      Line() << "new " << Rel(folder) << " skip=" << skip << " visible=" << n->FVisible << " depth=" << n->FDepth
             << " location=" << f.LocationIndex();
      // The skip flag is set only after the line is written, so the log keeps the value the walk
      // passed in. insert returns false for a folder that is already in FSeen.
      if (skipSeen && !FSeen.insert(folder).second) skip = true;  // as the search run does
    };
    ff.OnFilesListed = [this](TFindFile& f, const std::string& folder) {
      const TFolderInfo* n = f.ActFolder();
      Line() << "listed " << Rel(folder) << " files=" << n->FFiles << " bytes=" << n->FSize;
    };
    ff.OnNewFolderUp = [this](TFindFile& f, const std::string& folder, bool ignored) {
      Line() << "up " << Rel(folder) << " ignored=" << ignored << " total=" << f.ActFolder()->FFilesWithSubDirs;
    };
    ff.OnFolderError = [this](TFindFile&, const std::string& folder, int error) {
      Line() << "error " << Rel(folder) << " " << error;
    };
  }

  // The tree and the collected paths after the walk.
  void Finish(TFindFile& ff) {
    // The root node itself is not listed here; its totals get their own line below.
    for (const TFolderInfo* n = ff.Root()->GetNext(); n; n = n->GetNext())
      Line() << "node " << Rel(n->FDirFull) << " " << n->FFiles << "/" << n->FSize << " "
             << n->FFilesWithSubDirs << "/" << n->FSizeWithSubDirs << " depth=" << n->FDepth
             << " visible=" << n->FVisible << " children=" << n->FChilds.Count();
    Line() << "root " << ff.Root()->FFilesWithSubDirs << "/" << ff.Root()->FSizeWithSubDirs;
    for (const auto& f : ff.Files) Line() << "file " << Rel(f);
  }

  std::string Text() const { return FOut.str(); }
  std::size_t Lines() const { return FLines; }

 private:
  // A line break goes only before the second and later lines, so the text has no trailing newline.
  std::ostringstream& Line() {
    if (FLines++) FOut << "\n";
    return FOut;
  }
  // For example, with base "/t", "/t/big" becomes "./big", and paths outside the base are kept as
  // they are.
  std::string Rel(const std::string& p) const {
    return p.starts_with(FBase) ? "." + p.substr(FBase.size()) : p;
  }

  std::string FBase;
  std::ostringstream FOut;
  std::size_t FLines = 0;
  std::set<std::string> FSeen;
};

// A tree with what the walk meets in life: a folder larger than a read-ahead step, more
// folders than the read-ahead keeps open, depth, skipped names, links, a FIFO, names that are
// not UTF-8, empty folders, and folders that cannot be read (without rights, or readable but
// not searchable).
void MakeTree(test::TestDir& dir) {
  // A fixed linear congruential sequence makes sizes and modification times the same on every run.
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  auto file = [&](const std::string& rel) {
    dir.WriteFile(rel, std::string(next() % 3000, 'x'));
    dir.SetMTime(rel, 1600000000 + static_cast<std::int64_t>(next() % 100000000));
  };
  // The names include a hidden file, valid UTF-8 and a byte that is not valid UTF-8.
  for (const char* name : {"a.txt", "b.log", "README", ".hidden", "\xc3\xbcml.TXT", "bad\xff.txt", "x.tmp"})
    file(name);
  // The link points back up the tree, so a walk that followed links would loop. The next line adds
  // a link to nothing.
  symlink("..", (dir / "up").c_str());
  symlink("missing", (dir / "dangling.txt").c_str());
  mkfifo((dir / "pipe").c_str(), 0644);
  for (int i = 0; i < 700; ++i) file("big/f" + std::to_string(i) + (i % 3 ? ".txt" : ".dat"));
  for (int i = 0; i < 70; ++i) {
    const std::string d = "wide/d" + std::to_string(i);
    for (int k = 0; k < 3; ++k) file(d + "/n" + std::to_string(k) + ".txt");
    if (i % 4 == 0) file(d + "/x/y/z.txt");
    if (i % 7 == 0) dir.MakeDir(d + "/empty");
  }
  std::string deep = "deep";
  for (int level = 0; level < 7; ++level) {
    file(deep + "/at" + std::to_string(level) + ".txt");
    deep += "/l" + std::to_string(level);
  }
  for (const char* rel : {"RECYCLER/r.txt", "node_modules/n.txt", "a/Node_Modules/m.txt", "skipme/s.txt",
                          "skipme/inner/t.txt", "Temp/x/t.txt", ".Trash-1000/t.txt"})
    file(rel);
  dir.MakeDir("empty");
  file("locked/secret.txt");
  file("locked/below/more.txt");
  // With mode 0 the folder can neither be listed nor entered, so the walk must report an error for
  // it.
  chmod((dir / "locked").c_str(), 0);
  file("noexec/seen.txt");
  file("noexec/sub/hidden.txt");
  // Mode 0444 lets the folder be listed but not searched, so its subfolder cannot be opened. The
  // first case expects an error for ./noexec/sub.
  chmod((dir / "noexec").c_str(), 0444);
  // Resets the test folder's own mode in case the chmod calls above changed it.
  chmod(dir.Path().c_str(), 0755);
}

struct WalkCase {
  const char* label;
  std::function<void(TFindFile&, const test::TestDir&)> setup;
  bool skipSeen = false;
};

// Each call builds a fresh walker, so nothing carries over between the one-thread and two-thread
// runs. The returned text holds the events followed by the final tree and file list.
std::string Walk(const WalkCase& c, const test::TestDir& dir, unsigned threads) {
  TFindFile ff;
  ff.WalkThreads = threads;
  EventLog log(dir.Path());
  log.Attach(ff, c.skipSeen);
  c.setup(ff, dir);
  ff.Execute();
  log.Finish(ff);
  return log.Text();
}

TEST(WalkThreads, ReadingAheadTellsWhatOneThreadTells) {
  const std::vector<WalkCase> cases = {
      {"everything", [](TFindFile& ff, const test::TestDir& d) { ff.Locations.Add(d.Path(), -1); }},
      {"depth 2, masks, sizes",
       [](TFindFile& ff, const test::TestDir& d) {
         ff.Locations.Add(d.Path(), 2);
         // Several masks are separated by semicolons.
         ff.FileMask = "*.txt;*.;f1*";
         ff.FileMaskExclude = "*.*;*5.txt";
         ff.FileSizeMinUse = true;
         ff.FileSizeMin = 100;
         ff.FileSizeMaxUse = true;
         ff.FileSizeMax = 2500;
         ff.IgnoreFile = {"A.TXT"};
       }},
      {"depth 1 counting below",
       [](TFindFile& ff, const test::TestDir& d) {
         ff.Locations.Add(d.Path(), 1);
         ff.CountSizeFilesInAllSubdirs = true;
         // Only one level is descended, while counts still include deeper files. Locations also
         // get their own folder event.
         ff.NewFolderAtLocation = true;
       }},
      {"subfolders first, folders listed",
       [](TFindFile& ff, const test::TestDir& d) {
         ff.Locations.Add(d.Path(), -1);
         ff.ListFolderFirst = true;
         ff.ListFolders = lfAll;
         ff.FillFiles = true;
         ff.FileMask = "*.txt";
       }},
      {"folders as entries",
       [](TFindFile& ff, const test::TestDir& d) {
         ff.Locations.Add(d.Path(), 3);
         ff.ListFolders = lfSearched;
         ff.FileMask = "d*;x*;*.dat";
       }},
      {"skipped folders announced",
       [](TFindFile& ff, const test::TestDir& d) {
         ff.Locations.Add(d.Path(), -1);
         ff.IgnoreFolder = {"NODE_MODULES", "y"};
         // Excluded paths are absolute, built from the test folder.
         ff.IgnoreFolderPath = {d / "skipme", d / "wide/d1"};
         ff.NewFolderAtIgnore = true;
         ff.NewFolderAtLocation = true;
       }},
      {"dates and attributes",
       [](TFindFile& ff, const test::TestDir& d) {
         ff.Locations.Add(d.Path(), -1);
         ff.FileDateType = ftModified;
         ff.FileDateMinUse = true;
         ff.FileDateMin = 44500;  // 2021-10-31
         ff.FileDateMaxUse = true;
         ff.FileDateMax = 45000;  // 2023-03-15
         ff.AttrHidden = 2;
         ff.AttrReparsePoint = 2;
       }},
      {"overlapping locations, seen folders skipped",
       [](TFindFile& ff, const test::TestDir& d) {
         ff.NewFolderAtLocation = true;
         ff.Locations.Add(d / "wide", 1);
         ff.Locations.Add(d.Path(), -1);
         ff.Locations.Add(d / "big", 0);
         ff.Locations.Add(d / "deep/l0", -1);
         // A location that does not exist should produce an error event in both walks.
         ff.Locations.Add(d / "missing", -1);
       },
       true},
      {"single location by path",
       [](TFindFile& ff, const test::TestDir& d) {
         ff.SetLocation(d / "deep");
         ff.SetSubDirs(true);
       }},
  };
  test::TestDir dir;
  MakeTree(dir);
  // Unreadable folders stay unreadable only to a user without every right.
  const std::optional<std::string> result = test::RunUnprivileged([&] {
    std::string report;
    for (const WalkCase& c : cases) {
      const std::string one = Walk(c, dir, 1);
      const std::string two = Walk(c, dir, 2);
      // These checks stop two identical but empty or broken logs from passing as "same".
      if (one.find("found") == std::string::npos) report += std::string(c.label) + ": nothing found\n";
      if (one.find("UNREACHABLE") != std::string::npos) report += std::string(c.label) + ": entry not reachable\n";
      // Both sides point into the same array, so comparing the pointers picks out the first case
      // only.
      if (c.label == cases[0].label &&
          (one.find("error ./locked ") == std::string::npos || one.find("error ./noexec/sub ") == std::string::npos))
        report += "the unreadable folders were read\n";
      if (one == two) continue;
      // The first line that differs, for the failure message.
      std::istringstream a(one), b(two);
      std::string la, lb;
      int line = 0;
      while (true) {
        const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        ++line;
        if (!ha && !hb) break;
        if (la != lb || ha != hb) {
          report += std::string(c.label) + ": line " + std::to_string(line) + "\n  one thread:  " + la +
                    "\n  read ahead:  " + lb + "\n";
          break;
        }
      }
    }
    return report.empty() ? std::string("same") : report;
  });
  // Rights are restored before any assertion, so a failed assertion cannot leave folders that the
  // test folder's cleanup cannot remove.
  chmod((dir / "locked").c_str(), 0755);
  chmod((dir / "noexec").c_str(), 0755);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "same");
}

TEST(WalkThreads, StoppingWhileTheReaderIsAheadEndsPromptly) {
  test::TestDir dir;
  for (int i = 0; i < 200; ++i) dir.WriteFile("f/d" + std::to_string(i % 40) + "/n" + std::to_string(i));
  // Stopped by the query handler, by Abort from a handler, and from another thread while the
  // handlers are slow: the walk ends at once, the reader with it.
  for (int how = 0; how < 3; ++how) {
    TFindFile ff;
    ff.WalkThreads = 2;
    ff.Locations.Add(dir.Path(), -1);
    // The same location is added twice, so the reader has more work queued ahead while the walk is
    // stopped.
    ff.Locations.Add(dir.Path(), -1);
    std::atomic<int> found{0};
    std::atomic<bool> stop{false};
    // Case 0 stops through the query handler once five entries were found. Case 2 stops through
    // the flag set by the main thread.
    ff.OnQueryAbort = [&](TFindFile&, bool& abort) { abort = how == 0 ? found >= 5 : stop.load(); };
    ff.OnFound = [&](TFindFile& f, const std::string&, FileEntry&, std::int64_t) {
      // Case 1 calls Abort from inside the handler on the fifth entry.
      if (++found == 5 && how == 1) f.Abort();
      // Slow handlers in case 2 give the reader thread time to get ahead before the stop flag is
      // set.
      if (how == 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    auto done = std::async(std::launch::async, [&] { ff.Execute(); });
    if (how == 2) {
      while (found < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      stop = true;
    }
    // A walk that does not end within twenty seconds is treated as hanging, so a reader left
    // blocked fails here instead of freezing the test.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "walk hangs, case " << how;
    // No case may report more than five entries, so each stop has to take effect at once.
    EXPECT_LE(found.load(), 5) << "case " << how;
    if (how == 1) {
      EXPECT_TRUE(ff.Aborted());
    }
  }
}

}  // namespace
}  // namespace lw
