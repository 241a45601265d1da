#pragma once
// The rules of the column page: two lists, the available columns and the chosen ones, the
// moves between them, the order of the chosen list, the sort column with its marker, the
// search box of the available list and the incremental search of the chosen list. The window
// shows these lists and forwards its actions here; it keeps only the selection.

#include <string>
#include <string_view>
#include <vector>

#include "columns/FileSelType.h"

namespace lw {

/// One row of either list: the column, its list caption and its category.
struct ColumnListEntry {
  TFileSelType Value = fstNone;
  std::string Caption;   ///< FileSelTypeToCaption with the current sort column
  std::string Category;
};

using ColumnList = std::vector<ColumnListEntry>;

/// Index of the first entry holding `value`, or -1.
int LvIndexOfFileSelType(const ColumnList& list, TFileSelType value);

/// Fills `toInsert` (cleared first) with the catalogue in the order the lists offer it:
/// names with extension before those without, dates before their times. A non-empty `filter`
/// keeps only entries whose list caption or category contains it (letter case ignored);
/// entries already in `toCheck` (when given) are left out.
void AddFields(ColumnList& toInsert, const ColumnList* toCheck, std::string_view filter,
               TFileSelType sortField, bool sortAsc);

/// The catalogue values in the order AddFields offers them (101 values, fstNone left out).
const std::vector<TFileSelType>& ColumnOfferOrder();

/// The two lists of the column page and their actions. Selections are given as indexes into
/// the list concerned (any order, repeats ignored).
class ColumnPicker {
 public:
  /// Both lists as after "Alle entfernen": every column available, none chosen.
  ColumnPicker();

  const ColumnList& Available() const { return FAvailable; }
  const ColumnList& Chosen() const { return FChosen; }
  /// The chosen columns in their order.
  std::vector<TFileSelType> ChosenValues() const;

  TFileSelType SortField() const { return FSortField; }
  bool SortAsc() const { return FSortAsc; }
  const std::string& Filter() const { return FFilter; }

  /// Loads a selection (settings file or column template): the chosen list becomes `values`
  /// (repeats and fstNone dropped), the available list the remaining columns matching the
  /// filter; the sort column and direction are taken as given.
  void Load(const std::vector<TFileSelType>& values, TFileSelType sortField, bool sortAsc);

  /// Text of the available list's search box: refills that list with the matching columns
  /// that are not chosen.
  void SetFilter(std::string_view text);

  // --- actions ("Alle übernehmen", "Auswahl übernehmen", "Auswahl entfernen", "Alle entfernen")
  /// The chosen list becomes every column matching the filter, in catalogue order (previous
  /// order and non-matching chosen columns are dropped); the available list is emptied.
  void AddAll();
  /// Moves the selected available entries to the end of the chosen list, in their order.
  void AddSelected(const std::vector<int>& availableSelection);
  /// Moves the selected chosen entries to the end of the available list. When the sort
  /// column goes with them, there is no sort column any more.
  void RemoveSelected(const std::vector<int>& chosenSelection);
  /// Empties the chosen list, drops the sort column and refills the available list.
  void RemoveAll();

  /// "Hoch" / "Runter": moves the selected chosen entries one place; the selection is updated
  /// to follow them. False (nothing moved) when the move is not possible.
  bool MoveUp(std::vector<int>& chosenSelection);
  bool MoveDown(std::vector<int>& chosenSelection);
  bool CanMoveUp(const std::vector<int>& chosenSelection) const;
  bool CanMoveDown(const std::vector<int>& chosenSelection) const;

  // --- drag and drop; `dropIndex` is the entry under the drop point, -1 for none (the end)
  /// Available entries dropped on the chosen list: inserted after the drop entry.
  void DropOnChosen(const std::vector<int>& availableSelection, int dropIndex);
  /// Chosen entries dropped on the chosen list: moved to the drop point.
  void ReorderChosen(const std::vector<int>& chosenSelection, int dropIndex);
  /// Chosen entries dropped on the available list: inserted after the drop entry.
  void DropOnAvailable(const std::vector<int>& chosenSelection, int dropIndex);

  // --- sort column ("Aufsteigend A-Z", "Abzeigend Z-A", "Unsortiert (schneller)")
  /// Makes the chosen entry the sort column (fstNone for an index out of range).
  void SortAZ(int chosenIndex);
  void SortZA(int chosenIndex);
  void SortNone();

  /// Header click on the available list (0 "Feld", 1 "Kategorie"): sorts by that column;
  /// clicking the current sort column again toggles its direction.
  void SortAvailableBy(int column);
  /// The available list's sort column (-1 while it was never sorted) and its direction.
  int AvailableSortColumn() const { return FAvailSortColumn; }
  bool AvailableSortAscending(int column) const { return FAvailAsc[column == 1 ? 1 : 0]; }

  // --- enabled states
  bool CanAddAll() const { return !FAvailable.empty(); }
  bool CanRemoveAll() const { return !FChosen.empty(); }
  static bool HasSelection(const std::vector<int>& selection) { return !selection.empty(); }

  // --- incremental search of the chosen list
  /// The first chosen entry after `after` (wrapping round to the start) whose caption
  /// contains `text` (letter case ignored); -1 when none does. after = -1 searches from the
  /// top.
  int FindChosen(std::string_view text, int after) const;
  /// How many chosen entries match `text`.
  int CountChosenMatches(std::string_view text) const;

 private:
  void Recaption(ColumnList& list) const;
  void SortAvailable();
  void RefillAvailable();
  ColumnListEntry Make(TFileSelType value) const;
  // Removes the selected entries from `list` and returns them in list order.
  static ColumnList Take(ColumnList& list, const std::vector<int>& selection);
  void ClearSortFieldIfAvailable();

  ColumnList FAvailable;
  ColumnList FChosen;
  TFileSelType FSortField = fstNone;
  bool FSortAsc = true;
  std::string FFilter;
  int FAvailSortColumn = -1;
  bool FAvailAsc[2] = {true, true};
};

}  // namespace lw
