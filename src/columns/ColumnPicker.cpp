/*
 * Keeps the available and chosen column lists of the column page in step, so that no column
 * appears in both. RefillAvailable rebuilds the available list from the catalogue through
 * AddFields whenever the chosen list, the filter or the loaded state changes, then applies the
 * header sort. Moves between the lists go through Take, which removes the selected rows by index
 * and returns them in list order for insertion. Captions depend on the sort column and direction,
 * so every change to those recaptions the list concerned. Drops remember the target row by its
 * column value, so the insertion point is found again after indexes shift.
 */
#include "columns/ColumnPicker.h"

#include <algorithm>

#include "foundation/NaturalCompare.h"

namespace lw {
namespace {

// Turns a selection into valid, ascending, distinct indexes: {3, 1, 3, 9} with count 4 becomes {1,
// 3}. Callers rely on this before indexing a list.
std::vector<int> Normalized(const std::vector<int>& selection, int count) {
  std::vector<int> out;
  for (int i : selection)
    if (i >= 0 && i < count) out.push_back(i);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

const std::vector<TFileSelType>& ColumnOfferOrder() {
  static const std::vector<TFileSelType> order = [] {
    std::vector<TFileSelType> v;
    for (int i : {2, 7, 1, 6, 3, 5, 8, 4, 9, 10, 11, 12, 13, 14, 16, 15, 18, 17, 20, 19})
      v.push_back(static_cast<TFileSelType>(i));
    for (int i = 21; i <= 89; ++i) v.push_back(static_cast<TFileSelType>(i));
    for (int i : {91, 90, 93, 92}) v.push_back(static_cast<TFileSelType>(i));
    for (int i = 94; i <= 101; ++i) v.push_back(static_cast<TFileSelType>(i));
    return v;
  }();
  return order;
}

int LvIndexOfFileSelType(const ColumnList& list, TFileSelType value) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Value == value) return static_cast<int>(i);
  return -1;
}

void AddFields(ColumnList& toInsert, const ColumnList* toCheck, std::string_view filter,
               TFileSelType sortField, bool sortAsc) {
  toInsert.clear();
  for (TFileSelType value : ColumnOfferOrder()) {
    // Values the catalogue does not accept are skipped, so the offer order may list more values
    // than are offered.
    if (!IsValidFileSelType(value)) continue;
    // The caption is built with the caller's sort column and direction, so it matches the current
    // sort state.
    ColumnListEntry entry{value, FileSelTypeToCaption(value, sortField, sortAsc),
                          std::string(FileSelTypeToCategory(value))};
    // An empty filter keeps every row; otherwise a row stays when either its caption or its
    // category contains the text.
    if (!filter.empty() && !ContainsText(entry.Caption, filter) &&
        !ContainsText(entry.Category, filter))
      continue;
    // With toCheck null, as AddAll passes it, columns are offered whether chosen or not.
    if (toCheck && LvIndexOfFileSelType(*toCheck, value) >= 0) continue;
    toInsert.push_back(std::move(entry));
  }
}

// With nothing chosen and an empty filter, every valid column becomes available; FAvailSortColumn
// starts at -1, so the rows keep offer order.
ColumnPicker::ColumnPicker() { RefillAvailable(); }

ColumnListEntry ColumnPicker::Make(TFileSelType value) const {
  return {value, FileSelTypeToCaption(value, FSortField, FSortAsc),
          std::string(FileSelTypeToCategory(value))};
}

std::vector<TFileSelType> ColumnPicker::ChosenValues() const {
  std::vector<TFileSelType> out;
  for (const auto& e : FChosen) out.push_back(e.Value);
  return out;
}

// Captions embed the sort state, so this must follow any change to FSortField or FSortAsc for the
// list it concerns.
void ColumnPicker::Recaption(ColumnList& list) const {
  for (auto& e : list) e.Caption = FileSelTypeToCaption(e.Value, FSortField, FSortAsc);
}

void ColumnPicker::RefillAvailable() {
  AddFields(FAvailable, &FChosen, FFilter, FSortField, FSortAsc);
  SortAvailable();
}

void ColumnPicker::Load(const std::vector<TFileSelType>& values, TFileSelType sortField,
                        bool sortAsc) {
  // An invalid sort column is stored as fstNone; it is not checked against `values`.
  FSortField = IsValidFileSelType(sortField) ? sortField : fstNone;
  FSortAsc = sortAsc;
  FChosen.clear();
  for (TFileSelType v : values) {
    // The linear lookup drops repeats and keeps the first position, so {5, 2, 5} loads as {5, 2}.
    if (v == fstNone || !IsValidFileSelType(v) || LvIndexOfFileSelType(FChosen, v) >= 0) continue;
    FChosen.push_back(Make(v));
  }
  RefillAvailable();
}

void ColumnPicker::SetFilter(std::string_view text) {
  FFilter = text;
  RefillAvailable();
}

void ColumnPicker::AddAll() {
  FAvailable.clear();
  AddFields(FChosen, nullptr, FFilter, FSortField, FSortAsc);
}

ColumnList ColumnPicker::Take(ColumnList& list, const std::vector<int>& selection) {
  const std::vector<int> sel = Normalized(selection, static_cast<int>(list.size()));
  ColumnList taken;
  for (int i : sel) taken.push_back(list[static_cast<std::size_t>(i)]);
  // Erasing from the highest index down keeps the lower indexes pointing at the rows they named.
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) list.erase(list.begin() + *it);
  return taken;
}

void ColumnPicker::AddSelected(const std::vector<int>& availableSelection) {
  DropOnChosen(availableSelection, -1);
}

void ColumnPicker::ClearSortFieldIfAvailable() {
  // The sort column is cleared only when it now sits in the available list; those rows are
  // recaptioned because they were captioned with the old sort column.
  const int i = LvIndexOfFileSelType(FAvailable, FSortField);
  if (FSortField == fstNone || i < 0) return;
  FSortField = fstNone;
  Recaption(FAvailable);
}

void ColumnPicker::RemoveSelected(const std::vector<int>& chosenSelection) {
  DropOnAvailable(chosenSelection, -1);
}

void ColumnPicker::RemoveAll() {
  FChosen.clear();
  // Cleared before the refill so the rebuilt captions no longer reflect it.
  FSortField = fstNone;
  RefillAvailable();
}

bool ColumnPicker::CanMoveUp(const std::vector<int>& chosenSelection) const {
  const auto sel = Normalized(chosenSelection, static_cast<int>(FChosen.size()));
  // The topmost selected row must not already be first, so i - 1 is valid for every row MoveUp
  // swaps.
  return !sel.empty() && sel.front() > 0;
}

bool ColumnPicker::CanMoveDown(const std::vector<int>& chosenSelection) const {
  const auto sel = Normalized(chosenSelection, static_cast<int>(FChosen.size()));
  return !sel.empty() && sel.back() < static_cast<int>(FChosen.size()) - 1;
}

bool ColumnPicker::MoveUp(std::vector<int>& chosenSelection) {
  if (!CanMoveUp(chosenSelection)) return false;
  auto sel = Normalized(chosenSelection, static_cast<int>(FChosen.size()));
  // Ascending order lets a block move as one: selection {1, 2} swaps rows 1 and 0, then 2 and 1,
  // and becomes {0, 1}.
  for (int& i : sel) {
    std::swap(FChosen[static_cast<std::size_t>(i)], FChosen[static_cast<std::size_t>(i - 1)]);
    --i;
  }
  chosenSelection = sel;
  return true;
}

bool ColumnPicker::MoveDown(std::vector<int>& chosenSelection) {
  if (!CanMoveDown(chosenSelection)) return false;
  auto sel = Normalized(chosenSelection, static_cast<int>(FChosen.size()));
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
    std::swap(FChosen[static_cast<std::size_t>(*it)], FChosen[static_cast<std::size_t>(*it + 1)]);
    ++*it;
  }
  chosenSelection = sel;
  return true;
}

void ColumnPicker::DropOnChosen(const std::vector<int>& availableSelection, int dropIndex) {
  // A drop index outside the chosen list means the end.
  const TFileSelType anchor =
      dropIndex >= 0 && dropIndex < static_cast<int>(FChosen.size())
          ? FChosen[static_cast<std::size_t>(dropIndex)].Value
          : fstNone;
  ColumnList moved = Take(FAvailable, availableSelection);
  // Dropping on row 0 of {A, B} puts the moved rows between A and B.
  const int at = anchor == fstNone ? static_cast<int>(FChosen.size())
                                   : LvIndexOfFileSelType(FChosen, anchor) + 1;
  FChosen.insert(FChosen.begin() + at, moved.begin(), moved.end());
}

void ColumnPicker::ReorderChosen(const std::vector<int>& chosenSelection, int dropIndex) {
  const auto sel = Normalized(chosenSelection, static_cast<int>(FChosen.size()));
  if (sel.empty()) return;
  // Dropped on one of the moved entries: the block lands where that entry stood.
  TFileSelType anchor = fstNone;
  bool before = false;
  if (dropIndex >= 0 && dropIndex < static_cast<int>(FChosen.size())) {
    anchor = FChosen[static_cast<std::size_t>(dropIndex)].Value;
    if (std::binary_search(sel.begin(), sel.end(), dropIndex)) {
      // Find the first entry after the drop point that is not moved, and insert before it.
      anchor = fstNone;
      for (int i = dropIndex + 1; i < static_cast<int>(FChosen.size()); ++i) {
        if (!std::binary_search(sel.begin(), sel.end(), i)) {
          anchor = FChosen[static_cast<std::size_t>(i)].Value;
          before = true;
          break;
        }
      }
    }
  }
  // Example: chosen {A, B, C, D, E}, selection {1, 2}, drop index 3. Anchor D; taking B and C
  // leaves {A, D, E}, D is at 1, so they go in at 2: {A, D, B, C, E}. Dropped on row 1 instead,
  // the anchor is D with `before` set, and the list is unchanged.
  ColumnList moved = Take(FChosen, sel);
  int at = static_cast<int>(FChosen.size());
  if (anchor != fstNone) at = LvIndexOfFileSelType(FChosen, anchor) + (before ? 0 : 1);
  FChosen.insert(FChosen.begin() + at, moved.begin(), moved.end());
}

void ColumnPicker::DropOnAvailable(const std::vector<int>& chosenSelection, int dropIndex) {
  const TFileSelType anchor =
      dropIndex >= 0 && dropIndex < static_cast<int>(FAvailable.size())
          ? FAvailable[static_cast<std::size_t>(dropIndex)].Value
          : fstNone;
  ColumnList moved = Take(FChosen, chosenSelection);
  const int at = anchor == fstNone ? static_cast<int>(FAvailable.size())
                                   : LvIndexOfFileSelType(FAvailable, anchor) + 1;
  FAvailable.insert(FAvailable.begin() + at, moved.begin(), moved.end());
  // Runs before SortAvailable so the sort compares the new captions.
  ClearSortFieldIfAvailable();
  // An active header sort overrides the insertion position; that position only holds while the
  // list was never sorted.
  SortAvailable();
}

void ColumnPicker::SortAZ(int chosenIndex) {
  FSortAsc = true;
  FSortField = chosenIndex >= 0 && chosenIndex < static_cast<int>(FChosen.size())
                   ? FChosen[static_cast<std::size_t>(chosenIndex)].Value
                   : fstNone;
  Recaption(FChosen);
}

void ColumnPicker::SortZA(int chosenIndex) {
  // The second recaption is needed because SortAZ captioned with ascending order.
  SortAZ(chosenIndex);
  FSortAsc = false;
  Recaption(FChosen);
}

void ColumnPicker::SortNone() {
  FSortAsc = true;
  FSortField = fstNone;
  Recaption(FChosen);
}

void ColumnPicker::SortAvailableBy(int column) {
  // Any column other than 1 counts as 0. Switching columns keeps that column's remembered
  // direction; only a repeat click toggles.
  column = column == 1 ? 1 : 0;
  if (column == FAvailSortColumn) FAvailAsc[column] = !FAvailAsc[column];
  FAvailSortColumn = column;
  SortAvailable();
}

void ColumnPicker::SortAvailable() {
  if (FAvailSortColumn < 0) return;
  const bool asc = FAvailAsc[FAvailSortColumn];
  // By category, "Dateien" comes first and entries of one category go by caption.
  const auto key = [&](const ColumnListEntry& e) {
    if (FAvailSortColumn == 0) return e.Caption;
    return (e.Category == "Dateien" ? "aa" + e.Category : e.Category) + e.Caption;
  };
  // Rows with equal keys keep their previous order in both directions, because descending inverts
  // the comparison rather than reversing the result.
  std::stable_sort(FAvailable.begin(), FAvailable.end(),
                   [&](const ColumnListEntry& a, const ColumnListEntry& b) {
                     const int c = NaturalCompare(key(a), key(b));
                     return asc ? c < 0 : c > 0;
                   });
}

int ColumnPicker::FindChosen(std::string_view text, int after) const {
  const int n = static_cast<int>(FChosen.size());
  if (n == 0 || text.empty()) return -1;
  if (after < -1 || after >= n) after = -1;
  // Each row is tried once, `after` itself last: with n = 5 and after = 3 the order is 4, 0, 1, 2,
  // 3.
  for (int k = 1; k <= n; ++k) {
    const int i = (after + k) % n;
    if (ContainsText(FChosen[static_cast<std::size_t>(i)].Caption, text)) return i;
  }
  return -1;
}

int ColumnPicker::CountChosenMatches(std::string_view text) const {
  if (text.empty()) return 0;
  int count = 0;
  for (const auto& e : FChosen)
    if (ContainsText(e.Caption, text)) ++count;
  return count;
}

}  // namespace lw
