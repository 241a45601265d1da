/*
 * Declares the dialog that owns a TFileMaskEditor built over the referenced groups. On OK, the
 * dialog hands both the groups and the mask choice to the editor, and Editor() gives outside code
 * access to the editor.
 */
#pragma once
// The window "Dateimasken": the user's file-type groups over TFileMaskEditor.

#include <QDialog>

#include "scan/FileMaskEditor.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace lw {

class FileMaskDialog : public QDialog {
  Q_OBJECT
 public:
  FileMaskDialog(TFileExtList& groups, TFileMaskChoice& choice, IMessages& messages,
                 QWidget* parent);

  void accept() override;
  void reject() override;
  TFileMaskEditor& Editor() { return FEditor; }

 private:
  void ShowEditor();
  void ReadFields();
  void Focus();

  TFileExtList& FGroups;
  TFileMaskChoice& FChoice;
  TFileMaskEditor FEditor;
  bool FUpdating = false;
  QTreeWidget* FList;
  QLineEdit* FDescription;
  QLineEdit* FInclude;
  QLineEdit* FExclude;
  QPushButton* FDelete;
  QPushButton* FSave;
  QPushButton* FDiscard;
};

}  // namespace lw
