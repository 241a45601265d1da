/*
 * Holds the export window's rules without any controls, kept as plain functions. They give the
 * offered format order, what each format enables or shows, destination path and filter text, the
 * even-line font rule, and the command line applied when the window opens. FieldPage presents
 * FAssi.Fields through a filtered view (FItems) and a selection (FSelected). Both hold pointers to
 * the same field objects, so edits change the fields in place and are reported through OnChanged.
 * Any change to the list's order or contents reruns FilterFields, which rebuilds the view and
 * drops selected fields that are no longer shown.
 */
#include "export/ExportDialogRules.h"

#include <algorithm>

#include "export/ExportAssi.h"
#include "foundation/LmProfile.h"
#include "foundation/Messages.h"
#include "foundation/NaturalCompare.h"

namespace lw {

// Built once on first call; the order is the order offered in the window, and efWord is not in it.
const std::vector<TExpFormat>& ExportFormatList() {
  static const std::vector<TExpFormat> list = {efPrint, efPDF,   efExcel, efCSV,  efRTF,
                                               efRTFImage, efImage, efTXT, efHTML, efXML, efJSON};
  return list;
}

namespace {

bool OneOf(TExpFormat format, std::initializer_list<TExpFormat> formats) {
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace

// The flags are derived in a chain. Clipboard output requires ClipboardAllowed, and file controls
// are off while copying or printing. Example: efImage with copyToClipboard gives ClipboardEnabled
// and CopyToClipboard true, FileControlsEnabled and ImageFormatEnabled false, but
// ImageFormatVisible true. efPrint disables the destination group, so its file controls are off
// too.
FormatView ChooseFormat(TExpFormat format, bool copyToClipboard, bool linkBoxVisible) {
  FormatView v;
  const bool print = format == efPrint;
  v.DestinationGroupEnabled = !print;
  v.ExportButtonCaption = print ? "Drucken" : "Exportieren";
  v.ClipboardEnabled = ClipboardAllowed(format);
  v.CopyToClipboard = copyToClipboard && v.ClipboardEnabled;
  v.FileControlsEnabled = !v.CopyToClipboard && v.DestinationGroupEnabled;
  v.ImageFormatEnabled = v.FileControlsEnabled && format == efImage;

  v.TxtPage = format == efTXT;
  v.HtmlPage = format == efHTML;
  v.CsvPage = format == efCSV;
  v.PdfPage = format == efPDF;
  v.FontPage = v.HeadFootPage =
      OneOf(format, {efWord, efRTF, efRTFImage, efExcel, efHTML, efPDF, efPrint, efImage});
  v.PrinterPage = OneOf(format, {efWord, efRTF, efRTFImage, efPDF, efPrint, efImage});
  v.PrinterPageCaption = print ? "Drucker/Seite" : "Seite";

  v.FixedFontVisible = format == efTXT || format == efCSV;
  v.LinksGroupVisible = (format == efRTF || format == efHTML) && linkBoxVisible;
  v.FirstLineModeVisible = format != efXML;
  v.CopiesVisible = print;
  v.ImageFormatVisible = format == efImage;
  v.PrinterGroupVisible = print;
  v.RecordLinesVisible = OneOf(format, {efPDF, efPrint, efImage});
  v.HeadFootStyleVisible =
      OneOf(format, {efRTF, efRTFImage, efExcel, efHTML, efPDF, efPrint, efImage});

  v.ShowFieldWidthInMM = MeasuresWidthInMM(format);
  v.WidthInCharsVisible = format == efTXT;
  v.AlignmentVisible = format != efXML && format != efCSV;
  return v;
}

// Only a dot after the last '/' counts as an extension point. Examples: "out.txt" + ".csv" gives
// "out.csv", and "/a.b/report" + ".csv" gives "/a.b/report.csv". An empty destination or extension
// is returned unchanged.
std::string ChangeDestinationExt(const std::string& destination, const std::string& extension) {
  if (destination.empty() || extension.empty()) return destination;
  const std::size_t slash = destination.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = destination.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return destination + extension;
  return destination.substr(0, dot) + extension;
}

// `extension` includes its point; anything shorter than two characters gives the all-files filter.
// Example: ".csv" gives "csv-Dateien|*.csv".
std::string FileDialogFilter(const std::string& extension) {
  if (extension.size() < 2) return "Alle Dateien|*.*";
  const std::string bare = extension.substr(1);
  return bare + "-Dateien|*." + bare;
}

// A file name without a dot is treated as a folder, so the whole destination becomes destDir.
// Otherwise the name moves into destDir with exactly one '/' between. Example: "/x/out.pdf" with
// "/docs" gives "/docs/out.pdf".
std::string InsertDestDir(const std::string& destination, const std::string& destDir) {
  const std::size_t slash = destination.rfind('/');
  const std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
  if (name.find('.') == std::string::npos) return destDir;
  std::string folder = destDir;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

std::string ExportWindowCaption(const TExportAssi& assi) {
  return assi.Caption.empty() ? std::string("Export") : assi.Caption;
}

bool EvenLineFontFollowsOdd(const TExportAssi& assi, TExpFormat format) {
  return assi.EvenLinesPickColorOnly &&
         OneOf(format, {efRTF, efRTFImage, efPDF, efPrint, efImage});
}

// Under the rule, even lines take every font property from odd lines except their own colour.
void ApplyEvenLineFontRule(const TExportAssi& assi, TExportSettings& settings) {
  if (!EvenLineFontFollowsOdd(assi, settings.ExpFormat)) return;
  const TColor color = settings.FontLinesEven.Color;
  settings.FontLinesEven = settings.FontLinesOdd;
  settings.FontLinesEven.Color = color;
}

// When the rule holds, only the chosen colour is taken and the rest copies the odd-line font.
// Otherwise the chosen font is used whole.
void PickEvenLineFont(const TExportAssi& assi, TExportSettings& settings,
                      const TExportFont& chosen) {
  if (EvenLineFontFollowsOdd(assi, settings.ExpFormat)) {
    settings.FontLinesEven = settings.FontLinesOdd;
    settings.FontLinesEven.Color = chosen.Color;
  } else {
    settings.FontLinesEven = chosen;
  }
}

// Declining the question returns the text unchanged; accepting appends a space and the
// placeholder.
std::string AppendPageNumberVariable(const std::string& text, IMessages& messages,
                                     const std::string& placeholder) {
  if (!messages.Ask("Variable für Seitennummer einfügen?")) return text;
  return text + " " + placeholder;
}

bool MayStartExport(bool previewInProgress, IMessages& messages) {
  if (!previewInProgress) return true;
  messages.Info("Bitte warten Sie, bis die Vorschau fertig geladen ist.");
  return false;
}

std::string ManualPreviewHint() {
  return "Um die Vorschau anzuzeigen, klicken Sie auf den Schalter \"Aktualisieren\".";
}

// Returns the index of the profile applied, or -1 when the template key is absent or names no
// profile. Unlike Execute, either key works alone, and the destination is set even without a
// template.
int ApplyCommandLineAtOpen(const TExportAssi& assi, const TCommandLine& commandLine,
                           TLmProfiles& profiles, TExportSettings& settings) {
  const bool hasTemplate = !assi.ParamTemplate.empty() && commandLine.HasParamKey(assi.ParamTemplate);
  const bool hasFile = !assi.ParamFileName.empty() && commandLine.HasParamKey(assi.ParamFileName);
  int applied = -1;
  if (hasTemplate) {
    applied = profiles.IndexOfName(commandLine.ParamValue(assi.ParamTemplate));
    if (applied >= 0) profiles.ProfileUseByIndex(applied);
  }
  if (hasFile) settings.Destination = commandLine.ParamValue(assi.ParamFileName);
  return applied;
}

// ---------------------------------------------------------------- FieldPage

void FieldPage::Changed() {
  if (OnChanged) OnChanged();
}

// Loads the stored field properties first, then refilters with the current filter so the view
// shows the loaded order and state.
void FieldPage::DisplayFields(TCustomIniFile& ini, const std::string& sectionPrefix) {
  LoadFieldProps(FAssi.Fields, ini, sectionPrefix, FAssi.FieldsAllowMove, FAssi.FieldsAllowHide);
  FilterFields(FFilter);
}

// FItems keeps Fields order. The selection keeps only fields still shown, in its previous order.
void FieldPage::FilterFields(const std::string& filter) {
  FFilter = filter;
  FItems.clear();
  for (TExpField* field : FAssi.Fields)
    if (ContainsText(field->GetCaption(), filter)) FItems.push_back(field);
  std::vector<TExpField*> kept;
  for (TExpField* field : FSelected)
    if (std::find(FItems.begin(), FItems.end(), field) != FItems.end()) kept.push_back(field);
  FSelected = std::move(kept);
}

// Indexes refer to FItems, the filtered view; any out of range are dropped.
void FieldPage::Select(const std::vector<int>& indexes) {
  FSelected.clear();
  for (const int index : indexes)
    if (index >= 0 && index < static_cast<int>(FItems.size()))
      FSelected.push_back(FItems[static_cast<std::size_t>(index)]);
}

void FieldPage::SelectAll() { FSelected = FItems; }

// Reports indexes in list order, each once, whatever the order or repetition in FSelected.
std::vector<int> FieldPage::SelectedIndexes() const {
  std::vector<int> indexes;
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (std::find(FSelected.begin(), FSelected.end(), FItems[i]) != FSelected.end())
      indexes.push_back(static_cast<int>(i));
  return indexes;
}

std::vector<TExpField*> FieldPage::SelectedFields() const {
  std::vector<TExpField*> fields;
  for (const int index : SelectedIndexes()) fields.push_back(FItems[static_cast<std::size_t>(index)]);
  return fields;
}

// The editors show the first selected field's alignment and widths. The caption is editable only
// for a single selection.
FieldPage::EditorState FieldPage::Editors() const {
  EditorState state;
  const std::vector<TExpField*> fields = SelectedFields();
  if (fields.empty()) return state;
  state.Enabled = true;
  const TExpField& first = *fields.front();
  state.Alignment = first.Alignment;
  state.WidthInMM = first.WidthInMM;
  state.WidthInChars = first.WidthInChars;
  if (fields.size() == 1) {
    state.CaptionEnabled = true;
    state.Caption = first.GetCaption();
  } else {
    state.Caption = "(Mehrere Felder ausgewählt)";
  }
  return state;
}

// With zero or several fields selected nothing changes and OnChanged is not raised.
void FieldPage::EditCaption(const std::string& caption) {
  const std::vector<TExpField*> fields = SelectedFields();
  if (fields.size() != 1) return;
  fields.front()->Caption = caption;
  Changed();
}

void FieldPage::EditAlignment(TAlignment alignment) {
  for (TExpField* field : SelectedFields()) field->Alignment = alignment;
  Changed();
}

// Clamped to 0..9999, so -5 stores 0 and 12000 stores 9999.
void FieldPage::EditWidthInMM(int mm) {
  for (TExpField* field : SelectedFields()) field->WidthInMM = std::clamp(mm, 0, 9999);
  Changed();
}

void FieldPage::EditWidthInChars(int chars) {
  for (TExpField* field : SelectedFields()) field->WidthInChars = std::clamp(chars, 0, 9999);
  Changed();
}

void FieldPage::SetChecked(int index, bool checked) {
  if (index < 0 || index >= static_cast<int>(FItems.size())) return;
  FItems[static_cast<std::size_t>(index)]->Selected = checked;
  Changed();
}

void FieldPage::CheckAll(bool checked) {
  for (TExpField* field : FItems) field->Selected = checked;
  Changed();
}

void FieldPage::CheckSelected(bool checked) {
  for (TExpField* field : SelectedFields()) field->Selected = checked;
  Changed();
}

// Allowed only without a filter, so view positions equal list positions. Sorted positions are
// exchanged from the leading edge, so adjacent fields move as a block. Example: A B C D with B, C
// selected and up: (1,0) then (2,1) gives B C A D. A block already at the edge returns false
// unmoved.
bool FieldPage::MoveSelected(bool up) {
  if (!FFilter.empty() || !FAssi.FieldsAllowMove) return false;
  TExpFieldList& fields = FAssi.Fields;
  std::vector<int> positions;
  for (TExpField* field : SelectedFields()) positions.push_back(fields.IndexOf(field));
  if (positions.empty()) return false;
  std::sort(positions.begin(), positions.end());
  if (up) {
    if (positions.front() == 0) return false;
    for (const int pos : positions) fields.Exchange(pos, pos - 1);
  } else {
    if (positions.back() == fields.Count() - 1) return false;
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) fields.Exchange(*it, *it + 1);
  }
  FilterFields(FFilter);
  Changed();
  return true;
}

// Stored properties are erased and the selection cleared before Fields is replaced by DefFields,
// so FSelected holds no pointer from before the reset.
bool FieldPage::Reset(TCustomIniFile& ini, const std::string& sectionPrefix) {
  if (!FMessages.Ask("Alle Felder auf die Standardeinstellungen zurücksetzen?", mbNo)) return false;
  EraseFieldProps(FAssi.Fields, ini, sectionPrefix);
  FSelected.clear();
  FAssi.Fields.Assign(FAssi.DefFields);
  FilterFields(FFilter);
  Changed();
  return true;
}

// Looked up by id in DefFields, so the default is found even after fields were moved. Empty
// without a single selection or a matching id.
std::string FieldPage::DefaultCaption() const {
  const std::vector<TExpField*> fields = SelectedFields();
  if (fields.size() != 1) return {};
  const int index = FAssi.DefFields.IndexOfId(fields.front()->GetId());
  return index >= 0 ? FAssi.DefFields[index]->GetCaption() : std::string();
}

std::string FieldPage::FieldNameCaption() const {
  const std::vector<TExpField*> fields = SelectedFields();
  return fields.size() == 1 ? fields.front()->GetId() : std::string();
}

}  // namespace lw
