// The page setup: paper geometry, the header/footer placeholder, the printer-change and
// user-change rules against a fake printer system, and the stored keys.
#include "export/print/LmPrintToolPlain.h"

#include <gtest/gtest.h>

#include "foundation/LmMemIniFile.h"
#include "platform/Printers.h"

namespace lw::test {
namespace {

// Laser offers three bins, one of them named only with blanks, supports duplex and has bin 2 as
// its default; Tinte;Farbe has no bins, no duplex, a default bin of -1, and is the system's
// default printer.
FakePrinterSystem TwoPrinters() {
  FakePrinterSystem sys;
  sys.Printers.push_back({"Laser", {{{"Fach 1", 1}, {"Fach 2", 2}, {"  ", 3}}, true, 2}});
  sys.Printers.push_back({"Tinte;Farbe", {{}, false, -1}});
  sys.Default = "Tinte;Farbe";
  return sys;
}

TEST(PrintToolGeometryTest, PageSizesForEveryOutput) {
  struct Case {
    TLMPaperSize size;
    bool landscape;
    bool minusMargin;
    int w, h;
  } cases[] = {
      {pgsA4, false, false, 210, 297}, {pgsA4, true, false, 297, 210},
      {pgsA4, false, true, 190, 277},  {pgsA3, true, false, 420, 297},
      {pgsCustom, true, false, 100, 50},  // custom formats are never exchanged
      {pgsA6emu, true, false, 105, 148},
  };
  // Each case uses a fresh tool; PageWidthCtrl and PageHeightCtrl of 100 by 50 only matter for
  // pgsCustom.
  for (const Case& c : cases) {
    TLmPrintToolPlain tool;
    tool.PaperSize = c.size;
    tool.PageWidthCtrl = 100;
    tool.PageHeightCtrl = 50;
    tool.SetLandscape(c.landscape);
    int w = 0, h = 0;
    // With minusMargin set, the tool's default margins take 20 off each side of A4, so 210 by 297
    // becomes 190 by 277.
    tool.GetPageSizeOrientation(w, h, c.minusMargin);
    EXPECT_EQ(w, c.w) << PaperSizeToStr(c.size) << c.landscape;
    EXPECT_EQ(h, c.h) << PaperSizeToStr(c.size) << c.landscape;
  }
}

TEST(PrintToolHeadFootTest, PlaceholderIgnoresCaseAndReplacesEveryOccurrence) {
  TPrintHeadFoot hf;
  hf.Caption = "Seite <Seite> von <SEITE>x<seit";
  // Both spellings of the placeholder are replaced with the page number, while the unclosed
  // "<seit" is kept as it is.
  EXPECT_EQ(hf.PageText(12), "Seite 12 von 12x<seit");
  hf.Caption = "Ä <seite> ü";
  // Multibyte letters around the placeholder come through unchanged.
  EXPECT_EQ(hf.PageText(3), "Ä 3 ü");
}

TEST(PrintToolPrinterTest, LoadSelectsStoredPrinterWithSavedBinAndDuplex) {
  FakePrinterSystem sys = TwoPrinters();
  TLmMemIniFile ini("");
  ini.WriteString("P.Print", "Printer", "Laser");
  // Stored values take the form printer;number under the section name with OutputBin appended; the
  // entry kaputt has no separator and is ignored.
  ini.WriteString("P.PrintOutputBin", "0", "Laser;1");
  ini.WriteString("P.PrintOutputBin", "1", "kaputt");
  ini.WriteString("P.PrintDuplex", "0", "Laser;2");
  TLmPrintToolPlain tool(&sys);
  tool.LoadFromIni(ini, "P.Print");
  EXPECT_EQ(tool.PrinterName, "Laser");
  // OutputBin holds the bin's number and the control holds its list position, so bin 1 is item 0;
  // the blank-named bin 3 is left out of the list.
  EXPECT_EQ(tool.OutputBin, 1);
  EXPECT_EQ(tool.OutputBinCtrl.Items, (std::vector<std::string>{"Fach 1", "Fach 2"}));  // blank skipped
  EXPECT_EQ(tool.OutputBinCtrl.ItemIndex, 0);
  EXPECT_TRUE(tool.DuplexCtrl.Enabled);
  EXPECT_EQ(tool.DuplexCtrl.Items, (std::vector<std::string>{"Aus", "Vertikal", "Horizontal"}));
  EXPECT_EQ(tool.Duplex, 2);
  // The stored duplex value 2 selects the third item, Horizontal.
  EXPECT_EQ(tool.DuplexCtrl.ItemIndex, 2);
}

TEST(PrintToolPrinterTest, BinFallsBackToDefaultThenFirst) {
  FakePrinterSystem sys = TwoPrinters();
  TLmMemIniFile ini("");
  ini.WriteString("S", "Printer", "Laser");
  // The section is the prefix with OutputBin appended directly, without a dot, here SOutputBin.
  ini.WriteString("SOutputBin", "0", "Laser;9");  // not offered
  TLmPrintToolPlain tool(&sys);
  tool.LoadFromIni(ini, "S");
  // The stored bin 9 is not offered, so the printer's default bin 2 is used.
  EXPECT_EQ(tool.OutputBin, 2);  // the printer's default
  sys.Printers[0].Caps.DefaultBin = 7;
  tool.LoadFromIni(ini, "S");
  // With the default now set to 7, which is also not offered, the first listed bin, 1, is taken.
  EXPECT_EQ(tool.OutputBin, 1);  // the first bin
}

TEST(PrintToolPrinterTest, UnknownStoredPrinterFallsBackToDefaultAndShowsUnsupported) {
  FakePrinterSystem sys = TwoPrinters();
  TLmMemIniFile ini("");
  ini.WriteString("S", "Printer", "Weg");
  TLmPrintToolPlain tool(&sys);
  // Weg is unknown, so the system default Tinte;Farbe is selected; it has no bins and no duplex,
  // so both controls are disabled and both values are -1.
  tool.LoadFromIni(ini, "S");
  EXPECT_EQ(tool.PrinterName, "Tinte;Farbe");
  EXPECT_FALSE(tool.OutputBinCtrl.Enabled);
  EXPECT_EQ(tool.OutputBinCtrl.Items, std::vector<std::string>{"Nicht unterstützt"});
  EXPECT_FALSE(tool.DuplexCtrl.Enabled);
  EXPECT_EQ(tool.OutputBin, -1);
  EXPECT_EQ(tool.Duplex, -1);
}

TEST(PrintToolPrinterTest, NoPrinterInstalled) {
  FakePrinterSystem sys;
  TLmMemIniFile ini("");
  TLmPrintToolPlain tool(&sys);
  tool.ColorPrinterBound = true;
  tool.LoadFromIni(ini, "S");
  EXPECT_TRUE(tool.PrinterName.empty());
  EXPECT_EQ(tool.PrinterCtrl.Items, std::vector<std::string>{"Kein Drucker vorhanden"});
  EXPECT_FALSE(tool.PrinterCtrl.Enabled);
  // ColorPrinterBound with no printer at all gives Checked.
  EXPECT_EQ(tool.ColorPrinterCtrl, TCheckState::Checked);
  tool.DuplexChanged();
  tool.OutputBinChanged();
  // Without a printer the change handlers have no name to file the choice under, so nothing is
  // remembered.
  EXPECT_TRUE(tool.SavedDuplex.empty());  // nothing remembered without a printer
  EXPECT_TRUE(tool.SavedBin.empty());
}

TEST(PrintToolPrinterTest, UserChangesAreRememberedPerPrinterAndSaved) {
  FakePrinterSystem sys = TwoPrinters();
  TLmMemIniFile ini("");
  // Colour entries take the form flag;name; Laser is not listed, so after loading its box is
  // expected to be Grayed.
  ini.WriteString("ColorPrinters", "0", "1;Alt");
  ini.WriteString("S", "Printer", "Laser");
  TLmPrintToolPlain tool(&sys);
  tool.ColorPrinterBound = true;
  int changes = 0;
  tool.OnChange = [&](TLmPrintToolPlain&) { ++changes; };
  tool.LoadFromIni(ini, "S");
  EXPECT_EQ(tool.ColorPrinterCtrl, TCheckState::Grayed);
  tool.OutputBinCtrl.ItemIndex = 1;
  tool.OutputBinChanged();
  tool.DuplexCtrl.ItemIndex = 1;
  tool.DuplexChanged();
  tool.ColorPrinterCtrl = TCheckState::Unchecked;
  tool.IsColorPrinterChanged();
  // The test expects two OnChange calls from these three handlers.
  EXPECT_EQ(changes, 2);
  tool.ColorPrinters.erase("Alt");
  tool.SaveToIni(ini, "S");
  // Bin item 1 is Fach 2, so bin 2 is saved for Laser; duplex item 1 is saved as 1.
  EXPECT_EQ(ini.ReadString("SOutputBin", "0", ""), "Laser;2");
  EXPECT_EQ(ini.ReadString("SDuplex", "0", ""), "Laser;1");
  // The colour list is written as a whole: the removed entry is gone.
  EXPECT_EQ(ini.ReadString("ColorPrinters", "0", ""), "0;Laser");
  EXPECT_FALSE(ini.ValueExists("ColorPrinters", "1"));
}

TEST(PrintToolSettingsTest, HeadFootAndFontKeysRoundTrip) {
  TLmMemIniFile ini("");
  TLmPrintToolPlain tool;
  tool.PageHead.Caption = "Liste A & B";
  tool.PageHead.Alignment = taCenter;
  tool.PageHead.Border = hfbAll;
  tool.PageHead.BackgroundColor = RGBColor(0x11, 0x22, 0x33);
  tool.PageHead.Font.Bold = true;
  tool.PageHead.Font.Italic = true;
  tool.PageFoot.Caption = "Seite <Seite>";
  tool.SaveToIni(ini, "E.Print");
  EXPECT_EQ(ini.ReadString("E.Print.PageHead", "Border", ""), "hfbAll");
  EXPECT_EQ(ini.ReadString("E.Print.PageHead", "Alignment", ""), "taCenter");
  // RGBColor(0x11, 0x22, 0x33) is expected to be stored as the text 332211.
  EXPECT_EQ(ini.ReadString("E.Print.PageHead", "BackgroundColor", ""), "332211");
  EXPECT_EQ(ini.ReadString("E.Print.PageHead", "Font.Style", ""), "B, I");
  EXPECT_EQ(ini.ReadString("E.Print.PageHead", "Font.Color", ""), "0");
  ini.WriteString("E.Print.PageFoot", "Font.Color", "x0000FF");
  ini.WriteString("E.Print.PageFoot", "Border", "hfbUnknown");
  TLmPrintToolPlain back;
  // The foot's colour and border were overwritten in the ini after saving, to test how loading
  // reads them.
  back.LoadFromIni(ini, "E.Print");
  EXPECT_EQ(back.PageHead, tool.PageHead);
  EXPECT_EQ(back.PageFoot.Font.Color, RGBColor(0, 0, 0xFF));
  // An unknown border name falls back to hfbNone, and a background colour that was never set comes
  // back as clWhite.
  EXPECT_EQ(back.PageFoot.Border, hfbNone);
  EXPECT_EQ(back.PageFoot.BackgroundColor, clWhite);
}

TEST(PrintToolSettingsTest, PageKeysWithOfferedSizesAndOrientations) {
  TLmMemIniFile ini("");
  ini.WriteString("E.Page", "PaperSize", "pgsA3");  // not offered by the window
  ini.WriteBool("E.Page", "OrientationPortrait", false);
  ini.WriteInteger("E.Page", "MarginLeft", 25);
  TLmPrintToolPlain tool;
  tool.SetOrientationsPossible(true, false);
  // pgsA4 and 10 are the defaults used for keys that are missing or not allowed: the stored A3 is
  // not offered, landscape is not possible, so portrait is used, and only MarginLeft is stored.
  tool.LoadPageFromIni(ini, "E.Page", pgsA4, 10, false);
  EXPECT_EQ(tool.PaperSize, pgsA4);
  EXPECT_FALSE(tool.Landscape());
  EXPECT_EQ(tool.MarginLeft(), 25);
  EXPECT_EQ(tool.MarginTop(), 10);
  tool.PaperSizeCtrl.ItemIndex = tool.PaperSizeCtrl.IndexOfData(pgsCustom);
  tool.PaperSizeChanged();
  EXPECT_TRUE(tool.CustomSizeEnabled);
  tool.SavePageToIni(ini, "E.Page");
  EXPECT_EQ(ini.ReadString("E.Page", "PaperSize", ""), "pgsCustom");
  // After choosing custom, PageWidth is saved as 210, the width of the A4 page that was in use
  // before.
  EXPECT_EQ(ini.ReadInteger("E.Page", "PageWidth", 0), 210);
}

}  // namespace
}  // namespace lw::test
