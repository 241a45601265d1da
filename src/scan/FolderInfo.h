#pragma once
// The folder-statistics tree a search builds: per walked folder the matching files and their
// bytes, with and without the folders below it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

class TFolderInfo;

/// Natural order of file names: digit runs by numeric value, letters with case ignored, as a
/// file manager sorts names. Negative, zero or positive.
int CompareLogicalNames(std::string_view a, std::string_view b);

/// Owning list of folder nodes (the children of one node).
class TFolderInfoList {
 public:
  std::size_t Count() const { return FItems.size(); }
  bool Empty() const { return FItems.empty(); }
  TFolderInfo* operator[](std::size_t i) const { return FItems[i].get(); }
  TFolderInfo* Items(std::size_t i) const { return FItems[i].get(); }

  /// Appends a node (taking ownership) and returns it.
  TFolderInfo* Add(std::unique_ptr<TFolderInfo> node);
  /// Frees every node and everything below them.
  void Clear();
  /// Orders the nodes by FDir in natural file-name order, then every node's children the
  /// same way, down the whole tree.
  void Sort();
  /// Frees the nodes for which `remove` answers true (with their subtrees), keeping the order
  /// of the others.
  template <typename Pred>
  void RemoveIf(Pred remove);

 private:
  friend class TFolderInfo;
  void Renumber();
  std::vector<std::unique_ptr<TFolderInfo>> FItems;
};

/// One folder of the tree.
class TFolderInfo {
 public:
  std::int64_t FFiles = 0;             ///< matching files directly in this folder
  std::int64_t FSize = 0;              ///< their bytes
  std::string FDir;                    ///< display name (set by the search run)
  std::string FDirFull;                ///< full path with a trailing "/" ("ROOT" for the root)
  std::int32_t FDepth = 0;             ///< 0 for a location, 1 below it, ...
  TFolderInfo* FParent = nullptr;      ///< none for the root
  TFolderInfoList FChilds;             ///< owned child nodes
  std::int64_t FSizeWithSubDirs = 0;   ///< bytes of matching files here and below
  std::int64_t FFilesWithSubDirs = 0;  ///< matching files here and below
  bool FVisible = true;                ///< within its location's depth

  /// Pre-order successor: the first child, else the next sibling of this node or of its
  /// nearest ancestor that has one; nullptr at the end.
  TFolderInfo* GetNext() const;
  /// The node after this one in its parent's child list, or nullptr.
  TFolderInfo* GetNextSibling() const;
  bool IsFirstChild() const { return FParent && FIndex == 0; }

 private:
  friend class TFolderInfoList;
  std::size_t FIndex = 0;  // position in the parent's child list
};

template <typename Pred>
void TFolderInfoList::RemoveIf(Pred remove) {
  std::erase_if(FItems, [&](const std::unique_ptr<TFolderInfo>& n) { return remove(*n); });
  Renumber();
}

}  // namespace lw
