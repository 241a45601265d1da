/*
 * Implements the owning child lists and the walk order of the folder tree. Each node stores its
 * own position in its parent's list (FIndex), and GetNextSibling and GetNext read it, so Add and
 * Renumber must keep it current after every append, sort or removal. Clear and Sort use explicit
 * work lists instead of recursion, so a tree of any depth needs no deep call stack.
 */
#include "scan/FolderInfo.h"

#include <algorithm>

#include "foundation/NaturalCompare.h"

namespace lw {

int CompareLogicalNames(std::string_view a, std::string_view b) { return NaturalCompare(a, b); }

TFolderInfo* TFolderInfoList::Add(std::unique_ptr<TFolderInfo> node) {
  node->FIndex = FItems.size();
  FItems.push_back(std::move(node));
  return FItems.back().get();
}

void TFolderInfoList::Clear() {
  // Free deep trees level by level so the destructor chain never recurses deeply.
  std::vector<std::unique_ptr<TFolderInfo>> pending = std::move(FItems);
  // The moved-from vector is only valid, not known to be empty, so it is emptied explicitly.
  FItems.clear();
  while (!pending.empty()) {
    std::unique_ptr<TFolderInfo> node = std::move(pending.back());
    pending.pop_back();
    // Children are moved out before the node is destroyed, so each destructor only ever frees one
    // node with an empty child list.
    for (auto& child : node->FChilds.FItems) pending.push_back(std::move(child));
    node->FChilds.FItems.clear();
  }
}

void TFolderInfoList::Renumber() {
  for (std::size_t i = 0; i < FItems.size(); ++i) FItems[i]->FIndex = i;
}

void TFolderInfoList::Sort() {
  std::vector<TFolderInfoList*> lists{this};
  while (!lists.empty()) {
    TFolderInfoList* list = lists.back();
    lists.pop_back();
    // Stable sort keeps equal names in their insertion order; Renumber then refreshes the
    // positions that sibling lookups depend on.
    std::stable_sort(list->FItems.begin(), list->FItems.end(),
                     [](const auto& x, const auto& y) { return CompareLogicalNames(x->FDir, y->FDir) < 0; });
    list->Renumber();
    for (auto& node : list->FItems) lists.push_back(&node->FChilds);
  }
}

TFolderInfo* TFolderInfo::GetNextSibling() const {
  if (!FParent) return nullptr;
  const auto& siblings = FParent->FChilds;
  return FIndex + 1 < siblings.Count() ? siblings[FIndex + 1] : nullptr;
}

TFolderInfo* TFolderInfo::GetNext() const {
  // Pre-order: for root children A(A1) and B, the order from A is A, A1, B, then nullptr.
  if (!FChilds.Empty()) return FChilds[0];
  for (const TFolderInfo* node = this; node; node = node->FParent)
    if (TFolderInfo* next = node->GetNextSibling()) return next;
  return nullptr;
}

}  // namespace lw
