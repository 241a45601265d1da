/*
 * Implements the window-free page setup declared in LmPrintToolPlain.h: conversions between paper
 * sizes, borders and their stored identifiers, the ini form of print fonts, page-number
 * replacement in header and footer captions, and the printer, bin and duplex choice. Loading runs
 * LoadKeys, then FillPrinters, then reads the per-printer maps, and only then calls ApplyPrinter,
 * which reads those maps to pick the colour state, bin and duplex of the selected printer. The
 * window's *Changed calls write the user's picks back into the fields and into the maps keyed by
 * printer name. FSuppress mutes some events while the tool itself sets the lists.
 */
#include "export/print/LmPrintToolPlain.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/Printers.h"

namespace lw {

namespace {

// Indexed by TLMPaperSize, so the order must match the enum.
constexpr const char* kPaperNames[] = {"pgsA0", "pgsA1", "pgsA2", "pgsA3",    "pgsA4",
                                       "pgsA5", "pgsA6", "pgsA6emu", "pgsCustom"};
// Portrait width and height in mm, also indexed by the enum. pgsA6emu has the same size as pgsA6,
// and pgsCustom is 0 x 0 because its size comes from the custom-size fields.
constexpr int kPaperMM[][2] = {{841, 1189}, {594, 841}, {420, 594}, {297, 420}, {210, 297},
                               {148, 210},  {105, 148}, {105, 148}, {0, 0}};
constexpr const char* kBorderNames[] = {"hfbNone", "hfbTop", "hfbBottom", "hfbTopBottom", "hfbAll"};

// Compares ASCII letters without regard to case, so "PGSA4" matches "pgsA4"; strings of different
// lengths never match.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Only spaces are trimmed, not tabs. " 12 " gives 12, while "12x", "" and "   " give nullopt
// because the whole trimmed text must be consumed.
std::optional<int> ParseInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

/// Lower-case ASCII copy (the placeholder is matched without regard to case).
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

/// Reads keys "0", "1", ... until the first missing one.
std::vector<std::string> ReadNumberedKeys(TCustomIniFile& ini, const std::string& section) {
  std::vector<std::string> out;
  for (int i = 0;; ++i) {
    const std::string key = std::to_string(i);
    if (!ini.ValueExists(section, key)) break;
    out.push_back(ini.ReadString(section, key, ""));
  }
  return out;
}

/// "name;number" lists: the last ";" separates; entries whose number does not parse are
/// skipped.
std::map<std::string, int> ReadNameNumberList(TCustomIniFile& ini, const std::string& section) {
  std::map<std::string, int> out;
  for (const std::string& entry : ReadNumberedKeys(ini, section)) {
    const std::size_t semi = entry.rfind(';');
    if (semi == std::string::npos) continue;
    const std::optional<int> number = ParseInt(std::string_view(entry).substr(semi + 1));
    if (!number) continue;
    out[entry.substr(0, semi)] = *number;
  }
  return out;
}

// The section is erased first so no stale higher-numbered keys remain. The entries are renumbered
// from 0 in the map's name order.
void WriteNameNumberList(TCustomIniFile& ini, const std::string& section,
                         const std::map<std::string, int>& list) {
  ini.EraseSection(section);
  int i = 0;
  for (const auto& [name, number] : list)
    ini.WriteString(section, std::to_string(i++), name + ";" + std::to_string(number));
}

}  // namespace

// An out-of-range value is written as "pgsA4".
const char* PaperSizeToStr(TLMPaperSize size) {
  return size <= pgsCustom ? kPaperNames[size] : "pgsA4";
}

// pgsCustom is included, so every enum identifier round-trips.
std::optional<TLMPaperSize> StrToPaperSize(std::string_view text) {
  for (int i = 0; i <= pgsCustom; ++i)
    if (EqualNoCase(text, kPaperNames[i])) return static_cast<TLMPaperSize>(i);
  return std::nullopt;
}

// An out-of-range value is treated like pgsCustom and gives 0 x 0.
void PaperSizeToMM(TLMPaperSize size, int& width, int& height) {
  const int index = size <= pgsCustom ? size : pgsCustom;
  width = kPaperMM[index][0];
  height = kPaperMM[index][1];
}

bool IsCustomFmt(TLMPaperSize size) { return size == pgsA6emu || size == pgsCustom; }

const char* HeadFootBorderToStr(THeadFootBorder border) {
  return border <= hfbAll ? kBorderNames[border] : "hfbNone";
}

THeadFootBorder StrToHeadFootBorder(std::string_view text, THeadFootBorder def) {
  for (int i = 0; i <= hfbAll; ++i)
    if (EqualNoCase(text, kBorderNames[i])) return static_cast<THeadFootBorder>(i);
  return def;
}

TLMPaperSize StrToPaperSize(std::string_view text, TLMPaperSize def) {
  return StrToPaperSize(text).value_or(def);
}

int TComboModel::IndexOfData(int data) const {
  for (int i = 0; i < Count(); ++i)
    if (Data[static_cast<std::size_t>(i)] == data) return i;
  return -1;
}

int TComboModel::IndexOf(std::string_view item) const {
  for (int i = 0; i < Count(); ++i)
    if (Items[static_cast<std::size_t>(i)] == item) return i;
  return -1;
}

// ------------------------------------------------------------------------------ fonts

TExportFont PrintFont(int size) {
  TExportFont font;
  font.Size = size;
  font.Color = clBlack;
  return font;
}

// K.Style lists the set letters joined by ", ", for example bold and italic give "B, I", and no
// style gives an empty string.
void PrintFontForm::Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
                          const TExportFont& font) const {
  const std::string prefix(key);
  ini.WriteString(section, prefix + ".Name", font.Name);
  ini.WriteInteger(section, prefix + ".Size", font.Size);
  std::string style;
  auto add = [&style](bool on, const char* letter) {
    if (!on) return;
    if (!style.empty()) style += ", ";
    style += letter;
  };
  add(font.Bold, "B");
  add(font.Italic, "I");
  add(font.Underline, "U");
  add(font.StrikeOut, "S");
  ini.WriteString(section, prefix + ".Style", style);
  ini.WriteInteger(section, prefix + ".Color", ResolveColor(font.Color));
}

// Starts from `def`, and the style letters only switch styles on. A style already set in `def`
// therefore stays set whatever K.Style holds.
TExportFont PrintFontForm::Read(TCustomIniFile& ini, std::string_view section,
                                std::string_view key, const TExportFont& def) const {
  const std::string prefix(key);
  TExportFont font = def;
  font.Name = ini.ReadString(section, prefix + ".Name", def.Name);
  if (font.Name.empty()) font.Name = def.Name;
  // The size is read only when the key exists. A stored 0 or 5000 becomes 12 points, not the
  // default's size.
  if (ini.ValueExists(section, prefix + ".Size")) {
    font.Size = static_cast<int>(ini.ReadInteger(section, prefix + ".Size", 12));
    if (font.Size <= 0 || font.Size > 1000) font.Size = 12;
  }
  const std::string style = ini.ReadString(section, prefix + ".Style", "");
  for (std::size_t i = 0; i < style.size(); ++i) {
    switch (std::toupper(static_cast<unsigned char>(style[i]))) {
      case 'B': font.Bold = true; break;
      case 'I': font.Italic = true; break;
      case 'U': font.Underline = true; break;
      case 'S': font.StrikeOut = true; break;
      default: break;
    }
  }
  if (BoldItalicOnly) font.Underline = font.StrikeOut = false;
  const std::string color = ini.ReadString(section, prefix + ".Color", "");
  // Only "x" followed by exactly six hex digits is taken: "xFF8000" gives red 255, green 128, blue
  // 0. Any other text is tried as a decimal number, and text that is neither leaves the default's
  // colour.
  if (!color.empty() && (color[0] == 'x' || color[0] == 'X')) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(color.data() + 1, color.data() + color.size(), value, 16);
    if (ec == std::errc() && end == color.data() + color.size() && color.size() == 7)
      font.Color = RGBColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
  } else if (const std::optional<int> value = ParseInt(color)) {
    font.Color = *value;
  }
  font.BackgroundTransparent = true;
  return font;
}

// ------------------------------------------------------------------------------ header/footer

TPrintHeadFoot::TPrintHeadFoot() {
  Font.Size = 12;
  Font.Color = clBlack;
}

// An empty placeholder returns the caption at once; otherwise the search below would match an
// empty string at the same position forever.
std::string TPrintHeadFoot::PageText(int page, std::string_view placeholder) const {
  if (placeholder.empty()) return Caption;
  // The search runs on a lower-cased copy while the pieces are copied from the original caption.
  // The positions agree because per-byte tolower keeps the length. "Seite <SEITE>" with page 3
  // gives "Seite 3".
  const std::string lowered = Lower(Caption);
  const std::string wanted = Lower(placeholder);
  const std::string number = std::to_string(page);
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = lowered.find(wanted, pos);
    if (hit == std::string::npos) break;
    out.append(Caption, pos, hit - pos);
    out += number;
    pos = hit + wanted.size();
  }
  out.append(Caption, pos, std::string::npos);
  return out;
}

// ------------------------------------------------------------------------------ the tool

TLmPrintToolPlain::TLmPrintToolPlain(IPrinterSystem* printers) : FPrinters(printers) {
  Font.Size = 12;
  Font.Color = clBlack;
  FillDefaultPaperSizes();
  OrientationCtrl.Add(print_text::kPortrait, 0);
  OrientationCtrl.Add(print_text::kLandscape, 1);
  OrientationCtrl.ItemIndex = 0;
  PrinterCtrl.Add(print_text::kNoPrinter, -1);
  PrinterCtrl.ItemIndex = 0;
  PrinterCtrl.Enabled = false;
}

// A0 to A3 are not offered, so ApplyStoredPage maps a stored pgsA3 to the first item, A4.
void TLmPrintToolPlain::FillDefaultPaperSizes() {
  PaperSizeCtrl.Clear();
  PaperSizeCtrl.Add("DIN A4", pgsA4);
  PaperSizeCtrl.Add("DIN A5", pgsA5);
  PaperSizeCtrl.Add("DIN A6 v1", pgsA6);
  PaperSizeCtrl.Add("DIN A6 v2", pgsA6emu);
  PaperSizeCtrl.Add("Benutzerdefiniert", pgsCustom);
  PaperSizeCtrl.ItemIndex = 0;
}

// Setting a margin to its current value fires nothing. A change fires OnMarginsChanged and then
// OnChange.
void TLmPrintToolPlain::SetMargin(int& field, int mm) {
  if (field == mm) return;
  field = mm;
  Fire(OnMarginsChanged);
  Fire(OnChange);
}

// Without an IPrinterSystem the list shows "no printer". Each printer's data is its position in
// the list the printer system returned.
void TLmPrintToolPlain::FillPrinters() {
  PrinterCtrl.Clear();
  std::vector<std::string> names;
  if (FPrinters) names = FPrinters->PrinterNames();
  FHasPrinters = !names.empty();
  if (!FHasPrinters) {
    PrinterCtrl.Add(print_text::kNoPrinter, -1);
    PrinterCtrl.ItemIndex = 0;
    PrinterCtrl.Enabled = false;
    return;
  }
  for (std::size_t i = 0; i < names.size(); ++i) PrinterCtrl.Add(names[i], static_cast<int>(i));
  PrinterCtrl.Enabled = true;
  PrinterCtrl.ItemIndex = 0;
}

// PrinterName, the colour state, the bin and duplex lists and both selections are rebuilt from
// scratch. An invalid index or no printers clears PrinterName, and the bin and duplex then fall
// back to their "not supported" entries.
void TLmPrintToolPlain::ApplyPrinter(int index) {
  // 1. The printer.
  if (FHasPrinters && index >= 0 && index < PrinterCtrl.Count()) {
    PrinterCtrl.ItemIndex = index;
    PrinterName = PrinterCtrl.Items[static_cast<std::size_t>(index)];
  } else {
    PrinterName.clear();
  }
  // 2. The colour-printer check box, when bound.
  if (ColorPrinterBound) {
    const bool saved = FSuppress;
    FSuppress = true;
    if (!FHasPrinters) {
      ColorPrinterCtrl = TCheckState::Checked;
    } else if (auto it = ColorPrinters.find(PrinterName); it != ColorPrinters.end()) {
      ColorPrinterCtrl = it->second ? TCheckState::Checked : TCheckState::Unchecked;
    } else {
      ColorPrinterCtrl = TCheckState::Grayed;
    }
    FSuppress = saved;
    Fire(OnIsColorPrinterChanged);
  }
  // 3. Bins and duplex.
  PrinterCapabilities caps;
  // Without a printer system or a printer name, caps stays default-constructed.
  if (FPrinters && !PrinterName.empty()) caps = FPrinters->Capabilities(PrinterName);
  Bins.clear();
  // Bins whose names are empty or only blanks are dropped.
  for (const PrinterBin& bin : caps.Bins)
    if (bin.Name.find_first_not_of(" \t") != std::string::npos) Bins.emplace_back(bin.Name, bin.Code);
  OutputBinCtrl.Clear();
  if (Bins.empty()) {
    OutputBinCtrl.Add(print_text::kNotSupported, -1);
    OutputBinCtrl.Enabled = false;
  } else {
    OutputBinCtrl.Enabled = true;
    for (const auto& [name, code] : Bins) OutputBinCtrl.Add(name, code);
  }
  DuplexCtrl.Clear();
  if (caps.Duplex) {
    DuplexCtrl.Enabled = true;
    DuplexCtrl.Add(print_text::kDuplexOff, 0);
    DuplexCtrl.Add(print_text::kDuplexVertical, 1);
    DuplexCtrl.Add(print_text::kDuplexHorizontal, 2);
  } else {
    DuplexCtrl.Enabled = false;
    DuplexCtrl.Add(print_text::kNotSupported, -1);
  }
  DuplexCtrl.ItemIndex = 0;
  // 4. The bin: saved, the printer's default, the first, or automatic.
  auto offered = [this](int code) {
    return std::any_of(Bins.begin(), Bins.end(), [code](const auto& b) { return b.second == code; });
  };
  // The saved bin wins only if the printer still offers it. For example, a saved bin 7 that is no
  // longer offered and a default bin 2 that is offered give 2.
  OutputBin = -1;
  if (auto it = SavedBin.find(PrinterName); it != SavedBin.end() && offered(it->second))
    OutputBin = it->second;
  else if (offered(caps.DefaultBin))
    OutputBin = caps.DefaultBin;
  else if (!Bins.empty())
    OutputBin = Bins.front().second;
  if (!OutputBinCtrl.Enabled) {
    OutputBinCtrl.ItemIndex = 0;
  } else {
    const int i = OutputBinCtrl.IndexOfData(OutputBin);
    OutputBinCtrl.ItemIndex = i < 0 ? 0 : i;
  }
  // 5. Duplex as saved for this printer.
  auto saved = SavedDuplex.find(PrinterName);
  // Duplex keeps the saved value even when the list cannot show it. A saved 2 on a printer without
  // duplex, whose list has one entry, shows item 0 while Duplex stays 2.
  Duplex = saved == SavedDuplex.end() ? -1 : saved->second;
  DuplexCtrl.ItemIndex = Duplex >= 0 && Duplex < DuplexCtrl.Count() ? Duplex : 0;
}

// Unlike PrinterChanged, this does not raise OnChange.
void TLmPrintToolPlain::SelectPrinter(int index) { ApplyPrinter(FHasPrinters ? index : -1); }

void TLmPrintToolPlain::PrinterChanged() {
  ApplyPrinter(FHasPrinters ? PrinterCtrl.ItemIndex : -1);
  Fire(OnChange);
}

// The pick is remembered under the current printer's name, so ApplyPrinter restores it the next
// time that printer is selected.
void TLmPrintToolPlain::OutputBinChanged() {
  OutputBin = FHasPrinters && OutputBinCtrl.HasSelection()
                  ? OutputBinCtrl.Data[static_cast<std::size_t>(OutputBinCtrl.ItemIndex)]
                  : -1;
  if (FHasPrinters) SavedBin[PrinterName] = OutputBin;
  Fire(OnChange);
}

void TLmPrintToolPlain::DuplexChanged() {
  // The list index is the duplex mode: 0 off, 1 vertical, 2 horizontal.
  Duplex = DuplexCtrl.ItemIndex;
  if (FHasPrinters) SavedDuplex[PrinterName] = Duplex;
  Fire(OnChange);
}

void TLmPrintToolPlain::PaperSizeChanged() {
  // OnChange below fires even while suppressed; only the size update and OnPaperSizeChanged are
  // skipped.
  if (!FSuppress && PaperSizeCtrl.HasSelection()) {
    PaperSize = static_cast<TLMPaperSize>(PaperSizeCtrl.Data[static_cast<std::size_t>(PaperSizeCtrl.ItemIndex)]);
    CustomSizeEnabled = PaperSize == pgsCustom;
    Fire(OnPaperSizeChanged);
  }
  Fire(OnChange);
}

void TLmPrintToolPlain::OrientationChanged() {
  if (!FSuppress) Fire(OnOrientationChanged);
  Fire(OnChange);
}

void TLmPrintToolPlain::IsColorPrinterChanged() {
  if (FSuppress || !ColorPrinterBound) return;
  // Grayed means "unknown" and is not recorded for the printer.
  if (FHasPrinters && ColorPrinterCtrl != TCheckState::Grayed)
    ColorPrinters[PrinterName] = ColorPrinterCtrl == TCheckState::Checked;
  Fire(OnIsColorPrinterChanged);
}

// When neither orientation is possible, the list is disabled and its selection is left as it was.
void TLmPrintToolPlain::SetOrientationsPossible(bool portrait, bool landscape) {
  PortraitPossible = portrait;
  LandscapePossible = landscape;
  OrientationCtrl.Enabled = portrait && landscape;
  if (portrait && !landscape) OrientationCtrl.ItemIndex = 0;
  if (landscape && !portrait) OrientationCtrl.ItemIndex = 1;
}

void TLmPrintToolPlain::SetLandscape(bool landscape) { OrientationCtrl.ItemIndex = landscape ? 1 : 0; }

void TLmPrintToolPlain::GetPageSize(int& width, int& height) const {
  if (PaperSize == pgsCustom) {
    width = PageWidthCtrl;
    height = PageHeightCtrl;
  } else {
    PaperSizeToMM(PaperSize, width, height);
  }
}

void TLmPrintToolPlain::GetPageSizeOrientation(int& width, int& height, bool minusMargin) const {
  const TPageGeometry page = PageGeometry();
  width = page.OrientedWidthMM();
  height = page.OrientedHeightMM();
  // The left and right margins come off the width, the top and bottom margins off the height: A4
  // portrait with 10 mm margins gives 190 x 277.
  if (minusMargin) {
    width -= FMarginLeft + FMarginRight;
    height -= FMarginTop + FMarginBottom;
  }
}

TPageGeometry TLmPrintToolPlain::PageGeometry() const {
  TPageGeometry page;
  // The writers exchange width and height themselves for landscape; custom formats keep
  // their size, so they are handed over as portrait.
  GetPageSize(page.PaperWidthMM, page.PaperHeightMM);
  page.Landscape = Landscape() && !IsCustomFmt(PaperSize);
  page.MarginLeftMM = FMarginLeft;
  page.MarginRightMM = FMarginRight;
  page.MarginTopMM = FMarginTop;
  page.MarginBottomMM = FMarginBottom;
  return page;
}

TPageHeadFoot TLmPrintToolPlain::HeadFoot() const {
  TPageHeadFoot hf;
  hf.HeaderText = PageHead.Caption;
  hf.FooterText = PageFoot.Caption;
  hf.HeaderAlignment = PageHead.Alignment;
  hf.FooterAlignment = PageFoot.Alignment;
  hf.HeaderBorder = PageHead.Border;
  hf.FooterBorder = PageFoot.Border;
  return hf;
}

// "ColorPrinters" is one fixed section shared by every caller. The bin and duplex sections are the
// caller's section with "OutputBin" or "Duplex" appended without a dot.
void TLmPrintToolPlain::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  SaveKeys(*this, ini, section);
  ini.EraseSection("ColorPrinters");
  int i = 0;
  for (const auto& [name, color] : ColorPrinters)
    ini.WriteString("ColorPrinters", std::to_string(i++), std::string(color ? "1;" : "0;") + name);
  WriteNameNumberList(ini, section + "OutputBin", SavedBin);
  WriteNameNumberList(ini, section + "Duplex", SavedDuplex);
}

void TLmPrintToolPlain::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  LoadKeys(*this, ini, section);  // PrinterName is the stored name until a printer is chosen
  // ApplyPrinter below overwrites PrinterName, so the stored name loaded by LoadKeys is kept here.
  const std::string stored = PrinterName;
  FillPrinters();
  ColorPrinters.clear();
  for (const std::string& entry : ReadNumberedKeys(ini, "ColorPrinters")) {
    // The first ";" splits here because the flag comes first, so the printer name after it may
    // contain ";".
    const std::size_t semi = entry.find(';');
    if (semi == std::string::npos) continue;
    ColorPrinters[entry.substr(semi + 1)] = entry.substr(0, semi) == "1";
  }
  // The maps must be loaded before ApplyPrinter, which reads them to choose the colour state, bin
  // and duplex.
  SavedBin = ReadNameNumberList(ini, section + "OutputBin");
  SavedDuplex = ReadNameNumberList(ini, section + "Duplex");
  if (FHasPrinters) {
    // The stored printer; else the default printer; else the first.
    int index = PrinterCtrl.IndexOf(stored);
    if (index < 0 && FPrinters) index = PrinterCtrl.IndexOf(FPrinters->DefaultPrinter());
    if (index < 0) index = 0;
    ApplyPrinter(index);
  } else {
    ApplyPrinter(-1);
  }
}

TStoredPage TLmPrintToolPlain::StoredPage() const {
  return {PaperSize,     OrientationCtrl.ItemIndex == 0, PageWidthCtrl, PageHeightCtrl,
          FMarginLeft,   FMarginRight,                   FMarginTop,    FMarginBottom};
}

void TLmPrintToolPlain::ApplyStoredPage(const TStoredPage& page) {
  const bool saved = FSuppress;
  FSuppress = true;
  // 1. Paper size.
  int index = PaperSizeCtrl.IndexOfData(page.PaperSize);
  if (index < 0) index = PaperSizeCtrl.Count() > 0 ? 0 : -1;
  PaperSizeCtrl.ItemIndex = index;
  PaperSize = index >= 0 ? static_cast<TLMPaperSize>(PaperSizeCtrl.Data[static_cast<std::size_t>(index)])
                         : page.PaperSize;
  CustomSizeEnabled = PaperSize == pgsCustom;
  Fire(OnPaperSizeChanged);
  // 2. Orientation.
  bool portrait = page.OrientationPortrait;
  // The stored orientation gives way to what is possible. If neither orientation is possible, the
  // two checks end on portrait.
  if (portrait && !PortraitPossible) portrait = false;
  if (!portrait && !LandscapePossible) portrait = true;
  OrientationCtrl.ItemIndex = portrait ? 0 : 1;
  Fire(OnOrientationChanged);
  // The previous value is restored rather than cleared, so an outer suppression stays in force.
  FSuppress = saved;
  // 3./4. Custom size and margins, without events.
  PageWidthCtrl = page.PageWidth;
  PageHeightCtrl = page.PageHeight;
  FMarginLeft = page.MarginLeft;
  FMarginRight = page.MarginRight;
  FMarginTop = page.MarginTop;
  FMarginBottom = page.MarginBottom;
}

void TLmPrintToolPlain::SavePageToIni(TCustomIniFile& ini, const std::string& section) const {
  SaveKeys(StoredPage(), ini, section);
}

void TLmPrintToolPlain::LoadPageFromIni(TCustomIniFile& ini, const std::string& section,
                                        TLMPaperSize paperSizeDef, int defMargin, bool loadLabels) {
  (void)loadLabels;  // one column, no labels: this program prints no label sheets
  TStoredPage page;
  IniKeyReader keys(ini, section);
  // Missing keys take `paperSizeDef` and `defMargin`, the other keys TStoredPage's own defaults.
  TStoredPage::DeclareKeys(page, keys, paperSizeDef, defMargin);
  ApplyStoredPage(page);
}

void TLmPrintToolPlain::Assign(const TLmPrintToolPlain& source) {
  OutputBin = source.OutputBin;
  Duplex = source.Duplex;
  ColorPrinters = source.ColorPrinters;
  SavedBin = source.SavedBin;
  SavedDuplex = source.SavedDuplex;
  // The name is looked up in this tool's own printer list. PrinterName is copied even when that
  // list does not contain it, and no printer is then applied.
  const int index = PrinterCtrl.IndexOf(source.PrinterName);
  PrinterName = source.PrinterName;
  // ApplyPrinter recomputes OutputBin and Duplex from the copied maps and the printer's
  // capabilities, so the values copied above survive only when no printer is applied.
  if (FHasPrinters && index >= 0) ApplyPrinter(index);
}

}  // namespace lw
