#pragma once
// What both ways of walking (on one thread, or with the folders read ahead on a second one)
// decide alike: which folders are skipped, which entries are files of the listing, and the
// path helpers they share. Built once per walk from the engine's settings; the tests are
// const, so the reading thread and the reporting thread may ask them side by side.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirEnum.h"
#include "scan/FileFilters.h"
#include "scan/FileMask.h"

namespace lw {

class TFindFile;

namespace walk {

/// Folder levels that keep their descriptor open while the walk is below them; deeper levels
/// are reopened from the nearest open ancestor when needed, so the descriptors in use stay
/// bounded whatever the depth.
constexpr std::size_t kMaxOpenLevels = 128;

/// The folder made absolute (the current folder when empty), with a trailing "/".
std::string AbsoluteFolder(const std::string& dir);
/// The path without its trailing "/" (the root "/" stays as it is).
std::string WithoutSlash(const std::string& path);
/// The last path component of a path without trailing "/".
std::string_view LastComponent(std::string_view pathNoSlash);
/// Recycle-bin and trash folder names ("$Recycle.Bin", "RECYCLER", "RECYCLED", ".Trash",
/// ".Trash-<uid>").
bool IsRecycleName(std::string_view name);

/// The folder and file tests of one walk.
class WalkCriteria {
 public:
  explicit WalkCriteria(const TFindFile& ff);

  /// A folder (path with trailing "/", and without) that the settings skip with everything
  /// below it.
  bool IsSkipped(const std::string& path, std::string_view pathNoSlash, std::u32string& scratch) const;
  /// Whether an entry can be a file of the listing before its status is known; `type` comes
  /// from the directory read.
  bool PassesNameTests(std::string_view name, DirEntryType type, std::u32string& scratch) const;
  /// The tests on an entry whose status has been read (size, date, attributes; the DOS
  /// attributes are loaded when a test needs them). `size` is what the entry counts with.
  bool PassesStatusTests(FileEntry& e, std::int64_t& size) const;

 private:
  static bool InList(const std::vector<std::u32string>& list, std::string_view name, std::u32string& scratch);

  FileMaskList FInclude, FExclude;
  TSizeFilter FSize;
  TDateFilter FDate;
  TAttrFilter FAttr;
  bool FNeedDos = false;
  bool FAttrActive = false;  // some attribute is tested
  bool FListsFolders = false;  // folders are entries of the listing (lfSearched)
  bool FIgnoreRecycler = true;
  std::vector<std::u32string> FIgnoreFolderNames, FIgnoreFileNames;
  std::vector<std::string> FIgnorePaths;
};

}  // namespace walk
}  // namespace lw
