/*
 * A page of two lists, the fields available and the fields chosen for the listing, that edits
 * FListing.Columns and redraws from it. Buttons, menus, double clicks, keys and drag and drop each
 * call a Columns method with row indexes taken from the current selection, then Refresh, which
 * rebuilds both lists from the model, shows the note according to the layout and updates which
 * buttons are enabled. The indexes passed are positions in the lists as last filled, so the lists
 * must be refilled after every model change. Drops are handled in eventFilter on the viewports;
 * the views never move items themselves.
 */
#include "gui/ColumnsPage.h"

#include <QApplication>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/Listing.h"
#include "app/WizardRules.h"
#include "gui/ProfileManageDialog.h"
#include "gui/QtMessages.h"
#include "gui/Widgets.h"

namespace lw {
namespace {

QTreeWidget* MakeList(QWidget* parent, const QString& name) {
  auto* list = Named(new QTreeWidget(parent), name);
  list->setColumnCount(2);
  list->setHeaderLabels({QStringLiteral("Feld"), QStringLiteral("Kategorie")});
  list->setColumnWidth(0, 150);
  list->setColumnWidth(1, 120);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Drag and drop is enabled on view and viewport so that drag events reach the viewport, where
  // eventFilter takes them over.
  list->setDragEnabled(true);
  list->setAcceptDrops(true);
  list->viewport()->setAcceptDrops(true);
  list->setDragDropMode(QAbstractItemView::DragDrop);
  list->setDefaultDropAction(Qt::MoveAction);
  list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  // Without this the category column would stretch as well.
  list->header()->setStretchLastSection(false);
  return list;
}

}  // namespace

ColumnsPage::ColumnsPage(TListing& listing, QWidget* parent) : QWidget(parent), FListing(listing) {
  auto* grid = new QGridLayout(this);

  auto* availableBox = new QGroupBox(QStringLiteral("Verfügbare Spalten"), this);
  auto* al = new QVBoxLayout(availableBox);
  FSearch = Named(new QLineEdit(availableBox), QStringLiteral("Suchen"));
  FSearch->setPlaceholderText(QStringLiteral("Suchen"));
  FSearch->setClearButtonEnabled(true);
  FAvailable = MakeList(availableBox, QStringLiteral("Verfügbare Spalten"));
  FAvailable->header()->setSectionsClickable(true);
  al->addWidget(FSearch);
  al->addWidget(FAvailable, 1);
  connect(FSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The filter is set on the model; Refresh then refills both lists from it.
    FListing.Columns.SetFilter(S(text));
    Refresh();
  });
  connect(FAvailable->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // Sorting is done by the model; the header only shows the direction the model reports.
    FListing.Columns.SortAvailableBy(column);
    FAvailable->header()->setSortIndicatorShown(true);
    FAvailable->header()->setSortIndicator(
        column, FListing.Columns.AvailableSortAscending(column) ? Qt::AscendingOrder : Qt::DescendingOrder);
    Refresh();
  });
  connect(FAvailable, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });

  auto* middle = new QVBoxLayout;
  middle->addStretch();
  FAddAll = MakeButton(QStringLiteral("Alle übernehmen"), this, [this] {
    FListing.Columns.AddAll();
    Refresh();
  });
  FAddSel = MakeButton(QStringLiteral("Auswahl &übernehmen"), this, [this] { AddSelected(); });
  FRemoveSel = MakeButton(QStringLiteral("Auswahl &entfernen"), this, [this] { RemoveSelected(); });
  FRemoveAll = MakeButton(QStringLiteral("Alle entfernen   "), this, [this] {
    FListing.Columns.RemoveAll();
    Refresh();
  });
  for (QPushButton* b : {FAddAll, FAddSel, FRemoveSel, FRemoveAll}) middle->addWidget(b);
  middle->addStretch();

  auto* chosenBox = new QGroupBox(QStringLiteral("Spalten zum Auflisten"), this);
  auto* cl = new QGridLayout(chosenBox);
  FFind = Named(new QLineEdit(chosenBox), QStringLiteral("In Spalten zum Auflisten suchen"));
  FFind->setPlaceholderText(QStringLiteral("Suchen"));
  FFind->setClearButtonEnabled(true);
  FChosen = MakeList(chosenBox, QStringLiteral("Spalten zum Auflisten"));
  connect(FChosen, &QTreeWidget::itemDoubleClicked, this, [this] { RemoveSelected(); });
  // textEdited fires only on typing, searching again from the current row; Return moves on to the
  // next match.
  connect(FFind, &QLineEdit::textEdited, this, [this] { FindNext(true); });
  connect(FFind, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
  FUp = MakeButton(QStringLiteral("&Hoch"), chosenBox, [this] { Move(true); });
  FDown = MakeButton(QStringLiteral("&Runter"), chosenBox, [this] { Move(false); });
  FSort = Named(new QPushButton(QStringLiteral("&Sortieren nach"), chosenBox), QStringLiteral("Sortieren nach"));
  auto* sortMenu = new QMenu(FSort);
  sortMenu->addAction(QStringLiteral("Aufsteigend A-Z"), this, [this] {
    // Passes a single index, the one SelectedChosen picks.
    FListing.Columns.SortAZ(SelectedChosen());
    Refresh();
  });
  sortMenu->addAction(QStringLiteral("Abzeigend Z-A"), this, [this] {
    FListing.Columns.SortZA(SelectedChosen());
    Refresh();
  });
  sortMenu->addAction(QStringLiteral("Unsortiert (schneller)"), this, [this] {
    FListing.Columns.SortNone();
    Refresh();
  });
  FSort->setMenu(sortMenu);
  FTemplates = Named(new QPushButton(QStringLiteral("&Vorlage"), chosenBox), QStringLiteral("Vorlage"));
  FTemplateMenu = new QMenu(FTemplates);
  // Rebuilt each time it opens, so profiles and the checked one are current.
  connect(FTemplateMenu, &QMenu::aboutToShow, this, [this] { FillTemplateMenu(); });
  FTemplates->setMenu(FTemplateMenu);
  cl->addWidget(FFind, 0, 0);
  cl->addWidget(FChosen, 1, 0, 6, 1);
  cl->addWidget(FUp, 1, 1);
  cl->addWidget(FDown, 2, 1);
  cl->addWidget(FSort, 4, 1);
  cl->addWidget(FTemplates, 5, 1);
  cl->setRowStretch(6, 1);

  FNote = Named(new QLabel(Q(wizard_text::kColumnsNote), this), QStringLiteral("Hinweis"));
  FNote->setWordWrap(true);
  FNote->setStyleSheet(QStringLiteral("QLabel { color: palette(highlight); font-weight: bold; }"));

  grid->addWidget(availableBox, 0, 0);
  grid->addLayout(middle, 0, 1);
  grid->addWidget(chosenBox, 0, 2);
  grid->addWidget(FNote, 1, 0, 1, 3);
  // The chosen side also carries its buttons: it gets the larger share.
  grid->setColumnStretch(0, 5);
  grid->setColumnStretch(2, 6);

  for (QTreeWidget* list : {FAvailable, FChosen}) {
    // Key presses arrive at the list, drag events at its viewport, so both are filtered.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateEnabling(); });
  }
  Refresh();
}

std::vector<int> ColumnsPage::Selection(const QTreeWidget* list) {
  std::vector<int> out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) out.push_back(i);
  return out;
}

void ColumnsPage::Select(QTreeWidget* list, const std::vector<int>& rows) {
  list->clearSelection();
  for (int i : rows)
    if (QTreeWidgetItem* item = list->topLevelItem(i)) {
      item->setSelected(true);
      // Moves the focus without altering the selection; the last row given ends up current.
      list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
}

void ColumnsPage::FillList(QTreeWidget* list, const ColumnList& rows) {
  list->clear();
  for (const ColumnListEntry& e : rows) {
    auto* item = new QTreeWidgetItem(list, {Q(e.Caption), Q(e.Category)});
    // Column 0 keeps the model value in Qt::UserRole.
    item->setData(0, Qt::UserRole, static_cast<int>(e.Value));
  }
}

void ColumnsPage::Refresh() {
  FillList(FAvailable, FListing.Columns.Available());
  FillList(FChosen, FListing.Columns.Chosen());
  FNote->setVisible(LayoutPageEnabling(FListing.Layout).ColumnsNoteVisible);
  // The rows were rebuilt, so the last match position is stale.
  FFindAt = -1;
  UpdateEnabling();
}

int ColumnsPage::SelectedChosen() const {
  // The focused entry when it is selected, else the first selected one.
  QTreeWidgetItem* current = FChosen->currentItem();
  // Used by the sort actions as their starting row.
  if (current && current->isSelected()) return FChosen->indexOfTopLevelItem(current);
  const auto sel = Selection(FChosen);
  return sel.empty() ? -1 : sel.front();
}

void ColumnsPage::UpdateEnabling() {
  const auto chosenSel = Selection(FChosen);
  FAddAll->setEnabled(FListing.Columns.CanAddAll());
  FRemoveAll->setEnabled(FListing.Columns.CanRemoveAll());
  FAddSel->setEnabled(!Selection(FAvailable).empty());
  FRemoveSel->setEnabled(!chosenSel.empty());
  FSort->setEnabled(!chosenSel.empty());
  FUp->setEnabled(!chosenSel.empty() && FListing.Columns.CanMoveUp(chosenSel));
  FDown->setEnabled(!chosenSel.empty() && FListing.Columns.CanMoveDown(chosenSel));
}

void ColumnsPage::AddSelected() {
  const auto sel = Selection(FAvailable);
  if (sel.empty()) return;
  // The entries the chosen list grows by are selected, counted from its old end; e.g. 3 chosen and
  // 2 added select rows 3 and 4.
  const int before = static_cast<int>(FListing.Columns.Chosen().size());
  FListing.Columns.AddSelected(sel);
  Refresh();
  std::vector<int> added;
  for (int i = before; i < static_cast<int>(FListing.Columns.Chosen().size()); ++i) added.push_back(i);
  Select(FChosen, added);
}

void ColumnsPage::RemoveSelected() {
  const auto sel = Selection(FChosen);
  if (sel.empty()) return;
  FListing.Columns.RemoveSelected(sel);
  Refresh();
}

void ColumnsPage::Move(bool up) {
  auto sel = Selection(FChosen);
  // Refresh only when the model moved something.
  if (!(up ? FListing.Columns.MoveUp(sel) : FListing.Columns.MoveDown(sel))) return;
  Refresh();
  // Refresh cleared the selection; reselecting lets the moved rows be moved again.
  Select(FChosen, sel);
  UpdateEnabling();
}

void ColumnsPage::FindNext(bool fromStart) {
  const std::string text = S(FFind->text());
  if (text.empty()) return;
  QTreeWidgetItem* current = FChosen->currentItem();
  // `after` is the row the search starts after. From the start with no current row it is -1;
  // otherwise it is the current row, or FFindAt when no row is current.
  int after = fromStart ? -1 : (current ? FChosen->indexOfTopLevelItem(current) : FFindAt);
  // Typing searches from the current row itself: current row 4 gives after = 3, so row 4 can match
  // again, while Return gives after = 4.
  if (fromStart && current) after = FChosen->indexOfTopLevelItem(current) - 1;
  const int found = FListing.Columns.FindChosen(text, after);
  if (found < 0) {
    QApplication::beep();
    // The reddened field marks the miss until a later search finds something.
    FFind->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    return;
  }
  FFind->setStyleSheet({});
  FFindAt = found;
  Select(FChosen, {found});
  FChosen->scrollToItem(FChosen->topLevelItem(found));
}

void ColumnsPage::FillTemplateMenu() {
  FTemplateMenu->clear();
  TLmProfileMgr& manager = FListing.ColTemplates.Manager();
  for (const ProfileMenuItem& item : manager.MenuItems()) {
    switch (item.Type) {
      case ProfileMenuItem::Kind::Manage:
        // The lambda holds `manager` by reference, so the manager must outlive the menu's actions.
        FTemplateMenu->addAction(Q(item.Caption), this, [this, &manager] {
          // The templates are kept in the program settings: what "OK" took is saved at once.
          if (ShowProfileManager(this, manager)) FListing.SaveSettings();
          Refresh();
        });
        break;
      case ProfileMenuItem::Kind::Separator:
        FTemplateMenu->addSeparator();
        break;
      case ProfileMenuItem::Kind::Profile: {
        QString caption = Q(item.Caption);
        // Doubled so Qt shows '&' instead of taking it as a shortcut marker.
        caption.replace('&', QStringLiteral("&&"));
        QAction* action = FTemplateMenu->addAction(caption, this, [this, &manager, index = item.ProfileIndex] {
          manager.ProfileUseFromMenu(index);
          Refresh();
        });
        action->setCheckable(true);
        action->setChecked(item.Checked);
        break;
      }
    }
  }
}

bool ColumnsPage::eventFilter(QObject* watched, QEvent* event) {
  // Viewports carry drag events; the list widgets themselves carry keys.
  const bool availableView = watched == FAvailable->viewport();
  const bool chosenView = watched == FChosen->viewport();
  if (availableView || chosenView) {
    QTreeWidget* target = availableView ? FAvailable : FChosen;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* e = static_cast<QDropEvent*>(event);
      // Only drags from the chosen list (onto either list) or from available onto chosen are
      // accepted; a drag within the available list is refused. Returning true keeps the view's own
      // handling out.
      const bool ok = e->source() == FChosen || (chosenView && e->source() == FAvailable);
      if (ok) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
      } else {
        e->ignore();
      }
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(event);
      QTreeWidgetItem* under = target->itemAt(e->position().toPoint());
      // -1 when dropped on empty space below the rows.
      const int dropIndex = under ? target->indexOfTopLevelItem(under) : -1;
      if (chosenView && e->source() == FAvailable)
        FListing.Columns.DropOnChosen(Selection(FAvailable), dropIndex);
      else if (chosenView && e->source() == FChosen)
        FListing.Columns.ReorderChosen(Selection(FChosen), dropIndex);
      else if (availableView && e->source() == FChosen)
        FListing.Columns.DropOnAvailable(Selection(FChosen), dropIndex);
      // The lists are rebuilt from the model; the view must not move items itself.
      e->setDropAction(Qt::CopyAction);
      e->accept();
      Refresh();
      return true;
    }
  } else if ((watched == FAvailable || watched == FChosen) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Delete moves the selection to the other side: from available it adds, from chosen it
    // removes.
    if (key->key() == Qt::Key_Delete) {
      if (watched == FAvailable) AddSelected();
      else RemoveSelected();
      return true;
    }
    if (watched == FChosen && (key->text() == QStringLiteral("-") || key->text() == QStringLiteral("+"))) {
      // '-' moves the selected rows up, '+' down; other keys go on to the default handling.
      Move(key->text() == QStringLiteral("-"));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lw
