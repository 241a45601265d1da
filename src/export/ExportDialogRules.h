#pragma once
// The rules of the export window that need no widget: what a format choice shows and enables,
// how the destination follows the format, and the field page (display with stored choices,
// filter, selection editing, check states, moving, reset). The window only mirrors this state.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExpField.h"
#include "export/ExpTypes.h"
#include "export/ExportSettings.h"
#include "foundation/CommandLine.h"

namespace lw {

class IMessages;
class TExportAssi;
class TLmProfiles;

/// The formats in the order the format list shows them.
const std::vector<TExpFormat>& ExportFormatList();

/// What the window shows and enables for a format.
struct FormatView {
  /// Group "Ziel" (disabled for print) and the caption of the export button.
  bool DestinationGroupEnabled = true;
  std::string ExportButtonCaption = "Exportieren";
  /// "Zwischenablage" can be chosen; the destination option after the choice.
  bool ClipboardEnabled = true;
  bool CopyToClipboard = false;
  /// Destination box, "...", "O", open/print after export, overwrite prompt.
  bool FileControlsEnabled = true;
  bool ImageFormatEnabled = false;
  // Pages.
  bool TxtPage = false;
  bool HtmlPage = false;
  bool CsvPage = false;
  bool PdfPage = false;
  bool FontPage = false;
  bool HeadFootPage = false;
  bool PrinterPage = false;
  /// Caption of the printer/page tab: "Drucker/Seite" for print, else "Seite".
  std::string PrinterPageCaption = "Seite";
  // Single controls.
  bool FixedFontVisible = false;
  bool LinksGroupVisible = false;
  bool FirstLineModeVisible = true;
  bool CopiesVisible = false;
  bool ImageFormatVisible = false;
  bool PrinterGroupVisible = false;
  bool RecordLinesVisible = false;
  bool HeadFootStyleVisible = false;
  // Field list columns and editors.
  bool ShowFieldWidthInMM = false;
  bool WidthInCharsVisible = false;
  bool AlignmentVisible = true;
};

/// The consequences of choosing `format`. `copyToClipboard` is the destination option before
/// the choice; `linkBoxVisible` whether a link check box has a caption.
FormatView ChooseFormat(TExpFormat format, bool copyToClipboard, bool linkBoxVisible);

/// The destination with its extension replaced by `extension` (with its point); a name
/// without extension gets it appended. An empty extension (print) leaves the name alone.
std::string ChangeDestinationExt(const std::string& destination, const std::string& extension);
/// The save dialog's filter for an extension: "csv-Dateien|*.csv"; "Alle Dateien|*.*" for none.
std::string FileDialogFilter(const std::string& extension);
/// "O": the folder `destDir`, joined with the current destination's file name when that name
/// contains a point.
std::string InsertDestDir(const std::string& destination, const std::string& destDir);

/// The window's title: the component's caption, "Export" when it has none.
std::string ExportWindowCaption(const TExportAssi& assi);

/// The even-line font follows the odd-line font in the page formats (RTF, RTF image, PDF,
/// print, image file) when the component asks for it: after loading, the even-line font is
/// the odd-line font with its own colour kept.
bool EvenLineFontFollowsOdd(const TExportAssi& assi, TExpFormat format);
void ApplyEvenLineFontRule(const TExportAssi& assi, TExportSettings& settings);
/// The even-line font chosen in the font dialog: only its colour is taken while the rule
/// above applies, otherwise the whole font.
void PickEvenLineFont(const TExportAssi& assi, TExportSettings& settings,
                      const TExportFont& chosen);

/// The "..." of the page header and footer texts: after confirmation a blank and the
/// page-number placeholder are appended. Returns the (possibly) changed text.
std::string AppendPageNumberVariable(const std::string& text, IMessages& messages,
                                     const std::string& placeholder = "<seite>");

/// "Exportieren" while a preview is loading: tells the user to wait and returns false.
bool MayStartExport(bool previewInProgress, IMessages& messages);

/// The start page's text when automatic preview is off.
std::string ManualPreviewHint();

/// Command-line keys when the window opens with only one of them: a profile key alone applies
/// that profile (when it exists), a file-name key alone presets the destination. With both
/// keys the batch run takes over instead (TExportAssi::Execute). Returns the index of the
/// applied profile, -1 when none.
int ApplyCommandLineAtOpen(const TExportAssi& assi, const TCommandLine& commandLine,
                           TLmProfiles& profiles, TExportSettings& settings);

/// The field page: the component's fields as the list shows them.
class FieldPage {
 public:
  FieldPage(TExportAssi& assi, IMessages& messages) : FAssi(assi), FMessages(messages) {}

  /// Applies the stored choices of section `sectionPrefix` to the fields, sorts them by list
  /// position and shows them (with the current filter).
  void DisplayFields(TCustomIniFile& ini, const std::string& sectionPrefix);
  /// Rebuilds the list from the fields, keeping those whose caption contains `filter`
  /// (letter case ignored); items selected before stay selected.
  void FilterFields(const std::string& filter);
  /// The filter the list shows.
  const std::string& Filter() const { return FFilter; }

  /// The fields shown, in list order.
  const std::vector<TExpField*>& Items() const { return FItems; }
  /// Selects list items (indexes into Items()).
  void Select(const std::vector<int>& indexes);
  void SelectAll();
  std::vector<int> SelectedIndexes() const;

  /// What the editors show for the selection: the caption of a single selected field,
  /// "(Mehrere Felder ausgewählt)" (disabled) for several, nothing (all disabled) for none.
  struct EditorState {
    bool Enabled = false;
    bool CaptionEnabled = false;
    std::string Caption;
    TAlignment Alignment = taLeftJustify;
    int WidthInMM = 0;
    int WidthInChars = 0;
  };
  EditorState Editors() const;

  /// Editing applies to all selected fields; the caption only with exactly one selected.
  void EditCaption(const std::string& caption);
  void EditAlignment(TAlignment alignment);
  void EditWidthInMM(int mm);
  void EditWidthInChars(int chars);

  /// Check states: one item, all, none, the selected ones.
  void SetChecked(int index, bool checked);
  void CheckAll(bool checked);
  void CheckSelected(bool checked);

  /// Moves the selected fields one place up or down (only without a filter text). False
  /// when nothing moved.
  bool MoveSelected(bool up);

  /// "Zurücksetzen...": after confirmation the stored field choices of `sectionPrefix` are
  /// erased, the fields become a copy of the default fields and are shown again.
  bool Reset(TCustomIniFile& ini, const std::string& sectionPrefix);

  /// "Standard Beschriftung eintragen": the caption of the same field among the defaults.
  std::string DefaultCaption() const;
  /// "Feldnamen eintragen": the selected field's id.
  std::string FieldNameCaption() const;

  /// Raised after every change that needs a new preview.
  std::function<void()> OnChanged;

 private:
  void Changed();
  std::vector<TExpField*> SelectedFields() const;

  TExportAssi& FAssi;
  IMessages& FMessages;
  std::string FFilter;
  std::vector<TExpField*> FItems;
  std::vector<TExpField*> FSelected;
};

}  // namespace lw
