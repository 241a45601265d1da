/*
 * Shows the program options as a dialog over TOptionsModel. The constructor builds the controls,
 * has the model Open the settings, and Show copies the model's values into the controls.
 * TakeValues copies the controls back, and Commit adds the model's Apply into TProgramSettings.
 * "OK" closes only when Commit succeeds, while "Übernehmen" commits and calls OnApplied with the
 * dialog still open. The context menu controls talk to the model directly: toggling, "Standard..."
 * and "Kontextmenü ändern..." act at once, and edits of the caption go into the model as typed.
 */
#include "gui/OptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/QtMessages.h"
#include "gui/Widgets.h"

namespace lw {

OptionsDialog::OptionsDialog(TOptionsModel& model, TProgramSettings& settings,
                             const std::string& programName, QWidget* parent)
    : QDialog(parent), FModel(model), FSettings(settings), FProgramName(programName) {
  setWindowTitle(QStringLiteral("Einstellungen"));
  auto* layout = new QVBoxLayout(this);
  // FPages is kept so done() can store the shown tab in the settings.
  auto* tabs = FPages = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  tabs->addTab(page, QStringLiteral("Einstellungen"));
  auto* pl = new QVBoxLayout(page);

  auto* cmdBox = new QGroupBox(QStringLiteral("Kontextmenü-Eintrag im Explorer"), page);
  auto* cl = new QGridLayout(cmdBox);
  FCmdEnabled = Named(new QCheckBox(QStringLiteral("Kontextmenü-Eintrag an&zeigen"), cmdBox),
                      QStringLiteral("Kontextmenü-Eintrag anzeigen"));
  FCaption = Named(new QLineEdit(cmdBox), QStringLiteral("Menübeschriftung"));
  auto* captionLabel = new QLabel(QStringLiteral("&Menübeschriftung"), cmdBox);
  captionLabel->setBuddy(FCaption);
  FStandard = MakeButton(QStringLiteral("&Standard..."), cmdBox, [this] {
    // The controls are shown again only if the model changed its values.
    if (FModel.Standard(FProgramName)) Show();
  });
  auto* explanation = new QLabel(
      QStringLiteral("Das Kontextmenü erscheint mit diesem Menüeintrag, wenn Sie im Explorer mit "
                     "der rechten Maustaste auf einen Ordner klicken. Dadurch kann der Ordner direkt "
                     "mit diesem Programm geöffnet werden."),
      cmdBox);
  explanation->setWordWrap(true);
  auto* apply = MakeButton(QStringLiteral("Kontextmenü ä&ndern..."), cmdBox, [this] {
    // On failure the cursor goes to the caption field only when the model asks for it through
    // FocusCaption.
    if (!FModel.ApplyCommand() && FModel.FocusCaption) FCaption->setFocus();
  });
  cl->addWidget(FCmdEnabled, 0, 0, 1, 3);
  cl->addWidget(captionLabel, 1, 0);
  cl->addWidget(FCaption, 1, 1);
  cl->addWidget(FStandard, 1, 2);
  cl->addWidget(explanation, 2, 0, 1, 3);
  cl->addWidget(apply, 3, 2);
  cl->setColumnStretch(1, 1);
  connect(FCmdEnabled, &QCheckBox::toggled, this, [this](bool on) {
    // Show sets the checkbox, which also emits toggled; FUpdating keeps that from going back into
    // the model.
    if (FUpdating) return;
    // The model changes the enabled state, so Show updates the caption field and "Standard...".
    FModel.SetCmdEnabled(on);
    Show();
  });
  // textEdited, unlike textChanged, is not emitted by setText in Show, so only user edits reach
  // the model.
  connect(FCaption, &QLineEdit::textEdited, this, [this](const QString& text) { FModel.SetCmdCaption(S(text)); });

  auto* depthBox = new QGroupBox(QStringLiteral("Voreinstellung für \"Unterordner auflisten\""), page);
  auto* dl = new QGridLayout(depthBox);
  dl->addWidget(new QLabel(QStringLiteral("Unterordner auflisten bei \"Aufrufparameter beim Programmstart\""),
                           depthBox), 0, 0);
  dl->addWidget(new QLabel(QStringLiteral("Unterordner auflisten bei \"Drag & Drop aus dem Explorer\""),
                           depthBox), 0, 1);
  FParamDepth = new DepthSelector(depthBox, QStringLiteral("Aufrufparameter: "));
  FDropDepth = new DepthSelector(depthBox, QStringLiteral("Drag & Drop: "));
  dl->addWidget(FParamDepth, 1, 0);
  dl->addWidget(FDropDepth, 1, 1);

  auto* optionsBox = new QGroupBox(QStringLiteral("Optionen"), page);
  auto* ol = new QGridLayout(optionsBox);
  FEscExit = Named(new QCheckBox(QStringLiteral("Beenden mit &Escape-Taste"), optionsBox),
                   QStringLiteral("Beenden mit Escape-Taste"));
  FConfirmExit = Named(new QCheckBox(QStringLiteral("&Bestätigung beim Beenden über Beenden-Schalter"),
                                     optionsBox),
                       QStringLiteral("Bestätigung beim Beenden über Beenden-Schalter"));
  FDirRealDepth = Named(new QSpinBox(optionsBox), QStringLiteral("Anzahl der Ordner für Feld \"Die letzten X Ordner\""));
  // The spin box keeps "Die letzten X Ordner" between 1 and 99.
  FDirRealDepth->setRange(1, 99);
  auto* depthLabel = new QLabel(QStringLiteral("&Anzahl der Ordner für Feld \"Die letzten X Ordner\""), optionsBox);
  depthLabel->setBuddy(FDirRealDepth);
  ol->addWidget(FEscExit, 0, 0, 1, 2);
  ol->addWidget(FConfirmExit, 1, 0, 1, 2);
  ol->addWidget(depthLabel, 2, 0);
  ol->addWidget(FDirRealDepth, 2, 1, Qt::AlignLeft);
  ol->setColumnStretch(1, 1);

  pl->addWidget(cmdBox);
  pl->addWidget(depthBox);
  pl->addWidget(optionsBox);
  pl->addStretch();

  auto* buttons = new QDialogButtonBox(this);
  Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), QStringLiteral("OK"))
      ->setDefault(true);
  Named(buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole),
        QStringLiteral("Abbrechen"));
  Named(buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::ApplyRole),
        QStringLiteral("Übernehmen"));
  FHelp = Named(buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole),
                QStringLiteral("Hilfe"));
  // accepted calls the overridden accept(), which closes only after a successful Commit.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // clicked is emitted for every button; only the Apply role commits here, and OnApplied runs only
  // when the commit succeeded.
  connect(buttons, &QDialogButtonBox::clicked, this, [this, buttons](QAbstractButton* button) {
    if (buttons->buttonRole(button) == QDialogButtonBox::ApplyRole && Commit() && OnApplied)
      OnApplied();
  });
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
    if (OnHelp) OnHelp();
  });
  layout->addWidget(tabs);
  layout->addWidget(buttons);

  // The model is opened before Show so the controls get the stored values.
  FModel.Open(FSettings, FProgramName);
  Show();
  // The model picks the first tab from the settings, given the number of tabs.
  tabs->setCurrentIndex(TOptionsModel::FirstPage(FSettings, tabs->count()));
  // Fixed to the size needed by the built controls.
  setFixedSize(sizeHint());
}

// Copies the model's values into the controls with FUpdating set, so their change signals do not
// write back into the model.
void OptionsDialog::Show() {
  FUpdating = true;
  FCmdEnabled->setChecked(FModel.CmdEnabled);
  FCaption->setText(Q(FModel.CmdCaption));
  FCaption->setEnabled(FModel.CaptionEnabled());
  FStandard->setEnabled(FModel.CaptionEnabled());
  FParamDepth->SetFolderDepth(FModel.ParamListSubDirs);
  FDropDepth->SetFolderDepth(FModel.DropFilesListSubDirs);
  FEscExit->setChecked(FModel.EscExit);
  FConfirmExit->setChecked(FModel.ConfirmExit);
  FDirRealDepth->setValue(FModel.DirRealDepth);
  FUpdating = false;
}

// Covers only the depth, exit and folder count controls; the context menu values are already in
// the model.
void OptionsDialog::TakeValues() {
  FModel.ParamListSubDirs = FParamDepth->FolderDepth();
  FModel.DropFilesListSubDirs = FDropDepth->FolderDepth();
  FModel.EscExit = FEscExit->isChecked();
  FModel.ConfirmExit = FConfirmExit->isChecked();
  FModel.DirRealDepth = FDirRealDepth->value();
}

// Returns false, leaving the dialog open, when the model refuses the values. It then moves the
// cursor to the caption if the model asks for that.
bool OptionsDialog::Commit() {
  TakeValues();
  if (!FModel.Apply(FSettings)) {
    if (FModel.FocusCaption) FCaption->setFocus();
    return false;
  }
  return true;
}

void OptionsDialog::accept() {
  if (Commit()) QDialog::accept();
}

// done() is reached on every end, including "Abbrechen" and closing the window, so LastOption
// holds the last shown tab each time.
void OptionsDialog::done(int result) {
  // Remembered however the dialog ends.
  FSettings.LastOption = FPages->currentIndex();
  QDialog::done(result);
}

}  // namespace lw
