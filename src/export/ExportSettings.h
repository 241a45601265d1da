#pragma once
// Everything the export window keeps between runs: the state in the section
// "ExportSettings" and, with the same keys, every export profile in its own section
// "ExportProfile" + ID. Sub-sections of a section S:
//   S.CSV, S.CsvClipboard       the two separator frames
//   S.DestFile                  destination history ("Count", "0", "1", ...)
//   S.HTMLCodeHead_<id>,        HTML templates of template <id>, one line per key in
//   S.HTMLCodeFoot_<id>         comma-text form behind a marker character
//   S.Field.<field id>          per-field choices of the field page
//   S.Print, S.Page, S.PDF      print tool and PDF options (their owners' keys)

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExpField.h"
#include "export/ExpTypes.h"
#include "foundation/IniFile.h"

namespace lw {

/// The section of the current state.
inline constexpr std::string_view kExportSettingsSection = "ExportSettings";
/// Section prefix of the export profiles.
inline constexpr std::string_view kExportProfilePrefix = "ExportProfile";
/// Most destinations kept in the history: what an export adds to it and what is read and
/// written are the same length, so a stored history is never cut by the next export.
constexpr int kDestHistoryMax = 21;

/// A font with its background, as the font pickers hold them.
struct TExportFont {
  std::string Name = "Arial";
  int Size = 11;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TColor Color = clWindowText;
  bool BackgroundTransparent = true;
  TColor BackgroundColor = clWhite;

  /// The background to paint: clNone when transparent.
  TColor Background() const { return BackgroundTransparent ? clNone : BackgroundColor; }
  /// Keys prefix + ".Name", ".Size", ".Style" ("B, I, U, S"), ".Color" (integer),
  /// ".BackgroundTransparent", ".BackgroundColor" (six hex digits blue, green, red).
  void SaveToIni(TCustomIniFile& ini, const std::string& section,
                 const std::string& prefix) const;
  /// Reads the keys; missing ones keep the current values. ".Color" also reads "x" + RRGGBB.
  void LoadFromIni(TCustomIniFile& ini, const std::string& section, const std::string& prefix);
  bool operator==(const TExportFont&) const = default;
};

/// The six font pickers of the export window. The writers' settings carry them as they are,
/// so a font is chosen once and every format reads the same one.
struct TExportFonts {
  TExportFont FontHeader;
  TExportFont FontGroupHeader;
  TExportFont FontLinesOdd;
  TExportFont FontLinesEven;
  TExportFont PageHeader;
  TExportFont PageFooter;

  TExportFonts& Fonts() { return *this; }
  const TExportFonts& Fonts() const { return *this; }
  bool operator==(const TExportFonts&) const = default;
};

/// The separator frame of the CSV options, without its widgets: the template list, the field
/// and text separators as shown, and the derivation of the template from the separators.
class TCsvSepFrame {
 public:
  enum class Kind { File, Clipboard };
  explicit TCsvSepFrame(Kind kind);

  Kind FrameKind() const { return FKind; }
  /// "Excel DE", "Excel EN, OpenOffice Calc", "Outlook Kontakte" (file frame) or
  /// "Excel, OpenOffice Calc" (clipboard frame).
  const std::vector<std::string>& TemplateNames() const;
  /// Index of the template shown, -1 for none.
  int TemplateIndex() const { return FTemplate; }
  /// Chooses a template: sets both separators, then notifies OnChange.
  void ChooseTemplate(int index);

  /// The field separator as shown ("TAB" for the tab character).
  const std::string& SepFieldText() const { return FSepField; }
  const std::string& SepTextText() const { return FSepText; }
  /// The user edits a separator: the text is taken as given (a tab character shows as
  /// "TAB"), the template is re-derived and OnChange fires.
  void EditSepField(std::string_view text);
  void EditSepText(std::string_view text);

  /// The field separator's first character; "TAB" (any case) is the tab; ";" when empty.
  std::string GetSepField() const;
  /// The text separator's first character; the double quote when empty.
  std::string GetSepText() const;

  /// "Feldnamen in erster Zeile" (the export window hides it).
  bool HasFieldNames = true;
  bool Enabled = true;
  std::function<void()> OnChange;

  /// Keys "HasFieldNames", "SepField2", "SepText2".
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
  /// Reads the keys (field separator default ";" for files, the tab for the clipboard), then
  /// re-derives the template and notifies OnChange.
  void LoadFromIni(TCustomIniFile& ini, const std::string& section);

 private:
  void SetSepField(std::string_view text);
  void DeriveTemplate();
  void Changed();

  Kind FKind;
  std::string FSepField;
  std::string FSepText;
  int FTemplate = -1;
};

/// Encodings offered for CSV files, in the order of the list.
enum class CsvEncoding { Utf8, Utf8NoBom, Ansi };
/// Stored names "UTF8", "UTF8woBOM", "ANSI".
const char* CsvEncodingToStr(CsvEncoding encoding);
/// Display names "UTF-8", "UTF-8 ohne BOM", "ANSI".
const char* CsvEncodingCaption(CsvEncoding encoding);

/// The image formats in the order the list shows them (sorted by name): BMP, EMF, GIF, JPEG,
/// PNG, WMF. An index outside the list gives BMP.
TImageFormat ImageFormatFromListIndex(int index);
int ImageFormatListIndex(TImageFormat format);

/// The stored state of the export window.
struct TExportSettings : TExportFonts {
  TExportSettings();

  // --- format and destination
  /// The format chosen; the list's first entry ("Drucken") until something is loaded.
  TExpFormat ExpFormat = efPrint;
  bool CopyToClipBoard = false;
  /// The destination text (the first history entry after loading).
  std::string Destination;
  /// Destination history, most recent first.
  std::vector<std::string> DestFileHistory;
  bool OpenAfterExport = true;
  bool PrintAfterExport = false;
  bool OverwritePrompt = true;
  bool CloseAfterExport = true;
  int ImageFormatIndex = 0;
  int Copies = 1;

  // --- fields and lines
  TFieldNamesDisplayType FieldNamesDisplayType = fndCaption;
  bool RecordLines = false;
  /// Tenths of a millimetre.
  int LineSpacing = 4;
  bool UseLinesOdd = false;

  // --- text and CSV
  bool TxtBlankBetweenCols = true;
  bool CsvReplaceLB = true;
  std::string CsvReplaceLbWith = ", ";
  CsvEncoding Encoding = CsvEncoding::Utf8;
  TCsvSepFrame CsvFile{TCsvSepFrame::Kind::File};
  TCsvSepFrame CsvClipboard{TCsvSepFrame::Kind::Clipboard};

  // --- links (the fonts are the base TExportFonts)
  TColor LinkColor = RGBColor(0x1A, 0x0D, 0xAB);
  bool CreateLinks1 = false;
  bool CreateLinks2 = false;

  // --- HTML templates of the current template id (empty: the default template)
  std::vector<std::string> HtmlHead;
  std::vector<std::string> HtmlFoot;

  // --- preview
  bool AutoPreview = true;
  bool PreviewTxtUseMonospaceFont = false;

  /// The image format chosen in "Bildformat".
  TImageFormat ImageFormat() const { return ImageFormatFromListIndex(ImageFormatIndex); }
  /// The separator frame that applies: the clipboard frame when the clipboard is chosen.
  const TCsvSepFrame& ActiveCsvFrame() const {
    return CopyToClipBoard ? CsvClipboard : CsvFile;
  }
  /// Puts a destination at the top of the history (an entry already there moves up), keeping
  /// at most kDestHistoryMax entries.
  void AddDestinationToHistory(const std::string& destination);

  /// Writes every key into `section` and its sub-sections (HTML templates of `htmlTemplateId`).
  void Save(TCustomIniFile& ini, const std::string& section, int htmlTemplateId) const;
  /// Reads every key from `section` and its sub-sections; missing keys give the defaults.
  void Load(TCustomIniFile& ini, const std::string& section, int htmlTemplateId);
};

/// Section of a field's choices: sectionPrefix + ".Field." + field id.
std::string FieldPropsSection(const std::string& sectionPrefix, const TExpField& field);
/// Applies the stored field choices ("ListPos", "Selected", "Caption", "Alignment",
/// "WidthInMM", "WidthInChars") to `fields` and sorts them by ListPos. Without `allowMove`
/// the list position is the field's index; without `allowHide` every field with stored
/// choices is selected. When no field ends up selected, all are.
void LoadFieldProps(TExpFieldList& fields, TCustomIniFile& ini, const std::string& sectionPrefix,
                    bool allowMove, bool allowHide);
/// Writes the field choices, the list position being the field's index.
void SaveFieldProps(const TExpFieldList& fields, TCustomIniFile& ini,
                    const std::string& sectionPrefix);
/// Erases the field-choice sections of all fields.
void EraseFieldProps(const TExpFieldList& fields, TCustomIniFile& ini,
                     const std::string& sectionPrefix);

}  // namespace lw
