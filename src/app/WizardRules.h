#pragma once
// The window-free rules of the wizard: which page shows, what the forward and back buttons
// read and do, when the program ends (the exit question, Esc), the width of the folder page's
// left panel, the folder page's selection rules and the program options dialog. The window
// classes show these states and forward their commands here.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ProgramSettings.h"
#include "foundation/Messages.h"
#include "scan/FolderList.h"

namespace lw {

/// The four pages, in tab order.
enum class TWizardPage { Folders = 0, Files = 1, Layout = 2, Columns = 3 };

namespace wizard_text {
inline constexpr const char* kPageCaptions[4] = {"Ordner", "Dateien", "Layout", "Spalten"};
inline constexpr const char* kNext = "Weiter";
inline constexpr const char* kStart = "Start...";
inline constexpr const char* kBack = "Zurück";
inline constexpr const char* kExit = "Beenden";
inline constexpr const char* kExport = "Drucken/Speichern...";
inline constexpr const char* kExitQuestion = "Programm beenden?";
inline constexpr const char* kDontShowAgain = "Nicht mehr anzeigen";
inline constexpr const char* kHowToSelectLink = "<a>Wie auswählen?</a>";
inline constexpr const char* kColumnsNote =
    "Diese Spalten werden nicht genutzt, da nur Ordner ausgegeben werden. Einstellung "
    "\"Datei- & Ordnerliste\" auf Register \"Layout\".";
}  // namespace wizard_text

/// The information text of the link "Wie auswählen?" on the folder page.
std::string HowToSelectFoldersText();

/// Page, buttons and the end of the program.
class TWizardModel {
 public:
  /// What a button asks the window to do.
  enum class Command { None, ShowPage, Export, Close };

  TWizardPage Page() const { return FPage; }
  int PageIndex() const { return static_cast<int>(FPage); }
  /// Selects a page (tab click, a failed check sending the user back).
  void SetPage(TWizardPage page) { FPage = page; }

  /// "Weiter" on every page but "Spalten", where it reads "Start...".
  std::string NextCaption() const;
  /// "Beenden" on the first page, "Zurück" on the others.
  std::string BackCaption() const;
  /// "Drucken/Speichern..." is enabled on the "Spalten" page only.
  bool ExportEnabled() const { return FPage == TWizardPage::Columns; }
  /// The link "Wie auswählen?" shows on the folder page only.
  bool HowToSelectVisible() const { return FPage == TWizardPage::Folders; }

  /// "Weiter": the next page, or on "Spalten" the search and export.
  Command Next();
  /// "Zurück": the previous page; on the first page the program ends after the question
  /// "Programm beenden?" (unless "HideExitMsg"); ticking "Nicht mehr anzeigen" sets
  /// "HideExitMsg" (whatever the answer).
  Command Back(IMessages& messages, TProgramSettings& settings);
  /// Esc ends the program from any page when "EscExit" is on; otherwise it does nothing.
  static Command Escape(const TProgramSettings& settings);

 private:
  TWizardPage FPage = TWizardPage::Folders;
};

/// Width of the folder page's left panel at start: the stored width, at least 240 pixels and
/// at most 70 % of the client width (the minimum wins when the window is very narrow).
int InitialDirPanelWidth(int stored, int clientWidth);
/// Width after a resize: share × page width, at least `minimum` (the splitter's) and at most
/// 70 % of the client width.
int ResizedDirPanelWidth(double share, int pageWidth, int minimum, int clientWidth);

/// The folder page's rules that depend on the selection of the chosen-folders list.
struct TFolderSelectionState {
  bool RemoveEnabled = false;    ///< "Auswahl entfernen"
  bool OpenEnabled = false;      ///< "Ordner öffnen"
  bool UpEnabled = false;        ///< "Nach oben"
  bool DownEnabled = false;      ///< "Nach unten"
  bool DepthEnabled = false;     ///< the depth selector
  bool IgnoreEnabled = false;    ///< "Ordner ausschließen"
  std::int32_t Depth = -1;       ///< what the depth selector shows (the focused entry's)
  bool Ignore = false;           ///< what the check box shows
};

/// `selection`: indexes of the selected entries; `focused`: the focused entry, -1 for none.
TFolderSelectionState FolderSelectionState(const TDirFolderList& folders,
                                           const std::vector<int>& selection, int focused);
/// The depth selector changed: every selected entry takes the depth.
void SetSelectedDepth(TDirFolderList& folders, const std::vector<int>& selection,
                      std::int32_t depth);
/// "Ordner ausschließen" changed: every selected entry takes the flag.
void SetSelectedIgnore(TDirFolderList& folders, const std::vector<int>& selection, bool ignore);
/// Double click on an entry: input box "Ordner ändern" / "Neuer Ordner" with the path; OK
/// replaces the path (normalised), depth and exclusion stay. True when changed; an empty
/// answer changes nothing.
bool EditFolderPath(TDirFolderList& folders, int index, IMessages& messages);
/// The label beside "Vorgabe ändern": "Vorgabe: " + the depth text.
std::string DefaultDepthLabel(std::int32_t depth);
/// Caption of the default-depth dialog: "Vorgabewert für  \"Unterordner auflisten\"".
std::string DefaultDepthDialogCaption();

/// The program options dialog ("Einstellungen") without its window.
class TOptionsModel {
 public:
  /// The file manager's folder command; by default the platform's desktop entry.
  struct FolderCommand {
    std::function<std::string()> GetCaption;
    std::function<std::string(const std::string& caption)> Install;  ///< error text or empty
    std::function<std::string()> Remove;                             ///< error text or empty
  };

  TOptionsModel(IMessages& messages, FolderCommand command);

  /// The caption proposed for the folder command: "Ordner drucken mit " + name + "...".
  static std::string DefaultCaption(const std::string& programName);

  // --- the dialog's values
  bool CmdEnabled = false;  ///< "Kontextmenü-Eintrag anzeigen"
  std::string CmdCaption;   ///< "Menübeschriftung"
  std::int32_t ParamListSubDirs = -1;
  std::int32_t DropFilesListSubDirs = -1;
  bool EscExit = true;         ///< "Beenden mit Escape-Taste"
  bool ConfirmExit = true;     ///< "Bestätigung beim Beenden über Beenden-Schalter"
  std::int32_t DirRealDepth = 1;  ///< 1..99
  /// The user touched the folder command (box or caption).
  bool CmdChanged = false;

  /// Fills the values from the program settings and the installed command.
  void Open(const TProgramSettings& settings, const std::string& programName);
  /// The caption field and "Standard..." are enabled while the box is ticked.
  bool CaptionEnabled() const { return CmdEnabled; }
  void SetCmdEnabled(bool enabled);
  void SetCmdCaption(const std::string& caption);
  /// "Standard...": asks "Standardwert eintragen?" and puts the default caption in on Yes.
  bool Standard(const std::string& programName);
  /// "Kontextmenü ändern...": an empty caption with the box ticked is refused with its
  /// message; otherwise the command is installed (caption without double quotes) or removed.
  /// True when applied.
  bool ApplyCommand();
  /// "OK": when the command was touched, asks whether to apply it; a refused apply keeps the
  /// dialog open (false). Then the values go into `settings`.
  bool Ok(TProgramSettings& settings);
  /// "Übernehmen": what "OK" does, but the dialog stays open. True when the values went
  /// into `settings`.
  bool Apply(TProgramSettings& settings) { return Ok(settings); }
  /// The page to show on opening: the one shown last, within the `pageCount` pages.
  static int FirstPage(const TProgramSettings& settings, int pageCount);
  /// True when the last refusal wants the cursor in the caption field.
  bool FocusCaption = false;

 private:
  IMessages& FMessages;
  FolderCommand FCommand;
};

}  // namespace lw
