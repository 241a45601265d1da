#pragma once
// The scan engine TFindFile: walks one or more folders ("locations"), tests every file against
// the masks, size, date and attribute tests, reports matches and folders through events, and
// builds the folder-statistics tree.
//
// Per file the tests run cheapest first: the entry's kind from the directory read, the ignored
// names and the name masks (no status needed), then one statx, then size, date and attributes
// (extended attributes are read only when an attribute test needs them).
//
// Folders that are the roots of pseudo file systems (proc, sysfs, ...) are never entered, nor,
// with OneFileSystem, those of other mounts. Symbolic links are reported as files with the
// reparse-point attribute and never descended into; a folder met again below itself (a
// bind-mount loop) is not walked a second time. FIFOs, sockets and devices are listed like files
// and never opened. Folders are opened relative to their parent's descriptor, so paths of any
// depth are walked.
//
// On two processors the folders are read ahead on a second thread (scan/FolderReadAhead) in
// the very order of the walk, while the calling thread fires the events from what was read:
// the reading (getdents64, statx, the file tests) and the work of the event handlers run side
// by side.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DirEnum.h"
#include "scan/FileFilters.h"
#include "scan/FolderInfo.h"

namespace lw {

/// A programming error of the engine's caller (such as a location that does not exist).
class EFindFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Whether folders are reported through OnFound.
enum TListFolders { lfNone, lfAll, lfSearched };

/// One folder to walk with its depth: -1 all levels, 0 the folder alone, n levels below it.
class TLocation {
 public:
  TLocation() = default;
  TLocation(std::string dir, std::int32_t depth) : Dir(std::move(dir)), Depth(depth) {}
  std::string Dir;
  std::int32_t Depth = 0;
};

/// The ordered folders of a search.
class TLocations {
 public:
  /// Adds a folder with its depth; returns its index.
  std::size_t Add(const std::string& dir, std::int32_t depth);
  std::size_t Count() const { return FItems.size(); }
  bool Empty() const { return FItems.empty(); }
  const TLocation& operator[](std::size_t i) const { return FItems[i]; }
  TLocation& operator[](std::size_t i) { return FItems[i]; }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TLocation> FItems;
};

class TFindFile {
 public:
  TFindFile();
  ~TFindFile();
  TFindFile(const TFindFile&) = delete;
  TFindFile& operator=(const TFindFile&) = delete;

  // --- settings

  /// The single folder walked when Locations is empty. Throws EFindFileError for a non-empty
  /// path that is no existing folder; a trailing "/" is removed.
  void SetLocation(const std::string& path);
  const std::string& Location() const { return FLocation; }
  /// Depth for Location (SubDirs true = -1, false = 0).
  std::int32_t FolderDepth = 0;
  void SetSubDirs(bool subDirs) { FolderDepth = subDirs ? -1 : 0; }
  bool SubDirs() const { return FolderDepth != 0; }

  TLocations Locations;
  std::string FileMask;         ///< include masks, ";"-separated; empty = "*.*"
  std::string FileMaskExclude;  ///< exclude masks, ";"-separated
  std::uint8_t AttrArchive = 0, AttrReadOnly = 0, AttrSystem = 0, AttrHidden = 0,
               AttrSparseFile = 0, AttrTemporary = 0, AttrEncrypted = 0, AttrCompressed = 0,
               AttrReparsePoint = 0, AttrOffline = 0;  ///< 0 no test, 1 must be set, 2 must not
  bool FileSizeMinUse = false;
  std::int64_t FileSizeMin = 0;  ///< size must be greater
  bool FileSizeMaxUse = false;
  std::int64_t FileSizeMax = 0;  ///< size must be smaller
  TFileDateType FileDateType = ftUnknown;
  bool FileDateMinUse = false;
  TDateTime FileDateMin = 0;  ///< local time, inclusive
  bool FileDateMaxUse = false;
  TDateTime FileDateMax = 0;  ///< local time, inclusive
  /// Folders skipped with everything below them (paths compare with letter case kept).
  std::vector<std::string> IgnoreFolderPath;
  /// Folder names skipped wherever they occur (letter case ignored).
  std::vector<std::string> IgnoreFolder;
  /// File names never reported (letter case ignored).
  std::vector<std::string> IgnoreFile;
  /// Skip recycle-bin and trash folders ("$Recycle.Bin", "RECYCLER", "RECYCLED", ".Trash",
  /// ".Trash-<uid>").
  bool IgnoreRecycler = true;
  TListFolders ListFolders = lfNone;
  bool ListFolderFirst = false;  ///< subfolders before the files of a folder
  /// Walk below the depth limit to complete the statistics, without reporting those files.
  bool CountSizeFilesInAllSubdirs = false;
  bool NewFolderAtLocation = false;  ///< folder events for the locations themselves too
  bool NewFolderAtIgnore = false;    ///< folder events for skipped folders too
  bool FillFiles = false;            ///< collect every reported path in Files
  /// Never enter the kernel's pseudo file systems (proc, sysfs, cgroup, devpts, ...) or
  /// automounter points below a location; a location on one is walked as asked.
  bool SkipPseudoFileSystems = true;
  /// Stay on the file system of each location: folders of other mounts are not entered.
  bool OneFileSystem = false;
  /// Threads of the walk: 1 reads and reports on the calling thread alone; 2 reads the
  /// folders ahead on a second thread while the calling thread reports (the events, their
  /// order and their values stay the same); 0 takes 2 where the process may use more than one
  /// processor, else 1.
  unsigned WalkThreads = 0;

  // --- events (all on the walking thread, in walking order). Folder paths have no trailing
  // "/" except the root "/".

  /// Entering a folder, before anything in it is reported; setting ignoreFolder skips it (a
  /// folder the settings skip stays skipped). With the folders read ahead, the folder may
  /// have been read already.
  std::function<void(TFindFile&, const std::string& folder, bool& ignoreFolder)> OnNewFolder;
  /// A matching file (or a folder, see ListFolders; then size is 0).
  std::function<void(TFindFile&, const std::string& folder, FileEntry& info, std::int64_t size)> OnFound;
  /// The file entries of a folder are done (its subfolders may follow).
  std::function<void(TFindFile&, const std::string& folder)> OnFilesListed;
  /// Leaving a folder.
  std::function<void(TFindFile&, const std::string& folder, bool folderIsIgnored)> OnNewFolderUp;
  /// Polled before each directory read and after each entry.
  std::function<void(TFindFile&, bool& abort)> OnQueryAbort;
  /// A folder that could not be opened or read (errno value); the walk goes on.
  std::function<void(TFindFile&, const std::string& folder, int error)> OnFolderError;

  // --- state

  std::vector<std::string> Files;                      ///< with FillFiles
  TFolderInfo* Root() { return &FRoot; }
  TFolderInfo* ActFolder() const { return FActFolder; }
  std::size_t LocationIndex() const { return FLocationIndex; }
  bool Aborted() const { return FAborted.load(std::memory_order_relaxed); }

  /// Runs the whole walk on the calling thread.
  void Execute();
  /// Asks the walk to stop at its next poll (any thread). Without an OnQueryAbort handler the
  /// walk polls this flag; a stopped walk stays stopped for all remaining locations.
  void Abort() { FAborted.store(true, std::memory_order_relaxed); }

 private:
  struct Walk;
  struct AheadWalk;
  friend struct Walk;
  friend struct AheadWalk;
  void ExecuteAhead();

  std::string FLocation;
  TFolderInfo FRoot;
  TFolderInfo* FActFolder = nullptr;
  std::size_t FLocationIndex = 0;
  std::atomic<bool> FAborted{false};
};

}  // namespace lw
