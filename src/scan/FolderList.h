#pragma once
// The chosen folders of a listing, each with its subfolder depth or marked as excluded, and
// the window-free rules of the folder page that edits them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/LmList.h"
#include "foundation/Messages.h"
#include "foundation/SettingsKeys.h"

namespace lw {

/// A folder path as the list keeps it: without trailing "/", except the root "/" itself.
std::string NormalizeFolderPath(const std::string& path);
/// Same folder: both paths compared with a trailing "/" appended when missing. Letter case
/// counts, as in the file system.
bool SameDir(const std::string& a, const std::string& b);
/// "Alle" for -1, "Keine" for 0, "Ebene n" otherwise.
std::string GetFolderDepthStr(std::int32_t depth);

class TDirFolder : public TLmPersistent {
 public:
  /// No folder, all levels, not excluded.
  TDirFolder() { ResetKeys(*this); }
  TDirFolder(const std::string& dir, std::int32_t depth, bool ignore = false)
      : FFolderDepth(depth), FIgnore(ignore) {
    SetDir(dir);
  }

  const std::string& Dir() const { return FDir; }
  /// Stores the path normalised (NormalizeFolderPath).
  void SetDir(const std::string& dir) { FDir = NormalizeFolderPath(dir); }

  /// -1 all levels, 0 none, n down to level n.
  std::int32_t FFolderDepth;
  /// Per search run: folders at or below this one with matching files.
  std::int32_t FSubDirsListed = 0;
  /// Excluded ("Ordner ausschließen").
  bool FIgnore;

  /// The depth text of the list ("Keine und Ordner ausschließen" when excluded).
  std::string DepthText() const;

  /// Keys "Folder" (the path as stored), "SubDirs" (default -1; a number outside the 32-bit
  /// range cannot come from the program and reads as -1), "Ignore" (default false).
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys) {
    keys.String("Folder", self.FDir, "");
    keys.Int("SubDirs", self.FFolderDepth, -1);
    keys.Bool("Ignore", self.FIgnore, false);
  }
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) override;
  void Assign(const TLmPersistent& source) override;

 private:
  std::string FDir;
};

/// Owning list of chosen folders, saved with the section prefix "Folder".
class TDirFolderList : public TLmObjectList<TDirFolder> {
 public:
  static constexpr const char* kSectionPrefix = "Folder";
  /// A list that does not own its entries refers to those of another list.
  explicit TDirFolderList(bool ownsObjects = true) : TLmObjectList<TDirFolder>(ownsObjects) {}

  /// Index of the first entry that is the same folder as `dir`, else -1.
  int IndexOfDir(const std::string& dir) const;
  /// Adds 1 to FSubDirsListed of the first entry whose path (with "/") begins `folder`
  /// (with "/"); nothing when none does.
  void IncSubDirsListed(const std::string& folder);
  /// True when the entry that is the same folder as `folder` has FSubDirsListed > 1.
  bool HasSubDirsListed(const std::string& folder) const;
  /// Sets FSubDirsListed of every entry to 0.
  void ResetSubDirsListed();
};

/// What the folder page does to its list, without the window. Messages go through IMessages.
class TFolderListEditor {
 public:
  TFolderListEditor(TDirFolderList& folders, IMessages& messages)
      : FFolders(folders), FMessages(messages) {}

  /// Depth of folders added from the tree, the edit field or the clipboard; the owner keeps
  /// it ("TreeSubDirsNew"). Unset: all levels.
  std::function<std::int32_t()> OnNewFolderDepth;
  /// Depth of folders added by drag and drop ("DropFilesListSubDirs"). Unset: all levels.
  std::function<std::int32_t()> OnDroppedFolderDepth;
  /// Called after an entry was appended (the window adds its row).
  std::function<void(int index)> OnAdded;

  /// Appends the folder with the depth unless it is empty or already in the list (silently).
  bool AddFolder(const std::string& folder, std::int32_t subDirs);
  /// True when the list holds the same folder; unless silent, also says so.
  bool DirIsInList(const std::string& folder, bool silent);

  /// "Ordner hinzufügen" with the folder tree as source (nothing selected: no value).
  void AddFromTree(const std::optional<std::string>& selected);
  /// "Ordner hinzufügen" with the edit field as source; true when the field is to be emptied.
  bool AddFromEdit(const std::string& text);
  /// "Ordner hinzufügen" from the clipboard: its file list when it holds one, else its text.
  void AddFromClipboard(const std::vector<std::string>& fileList, const std::string& text);
  /// Folders dropped from the file manager: existing new folders only, silently.
  void AddDropped(const std::vector<std::string>& paths);

  /// Removes the entries at the given indexes; returns the index to select afterwards (the
  /// first removed position, or the one before it; -1 when the list is empty).
  int RemoveEntries(std::vector<int> indexes);
  /// "Alle entfernen": asks, then empties the list. True when emptied.
  bool ClearAll();
  /// Moves the selected entries one place up (delta -1) or down (+1); returns the new
  /// indexes, or the old ones unchanged when the move is not possible.
  std::vector<int> MoveEntries(std::vector<int> indexes, int delta);
  static bool CanMove(const std::vector<int>& indexes, int delta, int count);

 private:
  std::int32_t NewFolderDepth() const { return OnNewFolderDepth ? OnNewFolderDepth() : -1; }
  std::int32_t DroppedFolderDepth() const {
    return OnDroppedFolderDepth ? OnDroppedFolderDepth() : -1;
  }

  TDirFolderList& FFolders;
  IMessages& FMessages;
};

}  // namespace lw
