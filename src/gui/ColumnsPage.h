#pragma once
// The page "Spalten": the available columns with their search box and the chosen columns with
// their incremental search, the moves between them (buttons, double click, Delete, drag and
// drop), the order, the sort menu, the template menu and the note shown when the layout lists
// no files. The rules live in ColumnPicker and TColumnTemplates.

#include <QWidget>

#include <vector>

#include "columns/ColumnPicker.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace lw {

class TListing;

class ColumnsPage : public QWidget {
  Q_OBJECT
 public:
  ColumnsPage(TListing& listing, QWidget* parent);
  /// Shows both lists and the note.
  void Refresh();

  QLineEdit* AvailableSearch() const { return FSearch; }
  QTreeWidget* AvailableList() const { return FAvailable; }
  QTreeWidget* ChosenList() const { return FChosen; }
  QLabel* Note() const { return FNote; }
  /// The menu of "Vorlage" (filled each time it opens).
  QMenu* TemplateMenu() const { return FTemplateMenu; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static std::vector<int> Selection(const QTreeWidget* list);
  static void Select(QTreeWidget* list, const std::vector<int>& rows);
  static void FillList(QTreeWidget* list, const ColumnList& rows);
  void UpdateEnabling();
  /// The chosen column the sort menu applies to; -1 for none.
  int SelectedChosen() const;
  void AddSelected();
  void RemoveSelected();
  void Move(bool up);
  void FindNext(bool fromStart);
  void FillTemplateMenu();

  TListing& FListing;
  QLineEdit* FSearch;
  QTreeWidget* FAvailable;
  QTreeWidget* FChosen;
  QLineEdit* FFind;
  QPushButton* FAddAll;
  QPushButton* FAddSel;
  QPushButton* FRemoveSel;
  QPushButton* FRemoveAll;
  QPushButton* FUp;
  QPushButton* FDown;
  QPushButton* FSort;
  QPushButton* FTemplates;
  QMenu* FTemplateMenu;
  QLabel* FNote;
  int FFindAt = -1;
};

}  // namespace lw
