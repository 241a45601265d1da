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
#include "foundation/SettingsKeys.h"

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
  bool operator==(const TExportFont&) const = default;
};

/// A colour as six hexadecimal digits in the order blue, green, red; any other text reads as
/// the default.
struct BgrColorForm {
  TColor Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
              TColor def) const;
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             TColor value) const;
};

/// An alignment by identifier ("taCenter"); an empty text reads as the default, an unknown
/// one as left.
struct StoredAlignmentForm {
  TAlignment Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                  TAlignment def) const;
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             TAlignment value) const;
};

/// A font picker's font under the key K: K.Name, K.Size, K.Style ("B, I, U, S"), K.Color (the
/// colour as an integer; "x" + RRGGBB is read too), K.BackgroundTransparent and
/// K.BackgroundColor (BgrColorForm). Each missing key, a size outside 1..999 and a colour that
/// is none keep the default's part; a missing K.Style keeps its style, an empty one clears it.
struct ExportFontForm {
  TExportFont Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   const TExportFont& def) const;
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             const TExportFont& value) const;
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

  /// Keys "HasFieldNames", "SepField2" (default ";" for files, "TAB" for the clipboard; a tab
  /// character or "tab" in any case reads as "TAB"), "SepText2".
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys) {
    keys.Bool("HasFieldNames", self.HasFieldNames, true);
    keys.Key("SepField2", self.FSepField, std::string(self.FKind == Kind::File ? ";" : "TAB"),
             SepFieldForm{});
    keys.String("SepText2", self.FSepText, "\"");
  }
  /// After the keys were read: re-derives the template and notifies OnChange.
  void KeysLoaded();

 private:
  struct SepFieldForm : StringForm {
    std::string Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                     const std::string& def) const;
  };
  static std::string ShownSepField(std::string_view text);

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
/// A stored name in any letter case; any other text gives `def`.
CsvEncoding StrToCsvEncoding(std::string_view text, CsvEncoding def);
/// Display names "UTF-8", "UTF-8 ohne BOM", "ANSI".
const char* CsvEncodingCaption(CsvEncoding encoding);

/// The image formats in the order the list shows them (sorted by name): BMP, EMF, GIF, JPEG,
/// PNG, WMF. An index outside the list gives BMP.
TImageFormat ImageFormatFromListIndex(int index);
int ImageFormatListIndex(TImageFormat format);

/// "ExpFormat" by identifier. A missing or unknown text reads as efPDF; a format the list
/// does not offer (efWord) keeps the current choice.
struct ExpFormatForm {
  TExpFormat Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                  TExpFormat def, TExpFormat current) const;
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             TExpFormat value) const;
};

/// The stored state of the export window. The keys with their defaults are DeclareKeys; the
/// destination history and the HTML templates are numbered keys of their own sections.
struct TExportSettings : TExportFonts {
  /// Every key at its default, no destination and no HTML templates.
  TExportSettings() { ResetKeys(*this); }

  // --- format and destination
  /// The format chosen; the list's first entry ("Drucken") until something is loaded.
  TExpFormat ExpFormat;
  bool CopyToClipBoard;
  /// The destination text (the first history entry after loading).
  std::string Destination;
  /// Destination history, most recent first.
  std::vector<std::string> DestFileHistory;
  bool OpenAfterExport;
  bool PrintAfterExport;
  bool OverwritePrompt;
  bool CloseAfterExport;
  int ImageFormatIndex;
  int Copies;

  // --- fields and lines
  TFieldNamesDisplayType FieldNamesDisplayType;
  bool RecordLines;
  /// Tenths of a millimetre.
  int LineSpacing;
  bool UseLinesOdd;

  // --- text and CSV
  bool TxtBlankBetweenCols;
  bool CsvReplaceLB;
  std::string CsvReplaceLbWith;
  CsvEncoding Encoding;
  TCsvSepFrame CsvFile{TCsvSepFrame::Kind::File};
  TCsvSepFrame CsvClipboard{TCsvSepFrame::Kind::Clipboard};

  // --- links (the fonts are the base TExportFonts)
  TColor LinkColor;
  bool CreateLinks1;
  bool CreateLinks2;

  // --- HTML templates of the current template id (empty: the default template)
  std::vector<std::string> HtmlHead;
  std::vector<std::string> HtmlFoot;

  // --- preview
  bool AutoPreview;
  bool PreviewTxtUseMonospaceFont;

  /// The keys of the section in the order of the file, then those of the separator frames
  /// (sub-sections ".CSV" and ".CsvClipboard").
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys);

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

template <class Self, class Keys>
void TExportSettings::DeclareKeys(Self& self, Keys& keys) {
  keys.Bool("CsvReplaceLB", self.CsvReplaceLB, true);
  keys.Key("CsvReplaceLbWith", self.CsvReplaceLbWith, std::string(", "), Base64TextForm{});
  keys.Key("CsvEncoding", self.Encoding, CsvEncoding::Utf8,
           IdentifierForm<CsvEncoding>{CsvEncodingToStr, StrToCsvEncoding});
  keys.Bool("CloseAfterExport", self.CloseAfterExport, true);
  keys.Int("ImageFormat", self.ImageFormatIndex, 0, 0, 5);
  keys.Bool("OpenAfterExport", self.OpenAfterExport, true);
  keys.Bool("PrintAfterExport", self.PrintAfterExport, false);
  keys.Bool("OverwritePrompt", self.OverwritePrompt, true);
  keys.Bool("CopyToClipBoard", self.CopyToClipBoard, false);
  keys.Key("ExpFormat", self.ExpFormat, efPrint, ExpFormatForm{});
  keys.Key("FieldNamesDisplayType", self.FieldNamesDisplayType, fndCaption,
           IdentifierForm<TFieldNamesDisplayType>{FieldNamesDisplayTypeToStr,
                                                  StrToFieldNamesDisplayType});
  keys.Bool("RecordLines", self.RecordLines, false);
  keys.Int("Copies", self.Copies, 1, 1, 99);
  keys.Int("LineSpacing", self.LineSpacing, 4, 0, 999);
  TExportFont boldFont;
  boldFont.Bold = true;
  keys.Key("FontHeader", self.FontHeader, boldFont, ExportFontForm{});
  keys.Key("FontGroupHeader", self.FontGroupHeader, TExportFont{}, ExportFontForm{});
  keys.Key("FontLinesOdd", self.FontLinesOdd, TExportFont{}, ExportFontForm{});
  keys.Key("FontLinesEven", self.FontLinesEven, TExportFont{}, ExportFontForm{});
  keys.Key("PageHeader", self.PageHeader, TExportFont{}, ExportFontForm{});
  keys.Key("PageFooter", self.PageFooter, TExportFont{}, ExportFontForm{});
  keys.Bool("TxtBlankBetweenCols", self.TxtBlankBetweenCols, true);
  keys.Bool("UseLinesOdd", self.UseLinesOdd, false);
  keys.Bool("AutoPreview", self.AutoPreview, true);
  keys.Bool("PreviewTxtUseMonospaceFont", self.PreviewTxtUseMonospaceFont, false);
  keys.Bool("CreateLinks1", self.CreateLinks1, false);
  keys.Bool("CreateLinks2", self.CreateLinks2, false);
  keys.Key("LinkColor", self.LinkColor, RGBColor(0x1A, 0x0D, 0xAB), BgrColorForm{});
  keys.InSection(keys.Section() + ".CSV", [&] { TCsvSepFrame::DeclareKeys(self.CsvFile, keys); });
  keys.InSection(keys.Section() + ".CsvClipboard",
                 [&] { TCsvSepFrame::DeclareKeys(self.CsvClipboard, keys); });
}

/// A field's choices on the field page as they are stored: section sectionPrefix + ".Field." +
/// field id. Loaded over the field's own values: a missing key, an empty caption or
/// alignment and a width outside 1..9999 keep what the field has; an unknown alignment reads
/// as left.
struct TFieldChoice {
  std::int32_t ListPos = 0;
  bool Selected = true;
  std::string Caption;
  TAlignment Alignment = taLeftJustify;
  std::int32_t WidthInMM = 0;
  std::int32_t WidthInChars = 0;

  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys) {
    keys.Int("ListPos", self.ListPos, 0);
    keys.Bool("Selected", self.Selected, true);
    keys.Key("Caption", self.Caption, std::string(), NonEmptyStringForm{});
    keys.Key("Alignment", self.Alignment, taLeftJustify, StoredAlignmentForm{});
    keys.Int("WidthInMM", self.WidthInMM, 0, 1, 9999);
    keys.Int("WidthInChars", self.WidthInChars, 0, 1, 9999);
  }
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
