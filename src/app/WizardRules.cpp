/*
 * Keeps the rules of the wizard and of the options dialog apart from the window: page steps with
 * their button captions, the width of the folder panel, which folder-page controls are enabled,
 * edits of the selected folders, and the options dialog's own copy of the program settings. Open
 * copies those fields from TProgramSettings, the setters mark changes to the folder command, and
 * Ok applies the command if the user agrees and then copies the fields back.
 */
#include "app/WizardRules.h"

#include <algorithm>
#include <cmath>

#include "foundation/TextTools.h"

namespace lw {

std::string HowToSelectFoldersText() {
  return "Wählen Sie hier die Ordner aus, die aufgelistet werden sollen.\n\n"
         "Dazu wählen Sie einen Ordner aus dem Ordnerbaum aus und fügen ihn mit dem Schalter "
         "\"Ordner hinzufügen\" in die Liste \"Ausgewählte Ordner\" ein. Anschließend wählen "
         "Sie den Schalter Weiter.";
}

// ---------------------------------------------------------------------------- the wizard

std::string TWizardModel::NextCaption() const {
  // On the columns page the next button reads as start, matching Next, which returns Export there
  // instead of moving on.
  return FPage == TWizardPage::Columns ? wizard_text::kStart : wizard_text::kNext;
}

std::string TWizardModel::BackCaption() const {
  return FPage == TWizardPage::Folders ? wizard_text::kExit : wizard_text::kBack;
}

TWizardModel::Command TWizardModel::Next() {
  if (FPage == TWizardPage::Columns) return Command::Export;
  FPage = static_cast<TWizardPage>(PageIndex() + 1);
  return Command::ShowPage;
}

TWizardModel::Command TWizardModel::Back(IMessages& messages, TProgramSettings& settings) {
  if (FPage != TWizardPage::Folders) {
    FPage = static_cast<TWizardPage>(PageIndex() - 1);
    return Command::ShowPage;
  }
  if (settings.HideExitMsg) return Command::Close;
  bool dontAsk = false;
  const MsgResult answer =
      messages.ShowWithCheck(MsgKind::Confirmation, wizard_text::kExitQuestion, mbYes | mbNo,
                             mbYes, wizard_text::kDontShowAgain, dontAsk);
  // The "don't show again" box takes effect whatever the answer, so a No with the box ticked still
  // turns the question off for later.
  if (dontAsk) settings.HideExitMsg = true;
  return answer == mbYes ? Command::Close : Command::None;
}

TWizardModel::Command TWizardModel::Escape(const TProgramSettings& settings) {
  return settings.EscExit ? Command::Close : Command::None;
}

// The width is at most 70% of the client width, yet never below 240, and the minimum wins: client
// 1000 with stored 900 gives 700, while client 300 gives 240.
int InitialDirPanelWidth(int stored, int clientWidth) {
  const int most = clientWidth * 7 / 10;
  return std::max(TProgramSettings::kMinDirSelWidth, std::min(stored, most));
}

// Here the cap wins over the minimum: a share of 0.25 of a 1200-pixel page gives 300, but a client
// width of 400 caps it at 280.
int ResizedDirPanelWidth(double share, int pageWidth, int minimum, int clientWidth) {
  const int wanted = static_cast<int>(std::lround(share * pageWidth));
  return std::min(std::max(wanted, minimum), clientWidth * 7 / 10);
}

// ----------------------------------------------------------------------- the folder page

TFolderSelectionState FolderSelectionState(const TDirFolderList& folders,
                                           const std::vector<int>& selection, int focused) {
  TFolderSelectionState s;
  const int count = folders.Count();
  // Indices outside the list are dropped before any state is derived.
  std::vector<int> valid;
  for (int i : selection)
    if (i >= 0 && i < count) valid.push_back(i);
  const bool any = !valid.empty();
  s.RemoveEnabled = s.OpenEnabled = s.IgnoreEnabled = any;
  s.UpEnabled = any && TFolderListEditor::CanMove(valid, -1, count);
  s.DownEnabled = any && TFolderListEditor::CanMove(valid, +1, count);
  // Depth and Ignore come from the focused folder only; without a focused folder they keep the
  // struct's defaults, and an ignored focused folder turns the depth control off.
  if (focused >= 0 && focused < count) {
    s.Depth = folders[focused]->FFolderDepth;
    s.Ignore = folders[focused]->FIgnore;
  }
  s.DepthEnabled = any && !s.Ignore;
  return s;
}

void SetSelectedDepth(TDirFolderList& folders, const std::vector<int>& selection,
                      std::int32_t depth) {
  // Out-of-range indices are skipped without notice.
  for (int i : selection)
    if (i >= 0 && i < folders.Count()) folders[i]->FFolderDepth = depth;
}

void SetSelectedIgnore(TDirFolderList& folders, const std::vector<int>& selection, bool ignore) {
  for (int i : selection)
    if (i >= 0 && i < folders.Count()) folders[i]->FIgnore = ignore;
}

bool EditFolderPath(TDirFolderList& folders, int index, IMessages& messages) {
  if (index < 0 || index >= folders.Count()) return false;
  const auto answer = messages.InputBox("Ordner ändern", "Neuer Ordner", folders[index]->Dir());
  // Cancelling, or a path left empty after TrimControls, leaves the folder unchanged and returns
  // false.
  if (!answer) return false;
  const std::string path(TrimControls(*answer));
  if (path.empty()) return false;
  folders[index]->SetDir(path);
  return true;
}

std::string DefaultDepthLabel(std::int32_t depth) { return "Vorgabe: " + GetFolderDepthStr(depth); }

std::string DefaultDepthDialogCaption() {
  return "Vorgabewert für  \"Unterordner auflisten\"";
}

// -------------------------------------------------------------------- the options dialog

TOptionsModel::TOptionsModel(IMessages& messages, FolderCommand command)
    : FMessages(messages), FCommand(std::move(command)) {}

std::string TOptionsModel::DefaultCaption(const std::string& programName) {
  return "Ordner drucken mit " + programName + "...";
}

void TOptionsModel::Open(const TProgramSettings& settings, const std::string& programName) {
  // Without a GetCaption hook or an installed command, the box is off and the default caption is
  // offered.
  const std::string installed = FCommand.GetCaption ? FCommand.GetCaption() : std::string();
  CmdEnabled = !installed.empty();
  CmdCaption = CmdEnabled ? installed : DefaultCaption(programName);
  ParamListSubDirs = settings.ParamListSubDirs;
  DropFilesListSubDirs = settings.DropFilesListSubDirs;
  EscExit = settings.EscExit;
  ConfirmExit = !settings.HideExitMsg;
  // DirRealDepth is kept within 1 to 99, both here and again in Ok.
  DirRealDepth = std::clamp(settings.DirRealDepth, 1, 99);
  CmdChanged = false;
  FocusCaption = false;
}

// Both setters mark the command as changed, so that Ok asks before applying it.
void TOptionsModel::SetCmdEnabled(bool enabled) {
  CmdEnabled = enabled;
  CmdChanged = true;
}

void TOptionsModel::SetCmdCaption(const std::string& caption) {
  CmdCaption = caption;
  CmdChanged = true;
}

bool TOptionsModel::Standard(const std::string& programName) {
  if (!FMessages.Ask("Standardwert eintragen?")) return false;
  SetCmdCaption(DefaultCaption(programName));
  return true;
}

bool TOptionsModel::ApplyCommand() {
  FocusCaption = false;
  // An enabled command needs a caption that is not blank after TrimControls; otherwise the dialog
  // is told to focus the caption field.
  if (CmdEnabled && TrimControls(CmdCaption).empty()) {
    FMessages.Error("Bitte füllen Sie das Feld \"Menübeschriftung\" aus.");
    FocusCaption = true;
    return false;
  }
  std::string error;
  if (CmdEnabled) {
    std::string caption = CmdCaption;
    // Double quotes are removed from the caption before installing, and a missing Install or
    // Remove hook counts as success.
    caption.erase(std::remove(caption.begin(), caption.end(), '"'), caption.end());
    if (FCommand.Install) error = FCommand.Install(caption);
  } else if (FCommand.Remove) {
    error = FCommand.Remove();
  }
  if (!error.empty()) {
    FMessages.Error(error);
    return false;
  }
  CmdChanged = false;
  return true;
}

int TOptionsModel::FirstPage(const TProgramSettings& settings, int pageCount) {
  // A stored page outside 0 to pageCount - 1 opens the first page.
  return settings.LastOption >= 0 && settings.LastOption < pageCount ? settings.LastOption : 0;
}

bool TOptionsModel::Ok(TProgramSettings& settings) {
  // Only a failed apply stops Ok; if the user declines, the command stays as installed and the
  // other fields are still stored.
  if (CmdChanged &&
      FMessages.Ask("Die Einstellungen für das Kontext-Menü im Explorer wurden geändert. Möchten "
                    "Sie diese Einstellungen nun übernehmen?") &&
      !ApplyCommand())
    return false;
  settings.ParamListSubDirs = ParamListSubDirs;
  settings.DropFilesListSubDirs = DropFilesListSubDirs;
  settings.EscExit = EscExit;
  settings.HideExitMsg = !ConfirmExit;
  settings.DirRealDepth = std::clamp(DirRealDepth, 1, 99);
  return true;
}

}  // namespace lw
