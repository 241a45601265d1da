/*
 * Implements the message interface with Qt dialogs parented to FParent. Run builds every message
 * box: one button per requested flag in the fixed order of kButtonOrder, a map back from each Qt
 * button to its MsgButton, the default and Escape buttons, and an optional check box whose state
 * is written back. InputBox and the file dialogs answer std::nullopt when cancelled, otherwise the
 * text or the chosen path.
 */
#include "gui/QtMessages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <map>

namespace lw {
namespace {

// Buttons always appear in this order, whatever the bit order of MsgButtons; a flag missing here
// never gets a button.
constexpr MsgButton kButtonOrder[] = {mbYes, mbYesToAll, mbNo, mbNoToAll, mbOK, mbRetry,
                                      mbIgnore, mbAll, mbAbort, mbCancel};

QMessageBox::Icon IconOf(MsgKind kind) {
  switch (kind) {
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Warning: return QMessageBox::Warning;
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Confirmation: return QMessageBox::Question;
  }
  // Only reached for a value outside the listed kinds; the box then has no icon.
  return QMessageBox::NoIcon;
}

// The role decides where the box places each button; Retry, Ignore and any other value get
// ActionRole.
QMessageBox::ButtonRole RoleOf(MsgButton button) {
  switch (button) {
    case mbYes:
    case mbYesToAll:
    case mbOK:
    case mbAll: return QMessageBox::YesRole;
    case mbNo:
    case mbNoToAll: return QMessageBox::NoRole;
    case mbCancel:
    case mbAbort: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
  }
}

// Example: ("Textdateien", "*.txt;*.log") gives "Textdateien (*.txt *.log)". A description already
// holding "(" is taken as the whole filter and its pattern part is ignored.
QString NameFilter(const std::pair<std::string, std::string>& filter) {
  QString description = Q(filter.first);
  if (description.contains('(')) return description;
  QString patterns = Q(filter.second);
  patterns.replace(';', ' ');
  return description + " (" + patterns + ")";
}

}  // namespace

QString QtMessages::ButtonCaption(MsgButton button) {
  switch (button) {
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Abbrechen");
    case mbYes: return QStringLiteral("&Ja");
    case mbNo: return QStringLiteral("&Nein");
    case mbRetry: return QStringLiteral("&Wiederholen");
    case mbAbort: return QStringLiteral("Ab&brechen");
    case mbIgnore: return QStringLiteral("&Ignorieren");
    case mbAll: return QStringLiteral("&Alle");
    case mbYesToAll: return QStringLiteral("Alle j&a");
    case mbNoToAll: return QStringLiteral("Alle n&ein");
    // Values not listed, such as combined flags, give an empty caption.
    default: return {};
  }
}

QString QtMessages::KindTitle(MsgKind kind) {
  switch (kind) {
    case MsgKind::Information: return QStringLiteral("Information");
    case MsgKind::Warning: return QStringLiteral("Warnung");
    case MsgKind::Error: return QStringLiteral("Fehler");
    case MsgKind::Confirmation: return QStringLiteral("Bestätigen");
  }
  return {};
}

MsgResult QtMessages::Show(MsgKind kind, const std::string& text, MsgButtons buttons,
                           MsgButton defaultButton) {
  return Run(kind, text, buttons, defaultButton, nullptr, nullptr);
}

MsgResult QtMessages::ShowWithCheck(MsgKind kind, const std::string& text, MsgButtons buttons,
                                    MsgButton defaultButton, const std::string& checkCaption,
                                    bool& checked) {
  return Run(kind, text, buttons, defaultButton, &checkCaption, &checked);
}

MsgResult QtMessages::Run(MsgKind kind, const std::string& text, MsgButtons buttons,
                          MsgButton defaultButton, const std::string* checkCaption,
                          bool* checked) {
  // With nothing requested the box still gets "OK", so it can be answered.
  if (buttons == mbNone) buttons = mbOK;
  QMessageBox box(IconOf(kind), KindTitle(kind), Q(text), QMessageBox::NoButton, FParent);
  // Plain text, so characters such as "<" in the message are shown as written instead of being
  // read as markup.
  box.setTextFormat(Qt::PlainText);
  std::map<QAbstractButton*, MsgButton> answers;
  QPushButton* escapeButton = nullptr;
  for (MsgButton b : kButtonOrder) {
    if ((buttons & b) == 0) continue;
    QPushButton* button = box.addButton(ButtonCaption(b), RoleOf(b));
    button->setAccessibleName(ButtonCaption(b).remove('&'));
    answers[button] = b;
    if (b == defaultButton) box.setDefaultButton(button);
    // Cancel always takes Esc because it comes last in kButtonOrder; otherwise the first of No and
    // Abort does. Example: Yes|No|Cancel gives Cancel, Yes|No gives No, Retry|Ignore|Abort gives
    // Abort.
    if (b == mbCancel || (!escapeButton && (b == mbNo || b == mbAbort))) escapeButton = button;
  }
  // Esc answers "Abbrechen" (or "Nein"); a box with only "OK" closes with it.
  if (!escapeButton && answers.size() == 1) escapeButton = static_cast<QPushButton*>(answers.begin()->first);
  if (escapeButton) box.setEscapeButton(escapeButton);
  QCheckBox* check = nullptr;
  if (checkCaption) {
    check = new QCheckBox(Q(*checkCaption), &box);
    check->setAccessibleName(Q(*checkCaption));
    // A null `checked` starts the box unticked.
    check->setChecked(checked && *checked);
    box.setCheckBox(check);
  }
  box.exec();
  if (check && checked) *checked = check->isChecked();
  const auto it = answers.find(box.clickedButton());
  // A clicked button missing from the map, or none at all, answers mbCancel.
  return it != answers.end() ? it->second : mbCancel;
}

std::optional<std::string> QtMessages::InputBox(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& initial) {
  QInputDialog dialog(FParent);
  dialog.setWindowTitle(Q(caption));
  dialog.setLabelText(Q(prompt));
  dialog.setTextValue(Q(initial));
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
  // At least 420 pixels wide so longer entries fit; the height stays at the size hint.
  dialog.resize(std::max(dialog.sizeHint().width(), 420), dialog.sizeHint().height());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // An accepted empty field gives an empty string, not std::nullopt.
  return S(dialog.textValue());
}

std::optional<std::string> QtMessages::FileDialog(const FileDialogRequest& request, bool save) {
  QFileDialog dialog(FParent, Q(request.Title), Q(request.InitialDir));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Opening accepts only existing files; saving accepts any name.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters;
  for (const auto& f : request.Filters) filters << NameFilter(f);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // An out-of-range FilterIndex leaves the filter choice as Qt sets it.
    if (request.FilterIndex >= 0 && request.FilterIndex < filters.size())
      dialog.selectNameFilter(filters[request.FilterIndex]);
  }
  if (!request.DefaultExt.empty()) dialog.setDefaultSuffix(Q(request.DefaultExt));
  if (!request.FileName.empty()) dialog.selectFile(Q(request.FileName));
  // Qt asks before overwriting by default in save mode; the prompt is only turned off on request.
  if (save && !request.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // encodeName gives the local file-name encoding, so the returned bytes may differ from the UTF-8
  // that Q and S use.
  return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

std::optional<std::string> QtMessages::OpenFileName(const FileDialogRequest& request) {
  return FileDialog(request, false);
}

std::optional<std::string> QtMessages::SaveFileName(const FileDialogRequest& request) {
  return FileDialog(request, true);
}

std::optional<std::string> QtMessages::ChooseFolder(const std::string& title,
                                                    const std::string& initialDir) {
  const QString dir = QFileDialog::getExistingDirectory(FParent, Q(title), Q(initialDir));
  // getExistingDirectory answers an empty string when cancelled.
  if (dir.isEmpty()) return std::nullopt;
  return QFile::encodeName(dir).toStdString();
}

}  // namespace lw
