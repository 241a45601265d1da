/*
 * Path helpers and the per-entry tests of a walk. WalkCriteria converts the TFindFile's filter
 * settings once into prepared forms: mask lists, case-folded names and slash-ended ignore paths.
 * IsSkipped then decides for folders, and PassesNameTests and PassesStatusTests decide for
 * entries. The name tests use only the name, while the status tests use the stat result and, only
 * when attribute filters need them, loaded DOS attributes. Callers pass a scratch string that is
 * reused for case folding.
 */
#include "scan/WalkRules.h"

#include <unistd.h>

#include <cerrno>

#include "scan/FindFile.h"

namespace lw::walk {

// An empty or relative dir is resolved against the working directory, whose buffer doubles on
// ERANGE. The result ends in exactly one slash, e.g. cwd "/home" and "a//" become "/home/a//",
// then "/home/a", then "/home/a/".
std::string AbsoluteFolder(const std::string& dir) {
  std::string path = dir;
  if (path.empty() || path.front() != '/') {
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
      if (errno != ERANGE) break;
      buf.resize(buf.size() * 2);
    }
    const std::string cwd = buf.data();
    if (path.empty()) path = cwd;
    else path = (cwd == "/" ? "" : cwd) + "/" + path;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The root stays "/", not "//".
  if (path != "/") path.push_back('/');
  return path;
}

std::string WithoutSlash(const std::string& path) {
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

std::string_view LastComponent(std::string_view pathNoSlash) {
  const auto slash = pathNoSlash.rfind('/');
  return slash == std::string_view::npos ? pathNoSlash : pathNoSlash.substr(slash + 1);
}

bool IsRecycleName(std::string_view name) {
  if (SameTextIgnoringCase(name, "$Recycle.Bin") || SameTextIgnoringCase(name, "RECYCLER") ||
      SameTextIgnoringCase(name, "RECYCLED") || name == ".Trash")
    return true;
  // Matches ".Trash-" followed by at least one digit and only digits, e.g. ".Trash-1000", but not
  // ".Trash-" or ".Trash-1a".
  if (name.starts_with(".Trash-") && name.size() > 7) {
    for (const char c : name.substr(7))
      if (c < '0' || c > '9') return false;
    return true;
  }
  return false;
}

WalkCriteria::WalkCriteria(const TFindFile& ff)
    : FInclude(FileMaskList::Include(ff.FileMask)),
      FExclude(FileMaskList::Exclude(ff.FileMaskExclude)),
      FSize{ff.FileSizeMinUse, ff.FileSizeMin, ff.FileSizeMaxUse, ff.FileSizeMax},
      FDate{ff.FileDateType, ff.FileDateMinUse, ff.FileDateMin, ff.FileDateMaxUse, ff.FileDateMax},
      FListsFolders(ff.ListFolders == lfSearched),
      FIgnoreRecycler(ff.IgnoreRecycler) {
  FAttr.States = {ff.AttrArchive,   ff.AttrReadOnly, ff.AttrHidden,    ff.AttrSystem,     ff.AttrCompressed,
                  ff.AttrEncrypted, ff.AttrOffline,  ff.AttrTemporary, ff.AttrSparseFile, ff.AttrReparsePoint};
  FNeedDos = FAttr.NeedsDosAttributes();
  FAttrActive = FAttr.Active();
  for (const auto& p : ff.IgnoreFolderPath) {
    if (p.empty()) continue;
    // The trailing slash keeps an ignored "/a/b/" from matching "/a/bc/" as a prefix.
    FIgnorePaths.push_back(p.back() == '/' ? p : p + "/");
  }
  for (const auto& n : ff.IgnoreFolder) FIgnoreFolderNames.push_back(FoldForMatch(n));
  for (const auto& n : ff.IgnoreFile) FIgnoreFileNames.push_back(FoldForMatch(n));
}

bool WalkCriteria::InList(const std::vector<std::u32string>& list, std::string_view name,
                          std::u32string& scratch) {
  // An empty list returns before any folding work.
  if (list.empty()) return false;
  FoldForMatch(name, scratch);
  for (const auto& item : list)
    if (item == scratch) return true;
  return false;
}

bool WalkCriteria::IsSkipped(const std::string& path, std::string_view pathNoSlash,
                             std::u32string& scratch) const {
  // A prefix match, so every folder below an ignored path is skipped too.
  for (const auto& p : FIgnorePaths)
    if (path.starts_with(p)) return true;
  const std::string_view name = LastComponent(pathNoSlash);
  if (InList(FIgnoreFolderNames, name, scratch)) return true;
  return FIgnoreRecycler && IsRecycleName(name);
}

bool WalkCriteria::PassesNameTests(std::string_view name, DirEntryType type, std::u32string& scratch) const {
  // Folders pass only when the searched folders are listed (lfSearched).
  if (type == DirEntryType::Directory && !FListsFolders) return false;
  if (InList(FIgnoreFileNames, name, scratch)) return false;
  if (!FInclude.Matches(name)) return false;
  // An empty exclude list excludes nothing.
  return FExclude.Empty() || !FExclude.Matches(name);
}

bool WalkCriteria::PassesStatusTests(FileEntry& e, std::int64_t& size) const {
  if (!e.StatOk) return false;  // vanished meanwhile
  if (e.IsDirectory() && !FListsFolders) return false;
  // Folders count as size 0 for the size filter.
  size = e.IsDirectory() ? 0 : e.Size;
  if (!FSize.Matches(size)) return false;
  // ftUnknown turns the date filter off.
  if (FDate.Type != ftUnknown && !FDate.Matches(e)) return false;
  if (FNeedDos) LoadDosAttributes(e);
  return !FAttrActive || FAttr.Matches(e.Attr);
}

}  // namespace lw::walk
