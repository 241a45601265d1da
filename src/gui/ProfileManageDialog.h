#pragma once
// The manage dialog of a profile list ("Verwalten..." of a template menu): save the current
// settings as a new template or over an existing one, rename, delete (several at once) and
// insert the built-in templates again. The rules and messages live in ProfileManageModel.

#include <QDialog>

#include "foundation/LmProfileMgr.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lw {

/// Shows the manage dialog for `manager`'s list, modal over `parent`, and answers true when it
/// ended with "OK" / "Schließen".
/// - A data-object list (column templates): the dialog works on a copy; "OK" puts the copy in
///   place of the list, "Abbrechen" (Esc, closing the window) leaves the list as it was.
/// - A host-stored list (export templates): every command writes to the list's file at once;
///   the dialog has no "Abbrechen", and "Schließen" (also Esc and closing the window) takes the
///   changes into the list.
/// Afterwards the current profile is the last one saved in the dialog, else the one current
/// before (none when it was deleted), and the manager's OnRefill has been raised.
bool ShowProfileManager(QWidget* parent, TLmProfileMgr& manager);

/// The same for a host that keeps only the list and the index of its current profile (-1:
/// none): the export window calls this from its "Verwalten..." entry. `currentIndex`, when
/// given, is read before and updated after the dialog.
bool ShowProfileManager(QWidget* parent, TLmProfiles& profiles, IMessages& messages,
                        int* currentIndex = nullptr);

class ProfileManageDialog : public QDialog {
  Q_OBJECT
 public:
  ProfileManageDialog(TLmProfileMgr& manager, QWidget* parent);

  ProfileManageModel& Model() { return FModel; }
  QListWidget* List() const { return FList; }
  QLineEdit* NameField() const { return FName; }

  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Shows the model's list and selection.
  void Fill();
  void UpdateEnabling();
  void TakeSelection();
  void Run(bool (ProfileManageModel::*command)());

  ProfileManageModel FModel;
  QLineEdit* FName;
  QListWidget* FList;
  QPushButton* FSave;
  QPushButton* FOverwrite;
  QPushButton* FRename;
  QPushButton* FDelete;
  QPushButton* FDefaults;
  bool FFilling = false;
};

}  // namespace lw
