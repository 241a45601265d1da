/*
 * Builds the folder page: a left group that offers folders from the clipboard, a typed path or a
 * folders-only file-system tree, and a right list of the chosen folders with buttons for removal,
 * order, depth and exclusion. Each change goes through FListing.FolderEditor or the WizardRules
 * helpers acting on FListing.FoldersUser, after which Refresh or RefreshRow repaints the list from
 * that collection. SelectionChanged derives button and control states from the current selection.
 * The FUpdating flag keeps the depth and exclusion handlers from writing back while the page
 * itself sets those controls. An event filter turns focus changes, drops and list keys into the
 * same add, remove and move actions.
 */
#include "gui/FolderPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QSplitter>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Listing.h"
#include "app/WizardRules.h"
#include "gui/QtMessages.h"
#include "gui/Widgets.h"
#include "platform/OpenFile.h"

namespace lw {
namespace {

// Paths are kept as std::string bytes in the listing; decodeName and encodeName convert them to
// and from QString with Qt's local file-name encoding, so paths pass between the widgets and the
// listing through these two helpers.
QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

/// The local paths of a text/uri-list; other URLs are left out.
std::vector<std::string> LocalPaths(const QMimeData* data) {
  std::vector<std::string> out;
  // Null data or data without URLs yields an empty list, so callers can pass clipboard or drop
  // contents without a null check.
  if (!data || !data->hasUrls()) return out;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) out.push_back(PathBytes(url.toLocalFile()));
  return out;
}

}  // namespace

FolderPage::FolderPage(TListing& listing, IMessages& messages, QWidget* parent)
    : QWidget(parent), FListing(listing), FMessages(messages) {
  auto* outer = new QHBoxLayout(this);
  FSplitter = new QSplitter(Qt::Horizontal, this);
  outer->addWidget(FSplitter);

  // --- left: "Verfügbare Ordner"
  auto* left = new QGroupBox(QStringLiteral("Verfügbare Ordner"), FSplitter);
  auto* l = new QVBoxLayout(left);
  FFromClipboard = Named(new QRadioButton(QStringLiteral("Aus &Zwischenablage"), left),
                         QStringLiteral("Aus Zwischenablage"));
  FFromField = Named(new QRadioButton(left), QStringLiteral("Pfad eingeben"));
  FPathEdit = Named(new QLineEdit(left), QStringLiteral("Pfad eingeben"));
  FPathEdit->setPlaceholderText(QStringLiteral("Pfad eingeben"));
  FPathEdit->setClearButtonEnabled(true);
  auto* fieldRow = new QHBoxLayout;
  fieldRow->addWidget(FFromField);
  fieldRow->addWidget(FPathEdit, 1);
  FFromTree = Named(new QRadioButton(QStringLiteral("Aus &Ordnerbaum"), left),
                    QStringLiteral("Aus Ordnerbaum"));
  FPlaces = Named(new QComboBox(left), QStringLiteral("Ort"));
  // The places list starts with the root and the home folder; each item's data holds the path that
  // activating it selects in the tree.
  FPlaces->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), QStringLiteral("/"), QStringLiteral("/"));
  FPlaces->addItem(style()->standardIcon(QStyle::SP_DirHomeIcon), QDir::homePath(), QDir::homePath());
  // Further places are mounted, ready volumes other than the root whose device lies under /dev/. A
  // volume whose display name differs from its root path is shown as, for example, Data
  // (/mnt/data); otherwise only the root path is shown.
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady() || volume.rootPath() == QStringLiteral("/")) continue;
    if (!volume.device().startsWith("/dev/")) continue;  // pseudo file systems
    const QString name = volume.displayName() == volume.rootPath()
                             ? volume.rootPath()
                             : volume.displayName() + QStringLiteral(" (") + volume.rootPath() + ')';
    FPlaces->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), name, volume.rootPath());
  }
  FTreeModel = new QFileSystemModel(this);
  // Only directories are listed, without the . and .. entries, and the model is read-only so the
  // tree cannot rename or move folders.
  FTreeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  FTreeModel->setReadOnly(true);
  FTreeModel->setRootPath(QStringLiteral("/"));
  FTree = Named(new QTreeView(left), QStringLiteral("Ordnerbaum"));
  FTree->setModel(FTreeModel);
  // Columns after the first (size, type, date) are hidden so the tree shows folder names only.
  for (int c = 1; c < FTreeModel->columnCount(); ++c) FTree->hideColumn(c);
  FTree->setHeaderHidden(true);
  // Dragging from the tree is allowed; the drop on the chosen list is recognised in eventFilter by
  // its source being FTree.
  FTree->setDragEnabled(true);
  FTree->setDragDropMode(QAbstractItemView::DragOnly);
  FPathBar = Named(new QLineEdit(left), QStringLiteral("Pfad"));
  FPathBar->setReadOnly(true);
  auto* addButton = MakeButton(QStringLiteral("Ordner &hinzufügen"), left, [this] { AddFolder(); });
  l->addWidget(FFromClipboard);
  l->addLayout(fieldRow);
  l->addWidget(FFromTree);
  l->addWidget(FPlaces);
  l->addWidget(FTree, 1);
  l->addWidget(FPathBar);
  l->addWidget(addButton);

  connect(FPlaces, &QComboBox::activated, this,
          [this](int i) { SelectTreeFolder(FPlaces->itemData(i).toString()); });
  // The read-only path bar mirrors the tree's current folder.
  connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            FPathBar->setText(FTreeModel->filePath(current));
          });
  // Both filters make focusing the field or the tree check its radio button, so a later AddFolder
  // uses that source.
  FPathEdit->installEventFilter(this);
  FTree->installEventFilter(this);
  // Enter in the path field selects the field as source before adding, even if another radio
  // button was checked.
  connect(FPathEdit, &QLineEdit::returnPressed, this, [this] {
    FFromField->setChecked(true);
    AddFolder();
  });

  // --- right: "Ausgewählte Ordner"
  auto* right = new QGroupBox(QStringLiteral("Ausgewählte Ordner"), FSplitter);
  auto* r = new QGridLayout(right);
  FList = Named(new QTreeWidget(right), QStringLiteral("Ausgewählte Ordner"));
  FList->setColumnCount(2);
  FList->setHeaderLabels({QStringLiteral("Ordner"), QStringLiteral("Unterordner")});
  FList->setRootIsDecorated(false);
  FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FList->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Drops arrive at the viewport, not the tree widget itself, so the viewport accepts drops and
  // gets the filter; the widget's own filter handles keys.
  FList->setAcceptDrops(true);
  FList->viewport()->setAcceptDrops(true);
  FList->viewport()->installEventFilter(this);
  FList->installEventFilter(this);
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  FList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  FList->header()->setStretchLastSection(false);
  connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(FList, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
  // A double-click edits that folder's path through EditFolderPath; only on a true result is that
  // one row repainted.
  connect(FList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const int index = FList->indexOfTopLevelItem(item);
    if (EditFolderPath(FListing.FoldersUser, index, FMessages)) RefreshRow(index);
  });
  connect(FList, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) { ListMenu(p); });

  auto* buttons = new QVBoxLayout;
  FRemove = MakeButton(QStringLiteral("Auswahl &entfernen"), right, [this] { RemoveSelected(); });
  FClear = MakeButton(QStringLiteral("Alle ent&fernen"), right, [this] {
    // When ClearAll returns false nothing is rebuilt.
    if (FListing.FolderEditor.ClearAll()) Refresh();
  });
  buttons->addWidget(FRemove);
  buttons->addWidget(FClear);
  auto* selection = new QGroupBox(QStringLiteral("Auswahl"), right);
  auto* sl = new QHBoxLayout(selection);
  sl->addWidget(MakeButton(QStringLiteral("Alle"), selection, [this] { FList->selectAll(); }));
  sl->addWidget(MakeButton(QStringLiteral("Keine"), selection, [this] { FList->clearSelection(); }));
  sl->addWidget(MakeButton(QStringLiteral("Umkehren"), selection, [this] {
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
      FList->topLevelItem(i)->setSelected(!FList->topLevelItem(i)->isSelected());
  }));
  auto* position = new QGroupBox(QStringLiteral("Position"), right);
  auto* pl = new QHBoxLayout(position);
  FUp = MakeButton(QStringLiteral("N&ach oben"), position, [this] { MoveSelected(-1); });
  FDown = MakeButton(QStringLiteral("Nach &unten"), position, [this] { MoveSelected(+1); });
  pl->addWidget(FUp);
  pl->addWidget(FDown);
  auto* depthBox = new QGroupBox(QStringLiteral("Unterordner auflisten"), right);
  auto* dl = new QVBoxLayout(depthBox);
  FDepth = new DepthSelector(depthBox);
  FDefaultLabel = new QLabel(depthBox);
  auto* defaultRow = new QHBoxLayout;
  defaultRow->addWidget(FDefaultLabel);
  defaultRow->addStretch();
  defaultRow->addWidget(MakeButton(QStringLiteral("&Vorgabe ändern"), depthBox,
                                   [this] { ChangeDefaultDepth(); }));
  dl->addWidget(FDepth);
  dl->addLayout(defaultRow);
  FIgnore = Named(new QCheckBox(QStringLiteral("Ordner aus&schließen"), right),
                  QStringLiteral("Ordner ausschließen"));
  // FUpdating is set while SelectionChanged pushes the selection's depth into the selector;
  // without the guard that push would write the depth back onto every selected folder.
  connect(FDepth, &DepthSelector::changed, this, [this] {
    if (FUpdating) return;
    SetSelectedDepth(FListing.FoldersUser, Selection(), FDepth->FolderDepth());
    for (int i : Selection()) RefreshRow(i);
  });
  // After storing the exclusion and repainting the rows, SelectionChanged recomputes the button
  // and control states from the changed folders.
  connect(FIgnore, &QCheckBox::toggled, this, [this](bool on) {
    if (FUpdating) return;
    SetSelectedIgnore(FListing.FoldersUser, Selection(), on);
    for (int i : Selection()) RefreshRow(i);
    SelectionChanged();
  });
  buttons->addWidget(selection);
  buttons->addWidget(position);
  buttons->addWidget(depthBox);
  buttons->addWidget(FIgnore);
  buttons->addStretch();
  r->addWidget(FList, 0, 0);
  r->addLayout(buttons, 0, 1);
  r->setColumnStretch(0, 1);

  // Extra width goes to the chosen-folders side; neither side can collapse, and the left side
  // keeps at least kMinDirSelWidth.
  FSplitter->setStretchFactor(0, 0);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setChildrenCollapsible(false);
  left->setMinimumWidth(TProgramSettings::kMinDirSelWidth);

  // Whenever the editor calls OnAdded the whole list is rebuilt; the index it passes is ignored.
  FListing.FolderEditor.OnAdded = [this](int) { Refresh(); };
  // The tree is the default source until LoadSourceChoice applies a stored one.
  FFromTree->setChecked(true);
  // The tree opens at the home folder, its parents unfolded.
  SelectTreeFolder(QDir::homePath());
  Refresh();
}

// The stored identifiers are compared exactly; any other value leaves the radio buttons as they
// are.
void FolderPage::LoadSourceChoice() {
  const std::string& from = FListing.Program.AddDirFrom;
  if (from == "rbAddDirFromClipboard") FFromClipboard->setChecked(true);
  else if (from == "rbAddDirFormField") FFromField->setChecked(true);
  else if (from == "rbAddDirFormTree") FFromTree->setChecked(true);
}

// Writes the identifiers LoadSourceChoice reads; with neither clipboard nor field checked, the
// tree identifier is stored.
void FolderPage::SaveSourceChoice() {
  FListing.Program.AddDirFrom = FFromClipboard->isChecked() ? "rbAddDirFromClipboard"
                                : FFromField->isChecked()   ? "rbAddDirFormField"
                                                            : "rbAddDirFormTree";
}

std::optional<std::string> FolderPage::TreeFolder() const {
  const QModelIndex current = FTree->currentIndex();
  // A current index that is not selected counts as no folder, so adding from the tree needs a
  // visible selection.
  if (!current.isValid() || !FTree->selectionModel()->isSelected(current)) return std::nullopt;
  return PathBytes(FTreeModel->filePath(current));
}

void FolderPage::SelectTreeFolder(const QString& path) {
  // A path the model does not know gives an invalid index and leaves the tree unchanged.
  const QModelIndex index = FTreeModel->index(path);
  if (!index.isValid()) return;
  // Every ancestor is expanded first so the target row is visible before it is made current and
  // scrolled to; the folder itself is expanded last to show its subfolders.
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
    FTree->expand(parent);
  FTree->setCurrentIndex(index);
  FTree->scrollTo(index);
  FTree->expand(index);
}

void FolderPage::AddFolder() {
  // Comparing the count before and after tells whether the chosen source added a row.
  const int before = FListing.FoldersUser.Count();
  if (FFromField->isChecked()) {
    // The typed text is cleared only when AddFromEdit reports success, so a rejected path stays in
    // the field for correction.
    if (FListing.FolderEditor.AddFromEdit(S(FPathEdit->text()))) FPathEdit->clear();
  } else if (FFromClipboard->isChecked()) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Both the clipboard's local file URLs and its plain text are handed over; without clipboard
    // data the text is empty.
    FListing.FolderEditor.AddFromClipboard(LocalPaths(data),
                                           data ? S(data->text()) : std::string());
  } else {
    FListing.FolderEditor.AddFromTree(TreeFolder());
  }
  // When the count changed the last row is selected; for example going from 3 to 4 folders selects
  // row 3.
  if (FListing.FoldersUser.Count() != before) SelectRows({FListing.FoldersUser.Count() - 1});
}

void FolderPage::DropMime(const QMimeData* data) {
  FListing.FolderEditor.AddDropped(LocalPaths(data));
}

bool FolderPage::eventFilter(QObject* watched, QEvent* event) {
  // Focus on the path field checks the field radio, focus on the tree checks the tree radio; the
  // event still goes on to the base handler.
  if ((watched == FPathEdit || watched == FTree) && event->type() == QEvent::FocusIn) {
    (watched == FPathEdit ? FFromField : FFromTree)->setChecked(true);
  } else if (FList && watched == FList->viewport()) {
    // Drag enter and move are accepted only when the data carries URLs; other drags fall through
    // to the default handling.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* e = static_cast<QDropEvent*>(event);
      if (e->mimeData()->hasUrls()) {
        e->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(event);
      // Any source other than the tree goes through DropMime. In both cases the drop is accepted
      // and consumed here.
      if (e->source() == FTree) {
        // A folder dragged from the tree: the tree's selection, with the default depth.
        if (const auto folder = TreeFolder())
          FListing.FolderEditor.AddFolder(*folder, FListing.Program.TreeSubDirsNew);
      } else {
        DropMime(e->mimeData());
      }
      e->acceptProposedAction();
      return true;
    }
  } else if (FList && watched == FList && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Delete removes the selected rows; the key is consumed so the tree widget does not handle it.
    if (key->key() == Qt::Key_Delete) {
      RemoveSelected();
      return true;
    }
    // The typed characters - and + move the selection up and down by one, like the Nach oben and
    // Nach unten buttons.
    if (key->text() == QStringLiteral("-") || key->text() == QStringLiteral("+")) {
      MoveSelected(key->text() == QStringLiteral("-") ? -1 : +1);
      return true;
    }
    // The platform paste shortcut adds from the clipboard, whatever source radio button is
    // checked.
    if (key->matches(QKeySequence::Paste)) {
      const QMimeData* data = QApplication::clipboard()->mimeData();
      FListing.FolderEditor.AddFromClipboard(LocalPaths(data),
                                             data ? S(data->text()) : std::string());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FolderPage::Refresh() {
  // FUpdating makes SelectionChanged return while clear() and the repopulation fire selection
  // signals; the old selection is kept by row index and restored afterwards.
  FUpdating = true;
  const std::vector<int> keep = Selection();
  FList->clear();
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon excludedIcon = style()->standardIcon(QStyle::SP_DialogCancelButton);
  // Excluded folders get the cancel icon instead of the folder icon; the second column shows the
  // depth text.
  for (TDirFolder* f : FListing.FoldersUser) {
    auto* item = new QTreeWidgetItem(FList, {PathText(f->Dir()), Q(f->DepthText())});
    item->setIcon(0, f->FIgnore ? excludedIcon : folderIcon);
  }
  FUpdating = false;
  FDefaultLabel->setText(Q(DefaultDepthLabel(FListing.Program.TreeSubDirsNew)));
  // Kept indices beyond the new row count find no item and are skipped in SelectRows.
  SelectRows(keep);
}

void FolderPage::RefreshRow(int index) {
  QTreeWidgetItem* item = FList->topLevelItem(index);
  // Both the widget row and the listing entry must exist; an index outside either range is
  // ignored.
  if (!item || index >= FListing.FoldersUser.Count()) return;
  const TDirFolder* f = FListing.FoldersUser[index];
  item->setText(0, PathText(f->Dir()));
  item->setText(1, Q(f->DepthText()));
  item->setIcon(0, style()->standardIcon(f->FIgnore ? QStyle::SP_DialogCancelButton : QStyle::SP_DirIcon));
}

std::vector<int> FolderPage::Selection() const {
  std::vector<int> out;
  for (int i = 0; i < FList->topLevelItemCount(); ++i)
    if (FList->topLevelItem(i)->isSelected()) out.push_back(i);
  return out;
}

// Returns -1 when the list has no current item.
int FolderPage::Focused() const {
  QTreeWidgetItem* item = FList->currentItem();
  return item ? FList->indexOfTopLevelItem(item) : -1;
}

void FolderPage::SelectRows(const std::vector<int>& rows) {
  FList->clearSelection();
  // Each selected row also becomes current without changing the selection (NoUpdate), so the last
  // listed row ends up focused; SelectionChanged then runs once for the whole set.
  for (int i : rows)
    if (QTreeWidgetItem* item = FList->topLevelItem(i)) {
      item->setSelected(true);
      FList->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
  SelectionChanged();
}

void FolderPage::SelectionChanged() {
  // Skipped during Refresh, while the rows are still being rebuilt from the listing.
  if (FUpdating) return;
  // Remove, up, down and the control states come from FolderSelectionState for the selected rows
  // and the focused row; Alle entfernen depends only on whether any folder exists.
  const TFolderSelectionState s = FolderSelectionState(FListing.FoldersUser, Selection(), Focused());
  FRemove->setEnabled(s.RemoveEnabled);
  FClear->setEnabled(!FListing.FoldersUser.Empty());
  FUp->setEnabled(s.UpEnabled);
  FDown->setEnabled(s.DownEnabled);
  // The guard stops the depth and ignore handlers from applying these displayed values back to the
  // selected folders.
  FUpdating = true;
  FDepth->SetFolderDepth(s.Depth);
  FIgnore->setChecked(s.Ignore);
  FUpdating = false;
  FDepth->SetCtrlsEnabled(s.DepthEnabled);
  FIgnore->setEnabled(s.IgnoreEnabled);
}

void FolderPage::RemoveSelected() {
  const std::vector<int> selection = Selection();
  if (selection.empty()) return;
  // RemoveEntries returns the row to select afterwards, or a negative value for none; the
  // selection is cleared first so Refresh does not restore the removed indices.
  const int next = FListing.FolderEditor.RemoveEntries(selection);
  FList->clearSelection();
  Refresh();
  if (next >= 0) SelectRows({next});
}

void FolderPage::MoveSelected(int delta) {
  // MoveEntries returns the new indices of the moved folders, which are reselected after the
  // rebuild so the selection follows them; delta is -1 for up and +1 for down.
  const std::vector<int> moved = FListing.FolderEditor.MoveEntries(Selection(), delta);
  Refresh();
  SelectRows(moved);
}

void FolderPage::ChangeDefaultDepth() {
  // The dialog lives on the stack and owns the selector and buttons as children, so all are freed
  // on return.
  QDialog dialog(this);
  dialog.setWindowTitle(Q(DefaultDepthDialogCaption()));
  auto* layout = new QVBoxLayout(&dialog);
  auto* box = new QGroupBox(QStringLiteral("Unterordner auflisten"), &dialog);
  auto* bl = new QVBoxLayout(box);
  auto* selector = new DepthSelector(box);
  selector->SetFolderDepth(FListing.Program.TreeSubDirsNew);
  bl->addWidget(selector);
  auto* buttons = new QDialogButtonBox(&dialog);
  Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), QStringLiteral("OK"))
      ->setDefault(true);
  Named(buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole),
        QStringLiteral("Abbrechen"));
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(box);
  layout->addWidget(buttons);
  // Cancel leaves TreeSubDirsNew unchanged; only an accepted dialog stores the new default and
  // updates the label, and folders already in the list keep their depths.
  if (dialog.exec() != QDialog::Accepted) return;
  FListing.Program.TreeSubDirsNew = selector->FolderDepth();
  FDefaultLabel->setText(Q(DefaultDepthLabel(FListing.Program.TreeSubDirsNew)));
}

void FolderPage::OpenSelected() {
  // The focused row wins; without one the first selected row is used, and with neither nothing
  // opens.
  const int index = Focused() >= 0 ? Focused() : (Selection().empty() ? -1 : Selection().front());
  if (index < 0 || index >= FListing.FoldersUser.Count()) return;
  DesktopFileLauncher().Open(FListing.FoldersUser[index]->Dir());
}

void FolderPage::ListMenu(const QPoint& pos) {
  QMenu menu(this);
  const bool any = !Selection().empty();
  // Ordner öffnen is disabled without a selection; the selection entries act directly on the list
  // widget.
  menu.addAction(QStringLiteral("Ordner öffnen"), this, [this] { OpenSelected(); })->setEnabled(any);
  menu.addSeparator();
  menu.addAction(QStringLiteral("Alle"), QKeySequence::SelectAll, FList, &QTreeWidget::selectAll);
  menu.addAction(QStringLiteral("Keine"), FList, &QTreeWidget::clearSelection);
  menu.addAction(QStringLiteral("Umkehren"), this, [this] {
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
      FList->topLevelItem(i)->setSelected(!FList->topLevelItem(i)->isSelected());
  });
  // pos comes in viewport coordinates from customContextMenuRequested, so it is mapped from the
  // viewport to the screen.
  menu.exec(FList->viewport()->mapToGlobal(pos));
}

}  // namespace lw
