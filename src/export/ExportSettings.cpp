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

void WriteLines(TCustomIniFile& ini, const std::string& section,
                const std::vector<std::string>& lines) {
  ini.EraseSection(section);
  if (lines.empty()) return;
  ini.WriteBool(section, ".HasPrefix", true);
  for (std::size_t i = 0; i < lines.size(); ++i)
    ini.WriteString(section, std::to_string(i), "\"" + QuoteCommaText(lines[i]));
}

}  // namespace

// ---------------------------------------------------------------- TExportFont

void TExportFont::SaveToIni(TCustomIniFile& ini, const std::string& section,
                            const std::string& prefix) const {
  ini.WriteString(section, prefix + ".Name", Name);
  ini.WriteInteger(section, prefix + ".Size", Size);
  std::string style;
  const std::array<std::pair<bool, const char*>, 4> parts = {
      {{Bold, "B"}, {Italic, "I"}, {Underline, "U"}, {StrikeOut, "S"}}};
  for (const auto& [on, letter] : parts)
    if (on) {
      if (!style.empty()) style += ", ";
      style += letter;
    }
  ini.WriteString(section, prefix + ".Style", style);
  ini.WriteInteger(section, prefix + ".Color", Color);
  ini.WriteBool(section, prefix + ".BackgroundTransparent", BackgroundTransparent);
  ini.WriteString(section, prefix + ".BackgroundColor", ColorToBgrHex(BackgroundColor));
}

void TExportFont::LoadFromIni(TCustomIniFile& ini, const std::string& section,
                              const std::string& prefix) {
  Name = ini.ReadString(section, prefix + ".Name", Name);
  const std::int64_t size = ini.ReadInteger(section, prefix + ".Size", Size);
  if (size > 0 && size < 1000) Size = static_cast<int>(size);
  if (ini.ValueExists(section, prefix + ".Style")) {
    const std::string style = ini.ReadString(section, prefix + ".Style", "");
    Bold = Italic = Underline = StrikeOut = false;
    std::size_t start = 0;
    while (start <= style.size()) {
      std::size_t end = style.find(',', start);
      if (end == std::string::npos) end = style.size();
      std::string_view part = std::string_view(style).substr(start, end - start);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
      if (SameTextAscii(part, "B")) Bold = true;
      if (SameTextAscii(part, "I")) Italic = true;
      if (SameTextAscii(part, "U")) Underline = true;
      if (SameTextAscii(part, "S")) StrikeOut = true;
      start = end + 1;
    }
  }
  const std::string color = ini.ReadString(section, prefix + ".Color", "");
  if (color.size() == 7 && (color[0] == 'x' || color[0] == 'X')) {
    // "x" + RRGGBB: the reverse order of the stored hexadecimal form.
    const std::string bgr = color.substr(5, 2) + color.substr(3, 2) + color.substr(1, 2);
    if (auto value = BgrHexToColor(bgr)) Color = *value;
  } else if (auto value = ParseIniInteger(color);
             value && *value >= INT32_MIN && *value <= UINT32_MAX) {
    Color = static_cast<TColor>(static_cast<std::uint32_t>(*value));
  }
  BackgroundTransparent =
      ini.ReadBool(section, prefix + ".BackgroundTransparent", BackgroundTransparent);
  if (auto value = BgrHexToColor(ini.ReadString(section, prefix + ".BackgroundColor", "")))
    BackgroundColor = *value;
}

// ---------------------------------------------------------------- TCsvSepFrame

TCsvSepFrame::TCsvSepFrame(Kind kind) : FKind(kind) {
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
  if (index < 0 || index >= static_cast<int>(TemplateNames().size())) return;
  if (FKind == Kind::File)
    SetSepField(index == 0 ? ";" : ",");
  else
    SetSepField("TAB");
  FSepText = "\"";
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

void TCsvSepFrame::SetSepField(std::string_view text) {
  FSepField = text == kTab || IsTabWord(text) ? "TAB" : std::string(text);
}

std::string TCsvSepFrame::GetSepField() const {
  if (FSepField.empty()) return ";";
  if (IsTabWord(FSepField)) return std::string(kTab);
  return std::string(FirstUtf8Char(FSepField));
}

std::string TCsvSepFrame::GetSepText() const {
  if (FSepText.empty()) return "\"";
  return std::string(FirstUtf8Char(FSepText));
}

void TCsvSepFrame::DeriveTemplate() {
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

void TCsvSepFrame::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteBool(section, "HasFieldNames", HasFieldNames);
  ini.WriteString(section, "SepField2", FSepField);
  ini.WriteString(section, "SepText2", FSepText);
}

void TCsvSepFrame::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  HasFieldNames = ini.ReadBool(section, "HasFieldNames", true);
  SetSepField(ini.ReadString(section, "SepField2", FKind == Kind::File ? ";" : kTab));
  FSepText = ini.ReadString(section, "SepText2", "\"");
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
  return "Auto";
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
  if (index < 0 || index >= static_cast<int>(kImageFormatList.size())) return ifBMP;
  return kImageFormatList[static_cast<std::size_t>(index)];
}

int ImageFormatListIndex(TImageFormat format) {
  for (std::size_t i = 0; i < kImageFormatList.size(); ++i)
    if (kImageFormatList[i] == format) return static_cast<int>(i);
  return 0;
}

// ---------------------------------------------------------------- TExportSettings

TExportSettings::TExportSettings() { FontHeader.Bold = true; }

void TExportSettings::AddDestinationToHistory(const std::string& destination) {
  if (destination.empty()) return;
  DestFileHistory.erase(
      std::remove(DestFileHistory.begin(), DestFileHistory.end(), destination),
      DestFileHistory.end());
  DestFileHistory.insert(DestFileHistory.begin(), destination);
  if (DestFileHistory.size() > static_cast<std::size_t>(kDestHistoryMax))
    DestFileHistory.resize(kDestHistoryMax);
}

void TExportSettings::Save(TCustomIniFile& ini, const std::string& s, int htmlTemplateId) const {
  ini.WriteBool(s, "CsvReplaceLB", CsvReplaceLB);
  ini.WriteString(s, "CsvReplaceLbWith", Base64Encode(CsvReplaceLbWith));
  ini.WriteString(s, "CsvEncoding", CsvEncodingToStr(Encoding));
  ini.WriteBool(s, "CloseAfterExport", CloseAfterExport);
  ini.WriteInteger(s, "ImageFormat", ImageFormatIndex);
  ini.WriteBool(s, "OpenAfterExport", OpenAfterExport);
  ini.WriteBool(s, "PrintAfterExport", PrintAfterExport);
  ini.WriteBool(s, "OverwritePrompt", OverwritePrompt);
  ini.WriteBool(s, "CopyToClipBoard", CopyToClipBoard);
  ini.WriteString(s, "ExpFormat", ExpFormatToStr(ExpFormat));
  ini.WriteString(s, "FieldNamesDisplayType", FieldNamesDisplayTypeToStr(FieldNamesDisplayType));
  ini.WriteBool(s, "RecordLines", RecordLines);
  ini.WriteInteger(s, "Copies", Copies);
  ini.WriteInteger(s, "LineSpacing", LineSpacing);
  FontHeader.SaveToIni(ini, s, "FontHeader");
  FontGroupHeader.SaveToIni(ini, s, "FontGroupHeader");
  FontLinesOdd.SaveToIni(ini, s, "FontLinesOdd");
  FontLinesEven.SaveToIni(ini, s, "FontLinesEven");
  PageHeader.SaveToIni(ini, s, "PageHeader");
  PageFooter.SaveToIni(ini, s, "PageFooter");
  ini.WriteBool(s, "TxtBlankBetweenCols", TxtBlankBetweenCols);
  ini.WriteBool(s, "UseLinesOdd", UseLinesOdd);
  ini.WriteBool(s, "AutoPreview", AutoPreview);
  ini.WriteBool(s, "PreviewTxtUseMonospaceFont", PreviewTxtUseMonospaceFont);
  ini.WriteBool(s, "CreateLinks1", CreateLinks1);
  ini.WriteBool(s, "CreateLinks2", CreateLinks2);
  ini.WriteString(s, "LinkColor", ColorToBgrHex(LinkColor));

  CsvFile.SaveToIni(ini, s + ".CSV");
  CsvClipboard.SaveToIni(ini, s + ".CsvClipboard");

  // The destination box lists the current text first, then the rest of its history.
  std::vector<std::string> history;
  if (!Destination.empty()) history.push_back(Destination);
  for (const auto& entry : DestFileHistory)
    if (entry != Destination) history.push_back(entry);
  if (history.size() > static_cast<std::size_t>(kDestHistoryMax))
    history.resize(kDestHistoryMax);
  const std::string dest = s + ".DestFile";
  ini.EraseSection(dest);
  ini.WriteInteger(dest, "Count", static_cast<std::int64_t>(history.size()));
  for (std::size_t i = 0; i < history.size(); ++i)
    ini.WriteString(dest, std::to_string(i), history[i]);

  const std::string id = std::to_string(htmlTemplateId);
  WriteLines(ini, s + ".HTMLCodeHead_" + id, HtmlHead);
  WriteLines(ini, s + ".HTMLCodeFoot_" + id, HtmlFoot);
}

void TExportSettings::Load(TCustomIniFile& ini, const std::string& s, int htmlTemplateId) {
  const TExportSettings def;
  CsvReplaceLB = ini.ReadBool(s, "CsvReplaceLB", def.CsvReplaceLB);
  CsvReplaceLbWith = def.CsvReplaceLbWith;
  if (ini.ValueExists(s, "CsvReplaceLbWith"))
    if (auto bytes = Base64Decode(ini.ReadString(s, "CsvReplaceLbWith", "")))
      CsvReplaceLbWith.assign(bytes->begin(), bytes->end());
  const std::string encoding = ini.ReadString(s, "CsvEncoding", "");
  Encoding = SameTextAscii(encoding, "UTF8woBOM") ? CsvEncoding::Utf8NoBom
             : SameTextAscii(encoding, "ANSI")    ? CsvEncoding::Ansi
                                                  : CsvEncoding::Utf8;
  CloseAfterExport = ini.ReadBool(s, "CloseAfterExport", def.CloseAfterExport);
  const std::int64_t imageFormat = ini.ReadInteger(s, "ImageFormat", 0);
  ImageFormatIndex = imageFormat >= 0 && imageFormat < 6 ? static_cast<int>(imageFormat) : 0;
  OpenAfterExport = ini.ReadBool(s, "OpenAfterExport", def.OpenAfterExport);
  PrintAfterExport = ini.ReadBool(s, "PrintAfterExport", def.PrintAfterExport);
  OverwritePrompt = ini.ReadBool(s, "OverwritePrompt", def.OverwritePrompt);
  CopyToClipBoard = ini.ReadBool(s, "CopyToClipBoard", def.CopyToClipBoard);
  // A format the list does not offer (efWord) keeps the current choice; a missing or unknown
  // text selects PDF.
  const TExpFormat format = StrToExpFormat(ini.ReadString(s, "ExpFormat", ""), efPDF);
  if (format != efWord) ExpFormat = format;
  FieldNamesDisplayType =
      StrToFieldNamesDisplayType(ini.ReadString(s, "FieldNamesDisplayType", ""), fndCaption);
  RecordLines = ini.ReadBool(s, "RecordLines", def.RecordLines);
  const std::int64_t copies = ini.ReadInteger(s, "Copies", def.Copies);
  Copies = copies >= 1 && copies <= 99 ? static_cast<int>(copies) : def.Copies;
  const std::int64_t spacing = ini.ReadInteger(s, "LineSpacing", def.LineSpacing);
  LineSpacing = spacing >= 0 && spacing <= 999 ? static_cast<int>(spacing) : def.LineSpacing;
  FontHeader = def.FontHeader;
  FontHeader.LoadFromIni(ini, s, "FontHeader");
  FontGroupHeader = def.FontGroupHeader;
  FontGroupHeader.LoadFromIni(ini, s, "FontGroupHeader");
  FontLinesOdd = def.FontLinesOdd;
  FontLinesOdd.LoadFromIni(ini, s, "FontLinesOdd");
  FontLinesEven = def.FontLinesEven;
  FontLinesEven.LoadFromIni(ini, s, "FontLinesEven");
  PageHeader = def.PageHeader;
  PageHeader.LoadFromIni(ini, s, "PageHeader");
  PageFooter = def.PageFooter;
  PageFooter.LoadFromIni(ini, s, "PageFooter");
  TxtBlankBetweenCols = ini.ReadBool(s, "TxtBlankBetweenCols", def.TxtBlankBetweenCols);
  UseLinesOdd = ini.ReadBool(s, "UseLinesOdd", def.UseLinesOdd);
  AutoPreview = ini.ReadBool(s, "AutoPreview", def.AutoPreview);
  PreviewTxtUseMonospaceFont =
      ini.ReadBool(s, "PreviewTxtUseMonospaceFont", def.PreviewTxtUseMonospaceFont);
  CreateLinks1 = ini.ReadBool(s, "CreateLinks1", def.CreateLinks1);
  CreateLinks2 = ini.ReadBool(s, "CreateLinks2", def.CreateLinks2);
  LinkColor = BgrHexToColor(ini.ReadString(s, "LinkColor", "")).value_or(def.LinkColor);

  CsvFile.LoadFromIni(ini, s + ".CSV");
  CsvClipboard.LoadFromIni(ini, s + ".CsvClipboard");

  const std::string dest = s + ".DestFile";
  DestFileHistory.clear();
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
    field.ListPos = i;
    if (allowMove) {
      const std::int64_t pos = ini.ReadInteger(section, "ListPos", i);
      if (pos >= INT32_MIN && pos <= INT32_MAX) field.ListPos = static_cast<std::int32_t>(pos);
    }
    if (!ini.SectionExists(section)) continue;
    field.Selected = allowHide ? ini.ReadBool(section, "Selected", true) : true;
    const std::string caption = ini.ReadString(section, "Caption", "");
    if (!caption.empty()) field.Caption = caption;
    const std::string alignment = ini.ReadString(section, "Alignment", "");
    if (!alignment.empty()) field.Alignment = StrToAlignment(alignment, taLeftJustify);
    const std::int64_t mm = ini.ReadInteger(section, "WidthInMM", 0);
    if (mm > 0 && mm <= 9999) field.WidthInMM = static_cast<std::int32_t>(mm);
    const std::int64_t chars = ini.ReadInteger(section, "WidthInChars", 0);
    if (chars > 0 && chars <= 9999) field.WidthInChars = static_cast<std::int32_t>(chars);
  }
  if (std::none_of(fields.begin(), fields.end(), [](const TExpField* f) { return f->Selected; }))
    fields.SetSelected(true);
  // Stable order by list position: equal positions keep their order.
  std::vector<TExpField*> order;
  for (int i = 0; i < fields.Count(); ++i) order.push_back(fields[i]);
  std::stable_sort(order.begin(), order.end(),
                   [](const TExpField* a, const TExpField* b) { return a->ListPos < b->ListPos; });
  for (int target = 0; target < static_cast<int>(order.size()); ++target)
    fields.Move(fields.IndexOf(order[static_cast<std::size_t>(target)]), target);
}

void SaveFieldProps(const TExpFieldList& fields, TCustomIniFile& ini,
                    const std::string& sectionPrefix) {
  for (int i = 0; i < fields.Count(); ++i) {
    const TExpField& field = *fields[i];
    const std::string section = FieldPropsSection(sectionPrefix, field);
    ini.WriteInteger(section, "ListPos", i);
    ini.WriteBool(section, "Selected", field.Selected);
    ini.WriteString(section, "Caption", field.GetCaption());
    ini.WriteString(section, "Alignment", AlignmentToStr(field.Alignment));
    ini.WriteInteger(section, "WidthInMM", field.WidthInMM);
    ini.WriteInteger(section, "WidthInChars", field.WidthInChars);
  }
}

void EraseFieldProps(const TExpFieldList& fields, TCustomIniFile& ini,
                     const std::string& sectionPrefix) {
  for (const TExpField* field : fields) ini.EraseSection(FieldPropsSection(sectionPrefix, *field));
}

}  // namespace lw
