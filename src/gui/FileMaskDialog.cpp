/*
 * Runs the editor for the file-type groups: a list of groups above three text fields, where every
 * command goes to TFileMaskEditor and ShowEditor then rebuilds all widgets from the editor's
 * state. Before each command except Discard, ReadFields copies the three fields into the editor,
 * so text the user has typed but not saved is part of that command. OK and Cancel also go through
 * the editor. The editor can refuse either one, and then the window stays open.
 */
#include "gui/FileMaskDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/QtMessages.h"
#include "gui/Widgets.h"

namespace lw {

FileMaskDialog::FileMaskDialog(TFileExtList& groups, TFileMaskChoice& choice, IMessages& messages,
                               QWidget* parent)
    : QDialog(parent), FGroups(groups), FChoice(choice), FEditor(groups, messages) {
  setWindowTitle(Q(TFileMaskEditor::kWindowCaption));
  setMinimumSize(TFileMaskEditor::kMinWidth, TFileMaskEditor::kMinHeight);
  auto* layout = new QVBoxLayout(this);
  FList = Named(new QTreeWidget(this), Q(TFileMaskEditor::kWindowCaption));
  FList->setRootIsDecorated(false);
  FList->setColumnCount(3);
  FList->setHeaderLabels({Q(TFileMaskEditor::kColumnHeads[0]), Q(TFileMaskEditor::kColumnHeads[1]),
                          Q(TFileMaskEditor::kColumnHeads[2])});
  FList->header()->setSectionResizeMode(QHeaderView::Stretch);
  // FUpdating is checked because ShowEditor clears and refills the list, which emits this signal.
  // A null item comes from clear().
  connect(FList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (FUpdating || !item) return;
    ReadFields();
    // ReadFields runs first so that edits to the old row reach the editor before the selection
    // moves to the new row.
    FEditor.Select(FList->indexOfTopLevelItem(item));
    ShowEditor();
  });
  auto* form = new QFormLayout;
  FDescription = Named(new QLineEdit(this), Q(TFileMaskEditor::kDescriptionLabel));
  FInclude = Named(new QLineEdit(this), Q(TFileMaskEditor::kIncludeLabel));
  FExclude = Named(new QLineEdit(this), Q(TFileMaskEditor::kExcludeLabel));
  form->addRow(QStringLiteral("Beschreibung"), FDescription);
  form->addRow(QStringLiteral("Einschließen Dateimaske"), FInclude);
  form->addRow(QStringLiteral("Ausschließen Dateimaske"), FExclude);
  // A user edit only re-enables Save and Discard. The list is not rebuilt here, so the caret and
  // focus stay in the field being typed in.
  for (QLineEdit* e : {FDescription, FInclude, FExclude})
    connect(e, &QLineEdit::textEdited, this, [this] {
      ReadFields();
      FSave->setEnabled(FEditor.CanSave());
      FDiscard->setEnabled(FEditor.CanDiscard());
    });
  auto* row = new QHBoxLayout;
  row->addWidget(MakeButton(QStringLiteral("&Neu"), this, [this] {
    ReadFields();
    FEditor.New();
    ShowEditor();
  }));
  FDelete = MakeButton(QStringLiteral("&Löschen"), this, [this] {
    ReadFields();
    FEditor.Delete();
    ShowEditor();
  });
  FSave = MakeButton(QStringLiteral("&Speichern"), this, [this] {
    ReadFields();
    FEditor.Save();
    ShowEditor();
  });
  // ReadFields is skipped here, because Discard drops the typed text and it should not be copied
  // into the editor first.
  FDiscard = MakeButton(QStringLiteral("&Verwerfen"), this, [this] {
    FEditor.Discard();
    ShowEditor();
  });
  row->addWidget(FDelete);
  row->addWidget(FSave);
  row->addWidget(FDiscard);
  row->addStretch();
  auto* buttons = new QDialogButtonBox(this);
  Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), QStringLiteral("OK"));
  Named(buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole),
        QStringLiteral("Abbrechen"));
  QPushButton* help = Named(buttons->addButton(QStringLiteral("Hilfe"), QDialogButtonBox::HelpRole),
                            QStringLiteral("Hilfe"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A HelpRole button emits neither accepted nor rejected, so its clicked signal is connected
  // directly.
  connect(help, &QPushButton::clicked, this, [this] { FEditor.Help(); });
  layout->addWidget(FList, 1);
  layout->addLayout(form);
  layout->addLayout(row);
  layout->addWidget(buttons);
  // Fills the list and fields from the editor's starting state.
  ShowEditor();
}

void FileMaskDialog::ReadFields() {
  FEditor.Description = S(FDescription->text());
  FEditor.Include = S(FInclude->text());
  FEditor.Exclude = S(FExclude->text());
}

// FUpdating covers the whole refill so that clear(), the new items and setCurrentItem do not
// trigger the row-change handler.
void FileMaskDialog::ShowEditor() {
  FUpdating = true;
  FList->clear();
  for (const TFileExtItem* g : FEditor.Rows())
    new QTreeWidgetItem(FList, {Q(g->Caption), Q(g->Extensions), Q(g->ExtensionsExclude)});
  const int selected = FEditor.SelectedRow();
  // If SelectedRow is negative, no row is made current.
  if (selected >= 0) FList->setCurrentItem(FList->topLevelItem(selected));
  FDescription->setText(Q(FEditor.Description));
  FInclude->setText(Q(FEditor.Include));
  FExclude->setText(Q(FEditor.Exclude));
  FDelete->setEnabled(FEditor.CanDelete());
  FSave->setEnabled(FEditor.CanSave());
  FDiscard->setEnabled(FEditor.CanDiscard());
  FUpdating = false;
  // Focus runs after the guard is cleared, once all widgets show the new state.
  Focus();
}

void FileMaskDialog::Focus() {
  switch (FEditor.FocusField) {
    case TFileMaskEditor::Field::Description: FDescription->setFocus(); break;
    case TFileMaskEditor::Field::Include: FInclude->setFocus(); break;
    case TFileMaskEditor::Field::Exclude: FExclude->setFocus(); break;
    case TFileMaskEditor::Field::None: break;
  }
  // The request is reset so that a requested focus is applied only once.
  FEditor.FocusField = TFileMaskEditor::Field::None;
}

void FileMaskDialog::accept() {
  ReadFields();
  // When Ok fails, ShowEditor shows the editor's state, for example a field it wants focused, and
  // the dialog stays open.
  if (!FEditor.Ok(FGroups, FChoice)) {
    ShowEditor();
    return;
  }
  QDialog::accept();
}

void FileMaskDialog::reject() {
  ReadFields();
  // Escape and the Abbrechen button arrive here. A false result from Cancel keeps the dialog open.
  if (!FEditor.Cancel()) return;
  QDialog::reject();
}

}  // namespace lw
