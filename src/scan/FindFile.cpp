/*
 * Walks one or more folder trees and reports what passes the walk criteria through the TFindFile
 * handlers. Under FRoot it builds a TFolderInfo node for each entered folder, holding its own and
 * summed file counts and sizes. Execute either runs Walk, which reads each folder on the calling
 * thread and reads file statuses in batches through ParallelStat, or runs ExecuteAhead, where a
 * FolderReadAhead reads folders ahead and AheadWalk replays its steps in the same order with the
 * same events. Both keep a path with a trailing slash and a depth counter, and roll each folder's
 * totals into its parent when the folder ends.
 */
#include "scan/FindFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSystems.h"
#include "platform/ParallelStat.h"
#include "platform/PathStatus.h"
#include "platform/WorkerPool.h"
#include "scan/FileMask.h"
#include "scan/FolderReadAhead.h"
#include "scan/WalkRules.h"

namespace lw {

using walk::AbsoluteFolder;
using walk::kMaxOpenLevels;
using walk::LastComponent;
using walk::WithoutSlash;

// Returns the index of the appended location.
std::size_t TLocations::Add(const std::string& dir, std::int32_t depth) {
  FItems.emplace_back(dir, depth);
  return FItems.size() - 1;
}

TFindFile::TFindFile() { FRoot.FDirFull = "ROOT"; }

TFindFile::~TFindFile() { FRoot.FChilds.Clear(); }

// Trailing slashes are stripped but a lone "/" stays, so "/tmp//" becomes "/tmp". An empty path is
// stored without any check; a path that is not a folder throws and leaves FLocation unchanged.
void TFindFile::SetLocation(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (!p.empty()) {
    if (!IsFolder(p))
      throw EFindFileError(WithoutSlash(AbsoluteFolder(p)) + "\n\rdirectory does not exists");
  }
  FLocation = p;
}

// The state of one Execute.
struct TFindFile::Walk {
  // One frame per folder on the current path. fd is reset for levels deeper than kMaxOpenLevels
  // and for a folder found inside itself. name is the folder's last component, used to reopen it
  // from its parent. dev and ino stay 0 when fstat failed.
  struct Frame {
    UniqueFd fd;
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
  };
  struct SubFolder {
    std::string name;
  };

  TFindFile& ff;
  const walk::WalkCriteria& criteria;
  DirBuffer buffer;
  std::vector<Frame> frames;
  std::string path;  // current folder with trailing "/"
  // Levels below the location being walked; 0 at the location itself.
  std::int32_t depthCounter = 0;
  FileEntry entry;
  // Scratch buffer for folded names, reused by the criteria's name and skip tests.
  std::u32string folded;
  // Files of one folder whose statuses are read together; bounded so a folder of millions of
  // files needs no more memory than a small one.
  static constexpr std::size_t kBatchSize = 512;
  // Slots are reused from batch to batch, so their Name strings keep their capacity.
  std::vector<FileEntry> batch = std::vector<FileEntry>(kBatchSize);
  std::unique_ptr<ParallelStat> stat;

  Walk(TFindFile& owner, const walk::WalkCriteria& c) : ff(owner), criteria(c) {}

  // A handler's abort is stored in FAborted, so every later check sees it, including the one
  // between locations in Execute.
  bool QueryAbort() {
    if (ff.OnQueryAbort) {
      bool abort = false;
      ff.OnQueryAbort(ff, abort);
      if (abort) ff.FAborted.store(true, std::memory_order_relaxed);
      return abort || ff.Aborted();
    }
    return ff.Aborted();
  }

  // The location itself fires folder events only with NewFolderAtLocation.
  bool FolderEventsHere() const { return ff.NewFolderAtLocation || depthCounter > 0; }

  // A descriptor of the innermost open frame's folder: its own, or reopened into `temp`.
  int TopFd(UniqueFd& temp) {
    // Walks back to the nearest frame with an open descriptor, then reopens each later frame by
    // name. Example: A is open, B and C are closed; B is opened at A into temp, then C is opened
    // at B and replaces it, and C's descriptor is returned while temp holds it. The caller must
    // keep temp alive while using the result. Returns -1 when no frame is open or a reopen fails.
    if (frames.back().fd.Valid()) return frames.back().fd.Get();
    std::size_t j = frames.size() - 1;
    while (j > 0 && !frames[j].fd.Valid()) --j;
    if (!frames[j].fd.Valid()) return -1;
    int cur = frames[j].fd.Get();
    for (std::size_t k = j + 1; k < frames.size(); ++k) {
      UniqueFd next = OpenDirAt(cur, frames[k].name.c_str());
      temp = std::move(next);
      if (!temp.Valid()) return -1;
      cur = temp.Get();
    }
    return cur;
  }

  // Called before the new frame is pushed, so it compares only with the folders above. A matching
  // device and inode means the walk has come back into a folder it is already inside.
  bool IsAncestor(const struct stat& st) const {
    for (const Frame& f : frames)
      if (f.dev == st.st_dev && f.ino == st.st_ino) return true;
    return false;
  }

  // Tests a candidate whose status has been read.
  void TestStatus(FileEntry& e, TFolderInfo* node, std::int32_t depth, const std::string& folder) {
    // Files that fail the status tests are neither counted nor reported. Those that pass always
    // count in the node. With CountSizeFilesInAllSubdirs and depth 1, a file two levels down
    // (depthCounter 2) is counted but not reported. A file in "/" is joined without a double
    // slash.
    std::int64_t sz = 0;
    if (!criteria.PassesStatusTests(e, sz)) return;
    node->FSize += sz;
    node->FFiles += 1;
    if (ff.CountSizeFilesInAllSubdirs && depth >= 0 && depthCounter > depth) return;
    if (ff.OnFound) ff.OnFound(ff, folder, e, sz);
    if (ff.FillFiles) ff.Files.push_back(folder == "/" ? "/" + e.Name : folder + "/" + e.Name);
  }

  // Reads the folder's entries once: subfolder names are collected, and the files that pass
  // the name tests are gathered in batches whose statuses are read on two threads while they
  // are tested in directory order.
  void ReadEntries(int fd, TFolderInfo* node, std::int32_t depth, const std::string& folder,
                   bool testFiles, std::vector<SubFolder>* subdirs) {
    DirReader reader(fd, buffer);
    std::string_view name;
    DirEntryType type;
    bool more = true, stopped = false;
    while (more && !stopped) {
      std::size_t count = 0;
      while (count < kBatchSize && (more = reader.Next(name, type))) {
        if (type == DirEntryType::Unknown) {
          // An entry of unknown type gets its own status read to tell folders from files.
          entry.Name.assign(name);
          type = StatEntry(fd, entry) ? (entry.IsDirectory() ? DirEntryType::Directory : DirEntryType::Other)
                                      : DirEntryType::Other;
        }
        // Subfolders are collected before the name tests, so a folder whose name fails them is
        // still walked.
        if (subdirs && type == DirEntryType::Directory) subdirs->push_back({std::string(name)});
        if (testFiles && criteria.PassesNameTests(name, type, folded)) {
          FileEntry& e = batch[count++];
          e.Name.assign(name);
          e.DirFd = fd;
        } else if (QueryAbort()) {
          stopped = true;
          break;
        }
      }
      if (count == 0 || stopped) continue;
      // Begin starts the status reads of the queued entries, and Wait(i) blocks until entry i is
      // read, so results are tested in directory order. End runs even when an abort stopped the
      // batch early.
      stat->Begin(fd, batch.data(), count);
      for (std::size_t i = 0; i < count && !stopped; ++i) {
        stat->Wait(i);
        TestStatus(batch[i], node, depth, folder);
        stopped = QueryAbort();
      }
      stat->End();
    }
    // A read error is reported once, after the entries read before it were handled.
    if (reader.Error() != 0 && ff.OnFolderError) ff.OnFolderError(ff, folder, reader.Error());
  }

  // Mount boundaries: pseudo file systems are never entered, other file systems not with
  // OneFileSystem.
  bool MayEnter(const std::string& name) {
    // The folder is entered when neither option is set, when the parent's device is unknown, or
    // when no descriptor can be had for the parent.
    if (!ff.SkipPseudoFileSystems && !ff.OneFileSystem) return true;
    if (frames.empty() || frames.back().dev == 0) return true;
    UniqueFd temp;
    const int fd = TopFd(temp);
    if (fd < 0) return true;
    // only is the location's device with OneFileSystem, otherwise 0.
    const dev_t only = ff.OneFileSystem ? frames.front().dev : 0;
    if (!ff.SkipPseudoFileSystems) {
      struct stat st {};
      // Here only OneFileSystem is active. The status is read without following links or
      // triggering automounts, and the folder is entered when it lies on its parent's or the
      // location's device, or when that read fails.
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) return true;
      return st.st_dev == frames.back().dev || st.st_dev == only;
    }
    return MayEnterFolder(fd, name.c_str(), frames.back().dev, only);
  }

  void WalkSubfolders(std::vector<SubFolder>& subdirs, TFolderInfo* node, std::int32_t depth,
                      const std::string& folder, bool stepDown) {
    for (SubFolder& sub : subdirs) {
      if (QueryAbort()) break;
      // At the root, "$RECYCLE.BIN" is skipped in any letter case, both as a listed entry and as a
      // folder to enter.
      if (folder == "/" && SameTextIgnoringCase(sub.name, "$RECYCLE.BIN")) continue;
      // With lfAll each subfolder is reported with size 0 before any decision to enter it, even
      // when stepDown is false. If its status read fails, it is not reported.
      if (ff.ListFolders == lfAll) {
        UniqueFd temp;
        const int fd = TopFd(temp);
        entry.Name = sub.name;
        entry.DirFd = fd;
        if (fd >= 0 && StatEntry(fd, entry)) {
          if (ff.OnFound) ff.OnFound(ff, folder, entry, 0);
          if (ff.FillFiles) ff.Files.push_back(folder == "/" ? "/" + sub.name : folder + "/" + sub.name);
        }
      }
      if (!stepDown) continue;
      if (!MayEnter(sub.name)) continue;
      auto child = std::make_unique<TFolderInfo>();
      // Folders beyond the depth limit are walked only for counting and stay invisible, so Prune
      // removes them at the end.
      child->FVisible = depth < 0 || depthCounter < depth;
      ++depthCounter;
      child->FParent = node;
      const std::size_t oldLen = path.size();
      path += sub.name;
      path += '/';
      child->FDirFull = path;
      child->FDepth = depthCounter;
      TFolderInfo* c = node->FChilds.Add(std::move(child));
      std::string().swap(sub.name);  // the name lives on in the path now
      WalkFolder(c, depth);
      path.resize(oldLen);
      --depthCounter;
    }
  }

  // The handler sees a skipped folder only with NewFolderAtIgnore. It can add a skip but never
  // lift one set by the criteria.
  void WalkFolder(TFolderInfo* node, std::int32_t depth) {
    ff.FActFolder = node;
    const std::string folder = WithoutSlash(path);
    bool skip = criteria.IsSkipped(path, folder, folded);
    if (ff.OnNewFolder && FolderEventsHere() && (!skip || ff.NewFolderAtIgnore)) {
      bool handlerSkip = skip;
      ff.OnNewFolder(ff, folder, handlerSkip);
      skip = skip || handlerSkip;
    }
    if (skip) {
      if (ff.NewFolderAtIgnore && ff.OnNewFolderUp && FolderEventsHere())
        ff.OnNewFolderUp(ff, folder, true);
      return;
    }

    // Open the folder: the location by its path, every other one relative to its parent.
    Frame frame;
    // A parent without a reachable descriptor sets errno to EBADF, so the error report below has a
    // cause.
    if (frames.empty()) {
      frame.fd = OpenDirPath(path);
    } else {
      UniqueFd temp;
      const int parentFd = TopFd(temp);
      frame.name = std::string(LastComponent(folder));
      if (parentFd >= 0) frame.fd = OpenDirAt(parentFd, frame.name.c_str());
      else errno = EBADF;
    }
    if (!frame.fd.Valid()) {
      if (ff.OnFolderError) ff.OnFolderError(ff, folder, errno);
    } else {
      struct stat st;
      if (::fstat(frame.fd.Get(), &st) == 0) {
        if (IsAncestor(st)) {  // the same folder again below itself
          if (ff.OnFolderError) ff.OnFolderError(ff, folder, ELOOP);
          frame.fd.Reset();
        } else {
          frame.dev = st.st_dev;
          frame.ino = st.st_ino;
        }
      }
    }
    // The frame is pushed even without an open descriptor, so frames stays one per folder on path.
    // fd -1 then skips all reading, while the totals and the leave event still follow.
    const int fd = frame.fd.Get();
    frames.push_back(std::move(frame));

    // A negative depth means no limit. CountSizeFilesInAllSubdirs steps below the limit to fill
    // the totals.
    const bool stepDown = depth < 0 || depthCounter < depth || ff.CountSizeFilesInAllSubdirs;
    const bool wantSubdirs = ff.ListFolders == lfAll || stepDown;
    std::vector<SubFolder> subdirs;
    // Folders first reads the folder twice: once for subfolders, which are walked at once, then
    // again for files. The second pass rewinds the same descriptor, or gets one back through TopFd
    // when the depth limit closed it.
    if (ff.ListFolderFirst) {
      if (fd >= 0 && wantSubdirs && !QueryAbort()) {
        ReadEntries(fd, node, depth, folder, false, &subdirs);
        // Beyond kMaxOpenLevels a folder closes its own descriptor after reading, which bounds how
        // many stay open; its children reopen it through TopFd.
        if (frames.size() > kMaxOpenLevels) frames.back().fd.Reset();
        WalkSubfolders(subdirs, node, depth, folder, stepDown);
      }
      if (!QueryAbort()) {
        UniqueFd temp;
        const int again = fd >= 0 ? TopFd(temp) : -1;
        if (again >= 0) {
          if (again == fd) ::lseek(fd, 0, SEEK_SET);
          ReadEntries(again, node, depth, folder, true, nullptr);
        }
      }
      if (ff.OnFilesListed) ff.OnFilesListed(ff, folder);
    } else {
      if (fd >= 0 && !QueryAbort())
        ReadEntries(fd, node, depth, folder, true, wantSubdirs ? &subdirs : nullptr);
      if (frames.size() > kMaxOpenLevels) frames.back().fd.Reset();
      if (ff.OnFilesListed) ff.OnFilesListed(ff, folder);
      WalkSubfolders(subdirs, node, depth, folder, stepDown);
    }
    frames.pop_back();

    // Children changed FActFolder, so it is set back before the leave event. WithSubDirs already
    // holds what the children added, and adding the own totals and passing the sum up keeps it
    // cumulative. Example: a grandchild with 3 files adds 3 to its parent, which adds its own 2
    // and passes 5 up.
    ff.FActFolder = node;
    node->FSizeWithSubDirs += node->FSize;
    node->FFilesWithSubDirs += node->FFiles;
    if (node->FParent) {
      node->FParent->FSizeWithSubDirs += node->FSizeWithSubDirs;
      node->FParent->FFilesWithSubDirs += node->FFilesWithSubDirs;
    }
    if (ff.OnNewFolderUp && FolderEventsHere()) ff.OnNewFolderUp(ff, folder, false);
  }

  // Works iteratively, so deep trees need no deep recursion. Each invisible child is removed with
  // its subtree and the rest are descended into. Totals already added to ancestors stay as they
  // are.
  static void Prune(TFolderInfo& node) {
    std::vector<TFolderInfo*> pending{&node};
    while (!pending.empty()) {
      TFolderInfo* n = pending.back();
      pending.pop_back();
      n->FChilds.RemoveIf([](const TFolderInfo& c) { return !c.FVisible; });
      for (std::size_t i = 0; i < n->FChilds.Count(); ++i) pending.push_back(n->FChilds[i]);
    }
  }
};

namespace {

// Entries ahead of the one reported whose lines are fetched, and whose names are fetched
// (once their entry's line is there).
constexpr std::size_t kFetchAhead = 4;
// Smaller than kFetchAhead, so an entry's own line, which holds where the name is, was asked for
// earlier.
constexpr std::size_t kFetchNameAhead = 2;

// Asks for the lines of an entry that the handlers read: the name's place, the attributes,
// the size and the times.
void FetchEntry(const FileEntry& e) {
  // Touches the start, the Modified field and the last byte of the entry. These are hints only and
  // change no result.
  __builtin_prefetch(&e);
  __builtin_prefetch(&e.Modified);
  __builtin_prefetch(reinterpret_cast<const char*>(&e + 1) - 1);
}

}  // namespace

// The reporting half of a walk whose folders are read ahead: replays the reader's steps and
// fires the events exactly where the one-thread walk fires them.
struct TFindFile::AheadWalk {
  using Step = walk::ReadAheadStep;

  TFindFile& ff;
  const walk::WalkCriteria& criteria;
  walk::FolderReadAhead& ahead;
  std::string path;  // current folder with trailing "/"
  std::int32_t depthCounter = 0;
  bool stopped = false;  // aborted: no further step is taken
  std::u32string folded;
  // Lets a wait inside the reader's Next be cut short by an abort.
  std::function<bool()> poll;

  AheadWalk(TFindFile& owner, const walk::WalkCriteria& c, walk::FolderReadAhead& a)
      : ff(owner), criteria(c), ahead(a), poll([this] { return QueryAbort(); }) {}

  // The first abort also stops the reader, once; later calls only report it.
  bool QueryAbort() {
    bool abort = ff.Aborted();
    if (ff.OnQueryAbort) {
      bool asked = false;
      ff.OnQueryAbort(ff, asked);
      if (asked) ff.FAborted.store(true, std::memory_order_relaxed);
      abort = abort || asked;
    }
    if (abort && !stopped) {
      stopped = true;
      ahead.Stop();
    }
    return abort;
  }

  // A null step, at the end or after the reader stopped, ends all further replay.
  Step* Next() {
    if (stopped) return nullptr;
    Step* s = ahead.Next(poll);
    if (!s) stopped = true;
    return s;
  }

  bool FolderEventsHere() const { return ff.NewFolderAtLocation || depthCounter > 0; }

  // Drops the steps of a folder that was read ahead but is not walked: its Open is next.
  void Discard() {
    Step* s = Next();
    if (!s) return;
    const std::uint64_t id = s->id;
    ahead.Abandon(id);
    while ((s = Next()))
      if (s->kind == Step::Close && s->id == id) return;
  }

  void Report(FileEntry& e, TFolderInfo* node, std::int32_t depth, const std::string& folder) {
    // The size comes straight from the entry the reader filled, and is 0 for a folder; no status
    // test runs here.
    const std::int64_t sz = e.IsDirectory() ? 0 : e.Size;
    node->FSize += sz;
    node->FFiles += 1;
    if (ff.CountSizeFilesInAllSubdirs && depth >= 0 && depthCounter > depth) return;
    if (ff.OnFound) ff.OnFound(ff, folder, e, sz);
    if (ff.FillFiles) ff.Files.push_back(folder == "/" ? "/" + e.Name : folder + "/" + e.Name);
  }

  // The file entries of the folder, up to FilesEnd.
  void ReplayFiles(TFolderInfo* node, std::int32_t depth, const std::string& folder) {
    while (Step* s = Next()) {
      switch (s->kind) {
        case Step::FilesEnd: return;
        // A read error is reported and replay of the folder's files goes on.
        case Step::ReadError:
          if (ff.OnFolderError) ff.OnFolderError(ff, folder, s->error);
          break;
        case Step::Files: {
          walk::EntryChunk& chunk = *s->chunk;
          for (std::size_t i = 0; i < chunk.count; ++i) {
            // Most entries were named and read on the reader's processor: their lines are
            // fetched from there a few entries ahead (the entry, then its name once the
            // entry's line holds where the name is), not when a handler first reads them.
            if (i + kFetchAhead < chunk.count) FetchEntry(chunk.entries[i + kFetchAhead]);
            if (i + kFetchNameAhead < chunk.count)
              __builtin_prefetch(chunk.entries[i + kFetchNameAhead].Name.data());
            // Passed tells whether the reader found entry i to pass the tests; entries that failed
            // are in the chunk but are not reported.
            if (ahead.Passed(chunk, i)) {
              FileEntry& e = chunk.entries[i];
              e.DirFd = chunk.fd;
              Report(e, node, depth, folder);
            }
            // Abort is checked after every entry, reported or not.
            if (QueryAbort()) return;
          }
          break;
        }
        default: return;  // out of step: cannot happen with a sound reader
      }
    }
  }

  // The subfolders of the folder, up to SubsEnd.
  void ReplaySubfolders(TFolderInfo* node, std::int32_t depth, const std::string& folder) {
    while (Step* s = Next()) {
      if (s->kind == Step::SubsEnd) return;
      if (s->kind == Step::ReadError) {
        if (ff.OnFolderError) ff.OnFolderError(ff, folder, s->error);
        continue;
      }
      // Any other kind means the steps are out of order; replay of this folder ends.
      if (s->kind != Step::Sub) return;
      if (QueryAbort()) return;
      // listed and enter were decided by the reader. With lfAll a listed folder is reported with
      // size 0 even when it is not entered.
      if (ff.ListFolders == lfAll && s->listed) {
        FileEntry& e = s->entry;
        e.DirFd = s->fd->Get();
        if (ff.OnFound) ff.OnFound(ff, folder, e, 0);
        if (ff.FillFiles) ff.Files.push_back(folder == "/" ? "/" + e.Name : folder + "/" + e.Name);
      }
      if (!s->enter) continue;
      auto child = std::make_unique<TFolderInfo>();
      child->FVisible = depth < 0 || depthCounter < depth;
      ++depthCounter;
      child->FParent = node;
      const std::size_t oldLen = path.size();
      path += s->name;  // the step is gone once the subfolder's own steps are taken
      path += '/';
      child->FDirFull = path;
      child->FDepth = depthCounter;
      TFolderInfo* c = node->FChilds.Add(std::move(child));
      ReplayFolder(c, depth);
      path.resize(oldLen);
      --depthCounter;
    }
  }

  void ReplayFolder(TFolderInfo* node, std::int32_t depth) {
    ff.FActFolder = node;
    const std::string folder = WithoutSlash(path);
    // Kept apart from skip so that only a skip the handler added drops the folder's steps.
    const bool skippedBySettings = criteria.IsSkipped(path, folder, folded);
    bool skip = skippedBySettings;
    if (ff.OnNewFolder && FolderEventsHere() && (!skip || ff.NewFolderAtIgnore)) {
      bool handlerSkip = skip;
      ff.OnNewFolder(ff, folder, handlerSkip);
      skip = skip || handlerSkip;
    }
    if (skip) {
      if (!skippedBySettings) Discard();  // the reader did not know
      if (ff.NewFolderAtIgnore && ff.OnNewFolderUp && FolderEventsHere())
        ff.OnNewFolderUp(ff, folder, true);
      return;
    }

    // The Open step carries the error of opening the folder; its files and subfolder steps are
    // replayed either way.
    if (Step* open = Next()) {
      if (open->error != 0 && ff.OnFolderError) ff.OnFolderError(ff, folder, open->error);
    }
    // The order must match the ListFolderFirst given to the reader, or replay falls out of step.
    if (ff.ListFolderFirst) {
      ReplaySubfolders(node, depth, folder);
      ReplayFiles(node, depth, folder);
      if (ff.OnFilesListed) ff.OnFilesListed(ff, folder);
    } else {
      ReplayFiles(node, depth, folder);
      if (ff.OnFilesListed) ff.OnFilesListed(ff, folder);
      ReplaySubfolders(node, depth, folder);
    }
    // Consumes the folder's Close step so the parent's replay resumes at the step after it.
    Next();  // Close

    ff.FActFolder = node;
    node->FSizeWithSubDirs += node->FSize;
    node->FFilesWithSubDirs += node->FFiles;
    if (node->FParent) {
      node->FParent->FSizeWithSubDirs += node->FSizeWithSubDirs;
      node->FParent->FFilesWithSubDirs += node->FFilesWithSubDirs;
    }
    if (ff.OnNewFolderUp && FolderEventsHere()) ff.OnNewFolderUp(ff, folder, false);
  }
};

void TFindFile::Execute() {
  Files.clear();
  FAborted.store(false, std::memory_order_relaxed);
  // WalkThreads 0 picks two threads when more than one core is usable; any count above 1 takes the
  // read-ahead walk.
  const unsigned threads = WalkThreads != 0 ? WalkThreads : UsableCores() > 1 ? 2 : 1;
  if (threads > 1) {
    ExecuteAhead();
    return;
  }
  const walk::WalkCriteria criteria(*this);
  Walk w(*this, criteria);
  w.stat = std::make_unique<ParallelStat>(false);

  // Locations is copied; when it is empty, the single FLocation is walked with FolderDepth.
  TLocations work = Locations;
  if (work.Empty()) work.Add(FLocation, FolderDepth);

  for (std::size_t i = 0; i < work.Count(); ++i) {
    FLocationIndex = i;
    // FRoot is reset only at the first location, so later locations add to the same tree.
    if (i == 0) {
      FRoot.FChilds.Clear();
      FRoot.FFiles = FRoot.FSize = FRoot.FSizeWithSubDirs = FRoot.FFilesWithSubDirs = 0;
    }
    if (Aborted()) continue;  // a stopped walk visits no further location
    // Each location is walked from an absolute path with a fresh depth counter.
    w.path = AbsoluteFolder(work[i].Dir);
    w.depthCounter = 0;
    auto node = std::make_unique<TFolderInfo>();
    node->FParent = &FRoot;
    node->FDirFull = w.path;
    TFolderInfo* n = FRoot.FChilds.Add(std::move(node));
    w.WalkFolder(n, work[i].Depth);
  }
  // Pruning runs after all locations, aborted or not.
  Walk::Prune(FRoot);
}

// The reader gets the same locations, already absolute, and the same options. The replay takes
// each location's path from those settings, so both sides name folders alike.
void TFindFile::ExecuteAhead() {
  const walk::WalkCriteria criteria(*this);
  TLocations work = Locations;
  if (work.Empty()) work.Add(FLocation, FolderDepth);

  walk::ReadAheadSettings settings;
  for (std::size_t i = 0; i < work.Count(); ++i)
    settings.Locations.emplace_back(AbsoluteFolder(work[i].Dir), work[i].Depth);
  settings.ListFolderFirst = ListFolderFirst;
  settings.ListAllFolders = ListFolders == lfAll;
  settings.CountSizeFilesInAllSubdirs = CountSizeFilesInAllSubdirs;
  settings.SkipPseudoFileSystems = SkipPseudoFileSystems;
  settings.OneFileSystem = OneFileSystem;
  // The reader's abort callback only looks at FAborted; aborts from the handler reach it through
  // AheadWalk's QueryAbort.
  walk::FolderReadAhead ahead(settings, criteria, [this] { return Aborted(); });
  AheadWalk w(*this, criteria, ahead);
  // The reader runs while the locations are replayed below.
  ahead.Start();

  for (std::size_t i = 0; i < work.Count(); ++i) {
    FLocationIndex = i;
    if (i == 0) {
      FRoot.FChilds.Clear();
      FRoot.FFiles = FRoot.FSize = FRoot.FSizeWithSubDirs = FRoot.FFilesWithSubDirs = 0;
    }
    if (Aborted()) continue;  // a stopped walk visits no further location
    w.path = settings.Locations[i].first;
    w.depthCounter = 0;
    auto node = std::make_unique<TFolderInfo>();
    node->FParent = &FRoot;
    node->FDirFull = w.path;
    TFolderInfo* n = FRoot.FChilds.Add(std::move(node));
    w.ReplayFolder(n, work[i].Depth);
  }
  // The reader is stopped after the last location also when replay ended early; QueryAbort may
  // already have stopped it.
  ahead.Stop();
  Walk::Prune(FRoot);
}

}  // namespace lw
