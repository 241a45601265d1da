/*
 * Shows the dialog that saves, overwrites, renames, deletes and adds default profiles. The dialog
 * itself keeps no profile data. Fill draws the names, selection and current row from the model,
 * and TakeSelection sends the list's selection back. Run first sends the selection, then calls one
 * of the model's commands, and refills the list only when the command reports a change. The
 * enabled state of the buttons comes from the model's Can... rules after each of these steps.
 */
#include "gui/ProfileManageDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtMessages.h"
#include "gui/Widgets.h"

namespace lw {

// True only when the dialog ended accepted.
bool ShowProfileManager(QWidget* parent, TLmProfileMgr& manager) {
  ProfileManageDialog dialog(manager, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool ShowProfileManager(QWidget* parent, TLmProfiles& profiles, IMessages& messages,
                        int* currentIndex) {
  // The profiles report through the given messages while the dialog is open and get their former
  // messages back afterwards.
  IMessages* const formerMessages = profiles.Messages;
  profiles.Messages = &messages;
  bool accepted = false;
  {
    // The block ends the manager's life before the former messages are restored.
    TLmProfileMgr manager(profiles);
    // The current index goes in before the dialog and comes back afterwards, whether the dialog
    // was accepted or not.
    if (currentIndex) manager.SetItemIndex(*currentIndex);
    accepted = ShowProfileManager(parent, manager);
    if (currentIndex) *currentIndex = manager.ItemIndex();
  }
  profiles.Messages = formerMessages;
  return accepted;
}

ProfileManageDialog::ProfileManageDialog(TLmProfileMgr& manager, QWidget* parent)
    : QDialog(parent), FModel(manager) {
  setWindowTitle(Q(FModel.WindowCaption()));
  auto* layout = new QVBoxLayout(this);

  auto* saveBox = new QGroupBox(Q(FModel.SaveHeading()), this);
  auto* sl = new QGridLayout(saveBox);
  FName = Named(new QLineEdit(saveBox), Q(FModel.NewLabel()));
  auto* nameLabel = new QLabel(QStringLiteral("&") + Q(FModel.NewLabel()), saveBox);
  nameLabel->setBuddy(FName);
  FSave = MakeButton(QStringLiteral("&Speichern..."), saveBox, [this] {
    FModel.NameField = S(FName->text());
    Run(&ProfileManageModel::Save);
  });
  auto* existingLabel = new QLabel(Q(FModel.ExistingLabel()), saveBox);
  FOverwrite = MakeButton(QStringLiteral("Ü&berschreiben..."), saveBox,
                          [this] { Run(&ProfileManageModel::Overwrite); });
  sl->addWidget(nameLabel, 0, 0);
  sl->addWidget(FName, 0, 1);
  sl->addWidget(FSave, 0, 2);
  sl->addWidget(existingLabel, 1, 0, 1, 2);
  sl->addWidget(FOverwrite, 1, 2);
  sl->setColumnStretch(1, 1);
  // Both filters handle keys in eventFilter: Enter in the name field and Delete in the list.
  FName->installEventFilter(this);

  auto* listLabel = new QLabel(QStringLiteral("&") + Q(FModel.ListLabel()), this);
  FList = Named(new QListWidget(this), Q(FModel.ListLabel()));
  FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FList->installEventFilter(this);
  listLabel->setBuddy(FList);
  FRename = MakeButton(QStringLiteral("&Umbenennen..."), this, [this] { Run(&ProfileManageModel::Rename); });
  FDelete = MakeButton(QStringLiteral("&Löschen..."), this, [this] { Run(&ProfileManageModel::Delete); });
  FDefaults = MakeButton(QStringLiteral("S&tandard..."), this, [this] { Run(&ProfileManageModel::AddDefaults); });
  auto* listRow = new QGridLayout;
  listRow->addWidget(listLabel, 0, 0);
  listRow->addWidget(FList, 1, 0, 4, 1);
  listRow->addWidget(FRename, 1, 1);
  listRow->addWidget(FDelete, 2, 1);
  listRow->addWidget(FDefaults, 3, 1);
  listRow->setRowStretch(4, 1);
  listRow->setColumnStretch(0, 1);
  // Both signals lead to TakeSelection, so the model also follows a current-row change that leaves
  // the selection unchanged.
  connect(FList, &QListWidget::itemSelectionChanged, this, [this] { TakeSelection(); });
  connect(FList, &QListWidget::currentRowChanged, this, [this] { TakeSelection(); });

  // A host-stored list has no "Abbrechen": its "Schließen" stands where "Abbrechen" would.
  auto* buttons = new QDialogButtonBox(this);
  // The model decides whether the dialog has "OK" and "Abbrechen", or only "Schließen".
  if (FModel.HasCancel()) {
    Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), QStringLiteral("OK"));
    Named(buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole),
          QStringLiteral("Abbrechen"));
  } else {
    Named(buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole),
          QStringLiteral("Schließen"));
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // No push button becomes the default on focus, so Enter does not press whichever button had the
  // focus last.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

  layout->addWidget(saveBox);
  layout->addLayout(listRow, 1);
  layout->addWidget(buttons);
  Fill();
  resize(sizeHint().expandedTo(QSize(440, 360)));
}

void ProfileManageDialog::Fill() {
  // Clearing and filling the list emit selection signals. FFilling keeps TakeSelection from
  // writing those intermediate states into the model.
  FFilling = true;
  FList->clear();
  for (const std::string& name : FModel.Names()) FList->addItem(Q(name));
  for (int row : FModel.Selection()) FList->item(row)->setSelected(true);
  if (FModel.Current() >= 0) {
    // NoUpdate moves the current row without changing the selection set just above.
    FList->setCurrentRow(FModel.Current(), QItemSelectionModel::NoUpdate);
    FList->scrollToItem(FList->item(FModel.Current()));
  }
  FFilling = false;
  UpdateEnabling();
}

void ProfileManageDialog::TakeSelection() {
  if (FFilling) return;
  std::vector<int> rows;
  for (int i = 0; i < FList->count(); ++i)
    if (FList->item(i)->isSelected()) rows.push_back(i);
  FModel.SetSelection(rows, FList->currentRow());
  UpdateEnabling();
}

void ProfileManageDialog::UpdateEnabling() {
  FOverwrite->setEnabled(FModel.CanOverwrite());
  FRename->setEnabled(FModel.CanRename());
  FDelete->setEnabled(FModel.CanDelete());
  FDefaults->setEnabled(FModel.CanAddDefaults());
}

// Sends the list's selection to the model first so the command works on what is shown. The list is
// refilled only when the command returns true, but the buttons are updated either way.
void ProfileManageDialog::Run(bool (ProfileManageModel::*command)()) {
  TakeSelection();
  if ((FModel.*command)()) Fill();
  UpdateEnabling();
}

// The model's Accept runs before the dialog closes accepted.
void ProfileManageDialog::accept() {
  FModel.Accept();
  QDialog::accept();
}

void ProfileManageDialog::reject() {
  // The changes of a host-stored list are in its file already: closing keeps them.
  if (!FModel.HasCancel()) {
    // Without "Abbrechen", closing in any way ends as accepted, so the model's Accept still runs.
    accept();
    return;
  }
  QDialog::reject();
}

bool ProfileManageDialog::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the name field saves; it does not close the dialog.
  if (watched == FName && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Pressing "Speichern..." takes the name from the field like a mouse click; consuming the
      // key keeps it from reaching the dialog.
      FSave->click();
      return true;
    }
  }
  if (watched == FList && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    // Delete in the list runs the delete command only when allowed, and the key is consumed in
    // both cases.
    if (FModel.CanDelete()) Run(&ProfileManageModel::Delete);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace lw
