#pragma once
// The page setup of the page formats: printer, bin, duplex, copies, paper size, orientation,
// custom size, margins, page header and footer. TLmPrintToolPlain is window-free: the lists
// the export window shows (printers, bins, duplex modes, paper sizes, orientations) are
// TComboModel objects the tool fills and reads; the window mirrors them into its widgets and
// calls the *Changed operations when the user picks something. Printers come from an
// IPrinterSystem (CUPS, or a fake in tests).
//
// Stored form (section S given by the caller; the export window passes its section + ".Print"
// and + ".Page"):
//   S.PageFoot, S.PageHead   header/footer: Caption, Border, Alignment, BackgroundColor, Font.*
//   S                        Printer, PrintFrame, Font.*
//   ColorPrinters            "0", "1", ... = "1;" / "0;" + printer name (shared by all)
//   S + "OutputBin"          "0", "1", ... = printer name + ";" + bin code
//   S + "Duplex"             "0", "1", ... = printer name + ";" + duplex index
//   page part                PaperSize, OrientationPortrait, PageWidth, PageHeight, Margin*

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExpTypes.h"
#include "export/ExportSettings.h"
#include "export/PageHeadFoot.h"
#include "foundation/IniFile.h"

namespace lw {

class IPrinterSystem;

/// Paper sizes; identifiers as stored.
enum TLMPaperSize : std::uint8_t { pgsA0, pgsA1, pgsA2, pgsA3, pgsA4, pgsA5, pgsA6, pgsA6emu, pgsCustom };

const char* PaperSizeToStr(TLMPaperSize size);
std::optional<TLMPaperSize> StrToPaperSize(std::string_view text);
/// An unknown identifier gives `def`.
TLMPaperSize StrToPaperSize(std::string_view text, TLMPaperSize def);
/// Width x height in mm, portrait; pgsCustom gives 0 x 0.
void PaperSizeToMM(TLMPaperSize size, int& width, int& height);
/// The sizes not exchanged for landscape: pgsA6emu and pgsCustom.
bool IsCustomFmt(TLMPaperSize size);

const char* HeadFootBorderToStr(THeadFootBorder border);
/// Unknown text gives `def`.
THeadFootBorder StrToHeadFootBorder(std::string_view text, THeadFootBorder def = hfbNone);

/// The texts of the lists the tool fills.
namespace print_text {
inline constexpr const char* kNotSupported = "Nicht unterstützt";
inline constexpr const char* kNoPrinter = "Kein Drucker vorhanden";
inline constexpr const char* kDuplexOff = "Aus";
inline constexpr const char* kDuplexVertical = "Vertikal";
inline constexpr const char* kDuplexHorizontal = "Horizontal";
inline constexpr const char* kPortrait = "Hochformat";
inline constexpr const char* kLandscape = "Querformat";
}  // namespace print_text

/// A list the window shows as a combo box: items with a number each, the selection, and
/// whether the user may change it.
struct TComboModel {
  std::vector<std::string> Items;
  std::vector<int> Data;
  int ItemIndex = -1;
  bool Enabled = true;

  void Clear() {
    Items.clear();
    Data.clear();
    ItemIndex = -1;
  }
  void Add(std::string item, int data) {
    Items.push_back(std::move(item));
    Data.push_back(data);
  }
  int Count() const { return static_cast<int>(Items.size()); }
  int IndexOfData(int data) const;
  int IndexOf(std::string_view item) const;
  bool HasSelection() const { return ItemIndex >= 0 && ItemIndex < Count(); }
};

/// Three states of the colour-printer check box.
enum class TCheckState { Unchecked, Checked, Grayed };

/// The font keys of the print settings under the key K: K.Name, K.Size, K.Style ("B, I, U,
/// S"), K.Color (decimal, system colours resolved; "x" + RRGGBB is read too); no background
/// keys. A missing key gives the default's part, so does an empty name; a size outside 1..1000
/// gives 12 points; the letters B, I, U, S anywhere in K.Style set the style. With
/// `BoldItalicOnly` underline and strike-out are never read.
struct PrintFontForm {
  bool BoldItalicOnly = false;

  TExportFont Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   const TExportFont& def) const;
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             const TExportFont& value) const;
};

/// Arial of `size` points, black, no style: the default of the print settings' fonts.
TExportFont PrintFont(int size);

/// A page header or footer. The caption's page-number placeholder is replaced at print time.
struct TPrintHeadFoot {
  std::string Caption;
  TAlignment Alignment = taLeftJustify;
  /// Font of the text (face, size, style, colour; its background keys are not stored here).
  TExportFont Font;
  THeadFootBorder Border = hfbNone;
  TColor BackgroundColor = clNone;

  TPrintHeadFoot();
  /// The caption with every `placeholder` (letter case ignored) replaced by the page number.
  std::string PageText(int page, std::string_view placeholder = "<seite>") const;
  /// "Caption", "Border", "Alignment", "BackgroundColor" (no background is written as white),
  /// "Font.*"; missing keys read as an empty caption, hfbNone, left, white, Arial 12 black.
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys) {
    keys.String("Caption", self.Caption, "");
    keys.Key("Border", self.Border, hfbNone,
             IdentifierForm<THeadFootBorder>{HeadFootBorderToStr, StrToHeadFootBorder});
    keys.Key("Alignment", self.Alignment, taLeftJustify, StoredAlignmentForm{});
    keys.Key("BackgroundColor", self.BackgroundColor, clWhite, BgrColorForm{});
    keys.Key("Font", self.Font, PrintFont(12), PrintFontForm{});
  }
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const {
    SaveKeys(*this, ini, section);
  }
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) {
    LoadKeys(*this, ini, section);
  }
  bool operator==(const TPrintHeadFoot&) const = default;
};

/// The page part of the print settings as it is stored: the paper by identifier, the
/// orientation, the custom size and the margins in millimetres. The tool turns it into the
/// choices of its lists (a size the list does not offer, an orientation that is not possible).
struct TStoredPage {
  TLMPaperSize PaperSize = pgsA4;
  bool OrientationPortrait = true;
  int PageWidth = 210;
  int PageHeight = 297;
  int MarginLeft = 10;
  int MarginRight = 10;
  int MarginTop = 10;
  int MarginBottom = 10;

  /// The keys with the paper size and margin a missing key gives.
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys, TLMPaperSize paperSizeDef = pgsA4,
                          int marginDef = 10) {
    keys.Key("PaperSize", self.PaperSize, paperSizeDef,
             IdentifierForm<TLMPaperSize>{PaperSizeToStr, StrToPaperSize});
    keys.Bool("OrientationPortrait", self.OrientationPortrait, true);
    keys.Int("PageWidth", self.PageWidth, 210);
    keys.Int("PageHeight", self.PageHeight, 297);
    keys.Int("MarginLeft", self.MarginLeft, marginDef);
    keys.Int("MarginRight", self.MarginRight, marginDef);
    keys.Int("MarginTop", self.MarginTop, marginDef);
    keys.Int("MarginBottom", self.MarginBottom, marginDef);
  }
};

class TLmPrintToolPlain {
 public:
  explicit TLmPrintToolPlain(IPrinterSystem* printers = nullptr);
  virtual ~TLmPrintToolPlain() = default;
  TLmPrintToolPlain(const TLmPrintToolPlain&) = delete;
  TLmPrintToolPlain& operator=(const TLmPrintToolPlain&) = delete;

  void SetPrinterSystem(IPrinterSystem* printers) { FPrinters = printers; }
  IPrinterSystem* PrinterSystem() const { return FPrinters; }

  // --- the lists the window mirrors
  TComboModel PrinterCtrl;
  TComboModel OutputBinCtrl;
  TComboModel DuplexCtrl;
  /// Filled with the window's sizes: "DIN A4", "DIN A5", "DIN A6 v1", "DIN A6 v2",
  /// "Benutzerdefiniert".
  TComboModel PaperSizeCtrl;
  /// "Hochformat", "Querformat".
  TComboModel OrientationCtrl;
  /// Custom size in mm (the two up-downs) and whether they are enabled.
  int PageWidthCtrl = 210;
  int PageHeightCtrl = 297;
  bool CustomSizeEnabled = false;
  /// The colour-printer check box; the export window binds none.
  bool ColorPrinterBound = false;
  TCheckState ColorPrinterCtrl = TCheckState::Grayed;

  // --- settings
  TLMPaperSize PaperSize = pgsA4;
  std::string PrinterName;
  int Copies = 1;
  bool CopiesManual = false;
  bool Preview = false;
  bool NeedColorPrinter = false;
  bool ImageOverwritePrompt = true;
  TPrintHeadFoot PageHead;
  TPrintHeadFoot PageFoot;
  std::string PageNumberPlaceholder = "<seite>";
  TExportFont Font;
  bool PrintFrame = false;
  bool CropImages = false;
  bool PortraitPossible = true;
  bool LandscapePossible = true;
  /// Index of the duplex mode, -1 printer default.
  int Duplex = -1;
  /// Bin code, -1 automatic.
  int OutputBin = -1;
  bool UseHeadFoot = true;
  std::map<std::string, bool> ColorPrinters;
  std::map<std::string, int> SavedBin;
  std::map<std::string, int> SavedDuplex;
  /// Bins of the selected printer (name, code) in the printer's order.
  std::vector<std::pair<std::string, int>> Bins;

  int MarginLeft() const { return FMarginLeft; }
  int MarginTop() const { return FMarginTop; }
  int MarginRight() const { return FMarginRight; }
  int MarginBottom() const { return FMarginBottom; }
  void SetMarginLeft(int mm) { SetMargin(FMarginLeft, mm); }
  void SetMarginTop(int mm) { SetMargin(FMarginTop, mm); }
  void SetMarginRight(int mm) { SetMargin(FMarginRight, mm); }
  void SetMarginBottom(int mm) { SetMargin(FMarginBottom, mm); }

  // --- events
  std::function<void(TLmPrintToolPlain&)> OnOrientationChanged;
  std::function<void(TLmPrintToolPlain&)> OnPaperSizeChanged;
  std::function<void(TLmPrintToolPlain&)> OnMarginsChanged;
  std::function<void(TLmPrintToolPlain&)> OnIsColorPrinterChanged;
  std::function<void(TLmPrintToolPlain&)> OnChange;

  // --- printers
  /// Fills the printer list with the installed printers.
  void FillPrinters();
  /// The printer with index `index` of the list becomes the selected one (see the printer
  /// change rules); the user's variant also raises OnChange.
  void SelectPrinter(int index);
  void PrinterChanged();
  void OutputBinChanged();
  void DuplexChanged();
  void PaperSizeChanged();
  void OrientationChanged();
  void IsColorPrinterChanged();
  bool HasPrinters() const { return FHasPrinters; }

  /// Both orientations possible: the list is enabled; one only: it is forced.
  void SetOrientationsPossible(bool portrait, bool landscape);

  // --- geometry
  bool Landscape() const { return OrientationCtrl.ItemIndex > 0; }
  void SetLandscape(bool landscape);
  /// pgsCustom: the custom size; otherwise the paper table (portrait).
  void GetPageSize(int& width, int& height) const;
  /// GetPageSize exchanged for landscape unless the size is a custom format (so a custom
  /// 100 x 50 page stays 100 x 50); with `minusMargin` the margins are taken off. Every
  /// page output (report, PDF, images, RTF image, page fitting) uses these numbers.
  void GetPageSizeOrientation(int& width, int& height, bool minusMargin) const;
  /// The page geometry the markup writers take.
  TPageGeometry PageGeometry() const;
  /// Header and footer texts, alignments and borders as the markup writers take them.
  TPageHeadFoot HeadFoot() const;
  /// Both, as every writer's settings hold them.
  TPageSettings PageSettings() const { return {HeadFoot(), PageGeometry()}; }

  // --- settings
  /// The keys of the print part: header and footer in the sub-sections ".PageFoot" and
  /// ".PageHead" (when UseHeadFoot), "Printer" (the stored name; loading then selects it, the
  /// default printer or the first), "PrintFrame", "Font.*". The per-printer lists
  /// ("ColorPrinters", S + "OutputBin", S + "Duplex") are numbered keys of their own.
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys) {
    if (self.UseHeadFoot) {
      keys.InSection(keys.Section() + ".PageFoot",
                     [&] { TPrintHeadFoot::DeclareKeys(self.PageFoot, keys); });
      keys.InSection(keys.Section() + ".PageHead",
                     [&] { TPrintHeadFoot::DeclareKeys(self.PageHead, keys); });
    }
    keys.String("Printer", self.PrinterName, "");
    keys.Bool("PrintFrame", self.PrintFrame, false);
    keys.Key("Font", self.Font, PrintFont(12), PrintFontForm{});
  }
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
  void LoadFromIni(TCustomIniFile& ini, const std::string& section);
  /// The page part as it is stored, and its application to the lists (paper size first,
  /// then the orientation, each with its event; the custom size and margins without).
  TStoredPage StoredPage() const;
  void ApplyStoredPage(const TStoredPage& page);
  void SavePageToIni(TCustomIniFile& ini, const std::string& section) const;
  void LoadPageFromIni(TCustomIniFile& ini, const std::string& section,
                       TLMPaperSize paperSizeDef = pgsA4, int defMargin = 10,
                       bool loadLabels = false);
  /// Copies printer, bin, duplex and the per-printer lists, then selects the printer again.
  void Assign(const TLmPrintToolPlain& source);

 private:
  void SetMargin(int& field, int mm);
  void Fire(const std::function<void(TLmPrintToolPlain&)>& event) {
    if (event) event(*this);
  }
  void ApplyPrinter(int index);
  void FillDefaultPaperSizes();

  IPrinterSystem* FPrinters;
  bool FHasPrinters = false;
  bool FSuppress = false;
  int FMarginLeft = 10;
  int FMarginTop = 10;
  int FMarginRight = 10;
  int FMarginBottom = 10;
};

}  // namespace lw
