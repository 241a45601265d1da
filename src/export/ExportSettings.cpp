/*
 * Implements the storage behind the export settings. Value forms turn colours, alignments, fonts
 * and formats into ini texts and back. The CSV separator frame derives its template from its two
 * separators, and helper functions give the list orders of the encodings and image formats.
 * TExportSettings' Save and Load pass the plain keys through SaveKeys and LoadKeys, then write and
 * read the numbered sections themselves: the destination history and the HTML head and foot lines.
 * The frames' template index is never stored, so Load calls KeysLoaded after LoadKeys to derive it
 * again; the field-choice functions keep one section per field and reorder the field list by the
 * stored positions.
 */
#include "export/ExportSettings.h"

#include <algorithm>
#include <array>

#include "export/Escape.h"
#include "foundation/Base64.h"
#include "foundation/CommandLine.h"

namespace lw {

namespace {

constexpr std::string_view kTab = "\t";

bool IsTabWord(std::string_view text) { return SameTextAscii(text, "TAB"); }

// Reads keys "0", "1", ... up to the first missing one, so a gap ends the list, and a missing
// section gives no lines. When ".HasPrefix" is set, each non-empty value loses its first character
// (the marker WriteLines puts in front) before the comma-text form is undone.
std::vector<std::string> ReadLines(TCustomIniFile& ini, const std::string& section) {
  std::vector<std::string> lines;
  if (!ini.SectionExists(section)) return lines;
  const bool hasPrefix = ini.ReadBool(section, ".HasPrefix", false);
  for (int i = 0;; ++i) {
    const std::string key = std::to_string(i);
    if (!ini.ValueExists(section, key)) break;
    std::string text = ini.ReadString(section, key, "");
    if (hasPrefix && !text.empty()) text.erase(0, 1);
    lines.push_back(UnquoteCommaText(text));
  }
  return lines;
}

// Erases the section first so that lines left from a longer earlier list do not remain. An empty
// list leaves no section at all, which ReadLines reads back as empty. Each value gets a leading
// double quote as marker, and ".HasPrefix" tells ReadLines to strip it.
void WriteLines(TCustomIniFile& ini, const std::string& section,
                const std::vector<std::string>& lines) {
  ini.EraseSection(section);
  if (lines.empty()) return;
  ini.WriteBool(section, ".HasPrefix", true);
  for (std::size_t i = 0; i < lines.size(); ++i)
    ini.WriteString(section, std::to_string(i), "\"" + QuoteCommaText(lines[i]));
}

}  // namespace

// ---------------------------------------------------------------- forms

TColor BgrColorForm::Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                          TColor def) const {
  // A missing key, or any text that is not a valid blue-green-red hex colour, yields the default.
  return BgrHexToColor(ini.ReadString(section, key, "")).value_or(def);
}

void BgrColorForm::Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
                         TColor value) const {
  ini.WriteString(section, key, ColorToBgrHex(value));
}

TAlignment StoredAlignmentForm::Read(TCustomIniFile& ini, std::string_view section,
                                     std::string_view key, TAlignment def) const {
  const std::string text = ini.ReadString(section, key, "");
  // Only an empty or missing text falls back to def; a non-empty unknown identifier becomes
  // taLeftJustify.
  return text.empty() ? def : StrToAlignment(text, taLeftJustify);
}

void StoredAlignmentForm::Write(TCustomIniFile& ini, std::string_view section,
                                std::string_view key, TAlignment value) const {
  ini.WriteString(section, key, AlignmentToStr(value));
}

void ExportFontForm::Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
                           const TExportFont& font) const {
  const std::string prefix(key);
  ini.WriteString(section, prefix + ".Name", font.Name);
  ini.WriteInteger(section, prefix + ".Size", font.Size);
  // Style letters are joined with ", ", so bold with underline gives "B, U". No style writes an
  // empty text, which Read takes as clearing every flag, unlike a missing key, which keeps the
  // default's style.
  std::string style;
  const std::array<std::pair<bool, const char*>, 4> parts = {
      {{font.Bold, "B"}, {font.Italic, "I"}, {font.Underline, "U"}, {font.StrikeOut, "S"}}};
  for (const auto& [on, letter] : parts)
    if (on) {
      if (!style.empty()) style += ", ";
      style += letter;
    }
  ini.WriteString(section, prefix + ".Style", style);
  ini.WriteInteger(section, prefix + ".Color", font.Color);
  ini.WriteBool(section, prefix + ".BackgroundTransparent", font.BackgroundTransparent);
  BgrColorForm{}.Write(ini, section, prefix + ".BackgroundColor", font.BackgroundColor);
}

TExportFont ExportFontForm::Read(TCustomIniFile& ini, std::string_view section,
                                 std::string_view key, const TExportFont& def) const {
  const std::string prefix(key);
  // Starts from the default, so every key that is missing or rejected keeps the default's part.
  TExportFont font = def;
  font.Name = ini.ReadString(section, prefix + ".Name", def.Name);
  const std::int64_t size = ini.ReadInteger(section, prefix + ".Size", def.Size);
  // A size of 0, a negative size or one of 1000 and above keeps def.Size.
  if (size > 0 && size < 1000) font.Size = static_cast<int>(size);
  if (ini.ValueExists(section, prefix + ".Style")) {
    const std::string style = ini.ReadString(section, prefix + ".Style", "");
    font.Bold = font.Italic = font.Underline = font.StrikeOut = false;
    std::size_t start = 0;
    // The condition uses <= so that an empty style still runs once and a trailing comma yields a
    // final empty part. Parts are trimmed of spaces, so "b , I" sets Bold and Italic; unknown
    // letters are ignored.
    while (start <= style.size()) {
      std::size_t end = style.find(',', start);
      if (end == std::string::npos) end = style.size();
      std::string_view part = std::string_view(style).substr(start, end - start);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
      if (SameTextAscii(part, "B")) font.Bold = true;
      if (SameTextAscii(part, "I")) font.Italic = true;
      if (SameTextAscii(part, "U")) font.Underline = true;
      if (SameTextAscii(part, "S")) font.StrikeOut = true;
      start = end + 1;
    }
  }
  const std::string color = ini.ReadString(section, prefix + ".Color", "");
  if (color.size() == 7 && (color[0] == 'x' || color[0] == 'X')) {
    // "x" + RRGGBB: the reverse order of the stored hexadecimal form.
    const std::string bgr = color.substr(5, 2) + color.substr(3, 2) + color.substr(1, 2);
    if (auto value = BgrHexToColor(bgr)) font.Color = *value;
  } else if (auto value = ParseIniInteger(color);
             value && *value >= INT32_MIN && *value <= UINT32_MAX) {
    font.Color = static_cast<TColor>(static_cast<std::uint32_t>(*value));
  }
  font.BackgroundTransparent =
      ini.ReadBool(section, prefix + ".BackgroundTransparent", def.BackgroundTransparent);
  font.BackgroundColor =
      BgrColorForm{}.Read(ini, section, prefix + ".BackgroundColor", def.BackgroundColor);
  return font;
}

TExpFormat ExpFormatForm::Read(TCustomIniFile& ini, std::string_view section,
                               std::string_view key, TExpFormat, TExpFormat current) const {
  // A missing or unknown text gives efPDF, not def; efWord, which the list does not offer, keeps
  // `current` instead.
  const TExpFormat format = StrToExpFormat(ini.ReadString(section, key, ""), efPDF);
  return format == efWord ? current : format;
}

void ExpFormatForm::Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
                          TExpFormat value) const {
  ini.WriteString(section, key, ExpFormatToStr(value));
}

// ---------------------------------------------------------------- TCsvSepFrame

TCsvSepFrame::TCsvSepFrame(Kind kind) : FKind(kind) {
  // Starts with the default separators, so DeriveTemplate picks template 0 for either kind.
  SetSepField(kind == Kind::File ? ";" : kTab);
  FSepText = "\"";
  DeriveTemplate();
}

const std::vector<std::string>& TCsvSepFrame::TemplateNames() const {
  static const std::vector<std::string> file = {"Excel DE", "Excel EN, OpenOffice Calc",
                                                "Outlook Kontakte"};
  static const std::vector<std::string> clipboard = {"Excel, OpenOffice Calc"};
  return FKind == Kind::File ? file : clipboard;
}

void TCsvSepFrame::ChooseTemplate(int index) {
  // An index out of range is ignored without notifying OnChange.
  if (index < 0 || index >= static_cast<int>(TemplateNames().size())) return;
  // File templates: index 0 uses the semicolon, indexes 1 and 2 the comma; the clipboard frame
  // always uses the tab.
  if (FKind == Kind::File)
    SetSepField(index == 0 ? ";" : ",");
  else
    SetSepField("TAB");
  FSepText = "\"";
  // Takes the index as given without deriving it, so index 2 stays shown. Its separators "," and
  // the double quote would derive to 1 on the next edit or load.
  FTemplate = index;
  Changed();
}

void TCsvSepFrame::EditSepField(std::string_view text) {
  SetSepField(text);
  DeriveTemplate();
  Changed();
}

void TCsvSepFrame::EditSepText(std::string_view text) {
  FSepText = std::string(text);
  DeriveTemplate();
  Changed();
}

std::string TCsvSepFrame::ShownSepField(std::string_view text) {
  // Both a tab character and the word "TAB" in any case show as "TAB", so the shown text never
  // holds a raw tab.
  return text == kTab || IsTabWord(text) ? "TAB" : std::string(text);
}

void TCsvSepFrame::SetSepField(std::string_view text) { FSepField = ShownSepField(text); }

std::string TCsvSepFrame::SepFieldForm::Read(TCustomIniFile& ini, std::string_view section,
                                             std::string_view key,
                                             const std::string& def) const {
  return ShownSepField(ini.ReadString(section, key, def));
}

std::string TCsvSepFrame::GetSepField() const {
  // The separator used is a single UTF-8 character. An empty text gives ";", the shown "TAB" gives
  // a tab, and otherwise only the first character counts, so ";;" gives ";".
  if (FSepField.empty()) return ";";
  if (IsTabWord(FSepField)) return std::string(kTab);
  return std::string(FirstUtf8Char(FSepField));
}

std::string TCsvSepFrame::GetSepText() const {
  if (FSepText.empty()) return "\"";
  return std::string(FirstUtf8Char(FSepText));
}

void TCsvSepFrame::DeriveTemplate() {
  // A template is recognised only with the double quote as text separator. In the file frame ";"
  // gives 0 and "," or "TAB" give 1, so index 2 is never derived; the clipboard frame gives 0 only
  // for "TAB".
  const bool doubleQuote = FSepText == "\"";
  if (FKind == Kind::File) {
    if (doubleQuote && FSepField == ";")
      FTemplate = 0;
    else if (doubleQuote && (FSepField == "," || FSepField == "TAB"))
      FTemplate = 1;
    else
      FTemplate = -1;
  } else {
    FTemplate = doubleQuote && FSepField == "TAB" ? 0 : -1;
  }
}

void TCsvSepFrame::Changed() {
  if (OnChange) OnChange();
}

// Needed after LoadKeys, because the keys set FSepField and FSepText directly and so bypass
// DeriveTemplate.
void TCsvSepFrame::KeysLoaded() {
  DeriveTemplate();
  Changed();
}

// ---------------------------------------------------------------- encodings, image formats

const char* CsvEncodingToStr(CsvEncoding encoding) {
  switch (encoding) {
    case CsvEncoding::Utf8: return "UTF8";
    case CsvEncoding::Utf8NoBom: return "UTF8woBOM";
    case CsvEncoding::Ansi: return "ANSI";
  }
  // Reached only by a value outside the three enumerators. StrToCsvEncoding does not recognise
  // "Auto", so that text reads back as def.
  return "Auto";
}

CsvEncoding StrToCsvEncoding(std::string_view text, CsvEncoding def) {
  for (CsvEncoding encoding : {CsvEncoding::Utf8, CsvEncoding::Utf8NoBom, CsvEncoding::Ansi})
    if (SameTextAscii(text, CsvEncodingToStr(encoding))) return encoding;
  return def;
}

const char* CsvEncodingCaption(CsvEncoding encoding) {
  switch (encoding) {
    case CsvEncoding::Utf8: return "UTF-8";
    case CsvEncoding::Utf8NoBom: return "UTF-8 ohne BOM";
    case CsvEncoding::Ansi: return "ANSI";
  }
  return "";
}

namespace {
constexpr std::array<TImageFormat, 6> kImageFormatList = {ifBMP, ifEMF, ifGIF,
                                                          ifJPG, ifPNG, ifWMF};
}

TImageFormat ImageFormatFromListIndex(int index) {
  // An out-of-range index gives BMP, and ImageFormatListIndex maps an unknown format to 0, which
  // is also BMP, so both directions agree.
  if (index < 0 || index >= static_cast<int>(kImageFormatList.size())) return ifBMP;
  return kImageFormatList[static_cast<std::size_t>(index)];
}

int ImageFormatListIndex(TImageFormat format) {
  for (std::size_t i = 0; i < kImageFormatList.size(); ++i)
    if (kImageFormatList[i] == format) return static_cast<int>(i);
  return 0;
}

// ---------------------------------------------------------------- TExportSettings

void TExportSettings::AddDestinationToHistory(const std::string& destination) {
  if (destination.empty()) return;
  // Removes every equal entry before inserting at the front, so adding c to [a, b, c] gives [c, a,
  // b]. The list is then cut to kDestHistoryMax.
  DestFileHistory.erase(
      std::remove(DestFileHistory.begin(), DestFileHistory.end(), destination),
      DestFileHistory.end());
  DestFileHistory.insert(DestFileHistory.begin(), destination);
  if (DestFileHistory.size() > static_cast<std::size_t>(kDestHistoryMax))
    DestFileHistory.resize(kDestHistoryMax);
}

void TExportSettings::Save(TCustomIniFile& ini, const std::string& s, int htmlTemplateId) const {
  // Plain keys come first, including the separator frames' sub-sections. The history and the HTML
  // lines are numbered keys written separately.
  SaveKeys(*this, ini, s);

  // The destination box lists the current text first, then the rest of its history.
  std::vector<std::string> history;
  // Destination is written as entry 0 even when it is not in the history, so Load, which takes the
  // first entry as Destination, restores it. An empty Destination writes nothing, and Load then
  // takes the history's first entry.
  if (!Destination.empty()) history.push_back(Destination);
  for (const auto& entry : DestFileHistory)
    if (entry != Destination) history.push_back(entry);
  if (history.size() > static_cast<std::size_t>(kDestHistoryMax))
    history.resize(kDestHistoryMax);
  const std::string dest = s + ".DestFile";
  // Erased first so that entries left from a longer earlier history vanish.
  ini.EraseSection(dest);
  ini.WriteInteger(dest, "Count", static_cast<std::int64_t>(history.size()));
  for (std::size_t i = 0; i < history.size(); ++i)
    ini.WriteString(dest, std::to_string(i), history[i]);

  const std::string id = std::to_string(htmlTemplateId);
  WriteLines(ini, s + ".HTMLCodeHead_" + id, HtmlHead);
  WriteLines(ini, s + ".HTMLCodeFoot_" + id, HtmlFoot);
}

void TExportSettings::Load(TCustomIniFile& ini, const std::string& s, int htmlTemplateId) {
  LoadKeys(*this, ini, s);
  CsvFile.KeysLoaded();
  CsvClipboard.KeysLoaded();

  const std::string dest = s + ".DestFile";
  DestFileHistory.clear();
  // The count is clamped to 0..kDestHistoryMax and empty entries are skipped, so fewer entries
  // than Count can load.
  const std::int64_t count =
      std::clamp<std::int64_t>(ini.ReadInteger(dest, "Count", 0), 0, kDestHistoryMax);
  for (std::int64_t i = 0; i < count; ++i) {
    std::string entry = ini.ReadString(dest, std::to_string(i), "");
    if (!entry.empty()) DestFileHistory.push_back(std::move(entry));
  }
  Destination = DestFileHistory.empty() ? std::string() : DestFileHistory.front();

  const std::string id = std::to_string(htmlTemplateId);
  HtmlHead = ReadLines(ini, s + ".HTMLCodeHead_" + id);
  HtmlFoot = ReadLines(ini, s + ".HTMLCodeFoot_" + id);
}

// ---------------------------------------------------------------- field choices

std::string FieldPropsSection(const std::string& sectionPrefix, const TExpField& field) {
  return sectionPrefix + ".Field." + field.GetId();
}

void LoadFieldProps(TExpFieldList& fields, TCustomIniFile& ini, const std::string& sectionPrefix,
                    bool allowMove, bool allowHide) {
  for (int i = 0; i < fields.Count(); ++i) {
    TExpField& field = *fields[i];
    const std::string section = FieldPropsSection(sectionPrefix, field);
    // The choice starts from the field's own values, with its index as ListPos; the KeepsValue
    // reader leaves these in place for every missing key.
    TFieldChoice choice{i, true, field.Caption, field.Alignment, field.WidthInMM,
                        field.WidthInChars};
    IniKeyReader keys(ini, section, IniKeyReader::Missing::KeepsValue);
    TFieldChoice::DeclareKeys(choice, keys);
    // The list position is applied even when no section is stored, where it stays the index.
    field.ListPos = allowMove ? choice.ListPos : i;
    if (!ini.SectionExists(section)) continue;
    // A stored deselection only hides the field when allowHide is set.
    field.Selected = allowHide ? choice.Selected : true;
    field.Caption = choice.Caption;
    field.Alignment = choice.Alignment;
    field.WidthInMM = choice.WidthInMM;
    field.WidthInChars = choice.WidthInChars;
  }
  // Keeps at least one field selected: when every stored choice deselects its field, all fields
  // are selected.
  if (std::none_of(fields.begin(), fields.end(), [](const TExpField* f) { return f->Selected; }))
    fields.SetSelected(true);
  // Stable order by list position: equal positions keep their order.
  std::vector<TExpField*> order;
  for (int i = 0; i < fields.Count(); ++i) order.push_back(fields[i]);
  // For example, ListPos A=2, B=0, C=1 orders the fields B, C, A; fields with equal positions keep
  // their current order.
  std::stable_sort(order.begin(), order.end(),
                   [](const TExpField* a, const TExpField* b) { return a->ListPos < b->ListPos; });
  // Moving each field into its target slot in turn works because the slots before the target
  // already hold their final fields.
  for (int target = 0; target < static_cast<int>(order.size()); ++target)
    fields.Move(fields.IndexOf(order[static_cast<std::size_t>(target)]), target);
}

void SaveFieldProps(const TExpFieldList& fields, TCustomIniFile& ini,
                    const std::string& sectionPrefix) {
  for (int i = 0; i < fields.Count(); ++i) {
    const TExpField& field = *fields[i];
    // ListPos is stored as the current index, so after the list was sorted the stored positions
    // run 0..Count-1 without gaps.
    const TFieldChoice choice{i, field.Selected, field.GetCaption(), field.Alignment,
                              field.WidthInMM, field.WidthInChars};
    SaveKeys(choice, ini, FieldPropsSection(sectionPrefix, field));
  }
}

void EraseFieldProps(const TExpFieldList& fields, TCustomIniFile& ini,
                     const std::string& sectionPrefix) {
  for (const TExpField* field : fields) ini.EraseSection(FieldPropsSection(sectionPrefix, *field));
}

}  // namespace lw
