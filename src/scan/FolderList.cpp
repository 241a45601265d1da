/*
 * Provides path helpers, the saved chosen-folder entries and the editing rules of the folder page.
 * Paths are compared after NormalizeFolderPath, with a trailing "/" added. TDirFolderList does the
 * lookups and the per-run subfolder counters. TFolderListEditor checks each input source (tree,
 * edit field, clipboard, drop) for duplicates and existence, reports through IMessages, and
 * appends through AddFolder, which calls OnAdded.
 */
#include "scan/FolderList.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "foundation/TextTools.h"
#include "platform/PathStatus.h"

namespace lw {

namespace {

std::string WithSlash(const std::string& path) {
  return !path.empty() && path.back() == '/' ? path : path + "/";
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::string NormalizeFolderPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool SameDir(const std::string& a, const std::string& b) {
  // Appending "/" after normalising makes "/a" and "/a/" equal, and keeps the root as "/" on both
  // sides.
  return WithSlash(NormalizeFolderPath(a)) == WithSlash(NormalizeFolderPath(b));
}

std::string GetFolderDepthStr(std::int32_t depth) {
  if (depth == -1) return "Alle";
  if (depth == 0) return "Keine";
  return "Ebene " + std::to_string(depth);
}

std::string TDirFolder::DepthText() const {
  return FIgnore ? "Keine und Ordner ausschließen" : GetFolderDepthStr(FFolderDepth);
}

void TDirFolder::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  SaveKeys(*this, ini, section);
}

void TDirFolder::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  LoadKeys(*this, ini, section);
  // The counter belongs to one search run and is not one of the declared keys, so a loaded entry
  // starts again at 0.
  FSubDirsListed = 0;
}

void TDirFolder::Assign(const TLmPersistent& source) {
  // Only another TDirFolder has these fields; any other source is handled by the base class.
  if (const auto* other = dynamic_cast<const TDirFolder*>(&source)) {
    FDir = other->FDir;
    FFolderDepth = other->FFolderDepth;
    FSubDirsListed = other->FSubDirsListed;
    FIgnore = other->FIgnore;
    return;
  }
  TLmPersistent::Assign(source);
}

int TDirFolderList::IndexOfDir(const std::string& dir) const {
  for (int i = 0; i < Count(); ++i)
    if (SameDir(Items(i)->Dir(), dir)) return i;
  return -1;
}

void TDirFolderList::IncSubDirsListed(const std::string& folder) {
  // With "/" on both sides, "/data" matches "/data/x" but not "/database/x". Only the first
  // matching entry is counted, so list order decides which of "/a" and "/a/b" counts "/a/b/c".
  const std::string f = WithSlash(folder);
  for (TDirFolder* item : *this)
    if (f.starts_with(WithSlash(item->Dir()))) {
      ++item->FSubDirsListed;
      return;
    }
}

bool TDirFolderList::HasSubDirsListed(const std::string& folder) const {
  const int i = IndexOfDir(folder);
  return i >= 0 && Items(i)->FSubDirsListed > 1;
}

void TDirFolderList::ResetSubDirsListed() {
  for (TDirFolder* item : *this) item->FSubDirsListed = 0;
}

bool TFolderListEditor::AddFolder(const std::string& folder, std::int32_t subDirs) {
  // Duplicates are found with SameDir, so "/a/" is refused when "/a" is listed.
  if (folder.empty() || FFolders.IndexOfDir(folder) >= 0) return false;
  const int index = FFolders.Add(std::make_unique<TDirFolder>(folder, subDirs));
  if (OnAdded) OnAdded(index);
  return true;
}

bool TFolderListEditor::DirIsInList(const std::string& folder, bool silent) {
  if (FFolders.IndexOfDir(folder) < 0) return false;
  if (!silent)
    FMessages.Error("Der Ordner " + Quoted(folder) +
                    " ist bereits in der Liste enthalten und wird daher nicht erneut in die Liste "
                    "eingefügt.");
  return true;
}

void TFolderListEditor::AddFromTree(const std::optional<std::string>& selected) {
  if (!selected || selected->empty()) {
    FMessages.Error("Bitte wählen Sie unter \"Verfügbare Ordner\" zunächst einen Ordner aus.");
    return;
  }
  if (DirIsInList(*selected, false)) return;
  AddFolder(*selected, NewFolderDepth());
}

bool TFolderListEditor::AddFromEdit(const std::string& text) {
  const std::string folder(TrimControls(text));
  if (folder.empty()) {
    FMessages.Error("Bitte geben Sie unter \"Pfad eingeben\" einen Ordner an.");
    return false;
  }
  if (DirIsInList(folder, false)) return false;
  // A folder that does not exist is added only when the user answers Yes; the dialog's default is
  // No.
  if (!IsFolder(folder) &&
      FMessages.Show(MsgKind::Warning,
                     "Der angegebene Ordner " + Quoted(folder) +
                         " existiert nicht. Ordner trotzdem hinzufügen?",
                     mbYes | mbNo, mbNo) != mbYes)
    return false;
  AddFolder(folder, NewFolderDepth());
  return true;
}

void TFolderListEditor::AddFromClipboard(const std::vector<std::string>& fileList,
                                         const std::string& text) {
  int skipped = 0;
  auto handle = [&](const std::string& path) {
    if (path.empty()) return;
    if (DirIsInList(path, true)) ++skipped;
    else AddFolder(path, NewFolderDepth());
  };
  if (!fileList.empty()) {
    for (const auto& path : fileList) handle(path);
  } else {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With "<=", text ending in "\n" yields a final empty line, and empty text yields one empty
    // line; handle skips empty paths.
    while (start <= text.size()) {
      const std::size_t end = text.find('\n', start);
      const std::size_t length = end == std::string::npos ? std::string::npos : end - start;
      lines.emplace_back(TrimControls(std::string_view(text).substr(start, length)));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    std::vector<std::string> notFolders;
    for (const auto& line : lines)
      if (!line.empty() && !IsFolder(line)) notFolders.push_back(line);
    bool onlyExisting = false;
    if (!notFolders.empty()) {
      std::string msg =
          "Die folgenden in der Zwischenablage enthaltenen Einträge sind keine existierenden "
          "Ordner. Diese Einträge trotzdem in die Ordnerliste einfügen?\n";
      for (const auto& line : notFolders) msg += "\n" + line;
      const MsgResult answer = FMessages.Show(MsgKind::Warning, msg, mbYes | mbNo | mbAbort, mbNo);
      // Abort or Cancel leaves the list unchanged. No keeps only the existing folders, and Yes
      // adds every line.
      if (answer == mbAbort || answer == mbCancel) return;
      onlyExisting = answer != mbYes;
    }
    for (const auto& line : lines)
      if (!onlyExisting || IsFolder(line)) handle(line);
  }
  // This also counts lines that repeat an earlier clipboard line, because that line was already
  // added.
  if (skipped > 0)
    FMessages.Info(std::to_string(skipped) +
                   " Ordner wurden nicht zur Ordnerliste hinzugefügt, da diese bereits vorhanden "
                   "waren.");
}

void TFolderListEditor::AddDropped(const std::vector<std::string>& paths) {
  for (const auto& path : paths)
    if (IsFolder(path) && !DirIsInList(path, true)) AddFolder(path, DroppedFolderDepth());
}

int TFolderListEditor::RemoveEntries(std::vector<int> indexes) {
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  std::erase_if(indexes, [&](int i) { return i < 0 || i >= FFolders.Count(); });
  // With no valid index nothing is removed, and the first row is selected unless the list is
  // empty.
  if (indexes.empty()) return FFolders.Empty() ? -1 : 0;
  const int first = indexes.front();
  // Deleting from the highest index down keeps the lower indexes still to delete valid.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) FFolders.Delete(*it);
  if (FFolders.Empty()) return -1;
  // Removing {3,4} from 5 entries leaves 3, so min(3, 2) selects index 2, the entry before the
  // removed block.
  return std::min(first, FFolders.Count() - 1);
}

bool TFolderListEditor::ClearAll() {
  if (!FMessages.Ask("Liste \"Ausgewählte Ordner\" leeren?")) return false;
  FFolders.Clear();
  return true;
}

bool TFolderListEditor::CanMove(const std::vector<int>& indexes, int delta, int count) {
  if (indexes.empty() || (delta != -1 && delta != 1)) return false;
  const auto [lo, hi] = std::minmax_element(indexes.begin(), indexes.end());
  // A selection touching the top cannot move up and one touching the bottom cannot move down, so a
  // block moves only as a whole.
  return delta < 0 ? *lo > 0 : *hi < count - 1;
}

std::vector<int> TFolderListEditor::MoveEntries(std::vector<int> indexes, int delta) {
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  if (!CanMove(indexes, delta, FFolders.Count())) return indexes;
  // Moving up runs in ascending order and moving down in descending order. Each swap then targets
  // a place the previous swap has freed, so {1,2} up becomes {0,1} with its order kept.
  if (delta < 0) {
    for (int& i : indexes) {
      FFolders.Exchange(i, i - 1);
      --i;
    }
  } else {
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
      FFolders.Exchange(*it, *it + 1);
      ++*it;
    }
  }
  return indexes;
}

}  // namespace lw
