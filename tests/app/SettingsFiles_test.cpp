// What the program writes into its settings files, byte for byte: every settings object saved
// with values other than its defaults, compared with the stored files in
// tests/fixtures/settings/. Files written by earlier versions are read by later ones and the
// other way round, so a changed key name, value text or key order shows here.
// LW_REGENERATE=1 writes the stored files anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/Listing.h"
#include "export/ExportSettings.h"
#include "export/print/LmPrintTool.h"
#include "foundation/DateTime.h"
#include "foundation/LmIni.h"
#include "foundation/TextEncoding.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// The message and progress objects come before the listing, since members are built in declaration
// order and the listing is given both.
struct Owner {
  ScriptedMessages messages;
  WaitingSearchProgress progress;
  TListing listing;
  explicit Owner(const std::string& settingsFile) : listing(messages, progress, settingsFile) {
    // A fixed clock, so any time the listing takes from Now is the same on every run.
    listing.Now = [] { return *TryEncodeDate(2026, 12, 13) + *TryEncodeTime(9, 30, 0); };
  }
};

void Replace(std::string& text, const std::string& from, const std::string& to) {
  // Each search starts after the inserted text, so a replacement that contains the searched text
  // cannot loop. For example "a\r\nb" with "\r\n" to "\n" goes on searching at 'b'.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The file as the stored text: UTF-16 LE with mark and CR LF checked here, the text compared
// as UTF-8 with LF and the temporary folder written as "<DIR>".
std::string StoredForm(const test::TestDir& dir, const std::string& name) {
  const std::string bytes = dir.ReadFile(name);
  // The first two bytes must be the UTF-16 LE byte order mark.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE")) << name;
  std::string text = Utf16LEToUtf8(std::string_view(bytes).substr(2));
  // Encoding the decoded text again, with a mark, must give back the exact bytes, so nothing in
  // the file was lost or changed by decoding.
  EXPECT_EQ(EncodeText(text, TextEncoding::Utf16LE, true), bytes) << name;
  // Every LF must follow a CR; an LF at the very start fails as well.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << name << ": a line without CR LF";
  Replace(text, "\r\n", "\n");
  // The test directory differs on every run, so its path is replaced to keep the compared text
  // stable.
  Replace(text, dir.Path(), "<DIR>");
  return text;
}

void CompareWithStored(const std::string& text, const std::string& fixture) {
  const std::string path = test::SourceDir() + "/tests/fixtures/settings/" + fixture;
  // With LW_REGENERATE set to any value the fixture is overwritten and nothing is compared, so a
  // run in that mode cannot fail here.
  if (std::getenv("LW_REGENERATE")) {
    // Binary mode writes the LF line ends unchanged on every platform.
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  // A missing fixture reads as empty and so fails the comparison.
  std::ifstream in(path, std::ios::binary);
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(stored.str(), text) << path << " differs: run the test with LW_REGENERATE=1 only "
                                   "when the change of the stored form is intended";
}

// A listing whose every key differs from its default.
void FillListing(TListing& l, const test::TestDir& dir) {
  l.Program.GbDirSelWidth = 320;
  l.Program.DirRealDepth = 3;
  l.Program.DropFilesListSubDirs = 2;
  l.Program.ParamListSubDirs = 0;
  l.Program.EscExit = false;
  l.Program.HideExitMsg = true;
  l.Program.TreeSubDirsNew = 4;
  l.Program.AddDirFrom = "rbAddDirFromClipboard";
  l.Program.LastOption = 2;

  // The second folder gets depth 2 and is then marked as excluded through FoldersUser[1], so both
  // a depth and an exclusion reach the file.
  l.FolderEditor.AddFolder(dir / "Bilder", -1);
  l.FolderEditor.AddFolder(dir / "Musik", 2);
  l.FoldersUser[1]->FIgnore = true;

  l.FileExtensions.Add(std::make_unique<TFileExtItem>("Texte", "*.txt;*.md", "~*"));
  l.MaskChoice.DisplayFileMasks(l.FileExtensions, "*.jpg;*.png", "thumb*");
  l.MaskChoice.IncludeTyped("*.jpg;*.png;*.gif");

  TFileFilterSettings& f = l.Filters;
  f.DateType = 2;
  f.FileDatePeriod = false;
  f.FileDatePeriodValue = 7;
  f.FileDatePeriodType = 3;
  f.FileDateMinUse = true;
  f.FileDateMaxUse = true;
  f.FileDateMin = *TryEncodeDate(2024, 2, 29);
  f.FileDateMax = *TryEncodeDate(2025, 12, 31);
  f.FileTimeMin = *TryEncodeTime(8, 5, 9);
  f.FileTimeMax = *TryEncodeTime(23, 59, 58);
  f.FileSizeMin = true;
  f.FileSizeMax = true;
  f.FileSizeMinValue = "1024";
  f.FileSizeMaxValue = "1048576";
  // The attributes cycle through the three states by index (0 set, 1 not set, 2 ignored, 3 set
  // again…), so each state is written.
  for (std::size_t i = 0; i < f.Attributes.size(); ++i)
    f.Attributes[i] = static_cast<std::uint8_t>(i % 3 == 0 ? asSet : i % 3 == 1 ? asNotSet : asIgnore);

  TLayoutOptions& o = l.Layout;
  o.ShowDirFileCount = false;
  o.ShowDirSize = false;
  o.ShowDirSizeNice = false;
  o.ShowEmptyDirs = false;
  o.HeaderFooterCSVwithCols = true;
  o.ShowVolumeName = false;
  o.DirFileSizeCountSubDirs = dcSubDirsAll;
  o.ListStyle = TListLayout::Tree;
  o.TreeDirSymbol = " +#";
  o.TreeDirLastSymbol = "a#b ";
  o.TreeLevelSymbol = "  |";
  o.GroupHeader = false;
  o.FooterFileCount = false;
  o.FooterFileSize = false;

  l.Columns.Load({fstFileNameExtReal, fstChecksumMD5, fstFileSizeBytes}, fstFileSizeBytes, false);
}

TEST(SettingsFiles, AListingFileKeepsItsStoredForm) {
  test::TestDir dir;
  // Both folders are created first, because FillListing adds them to the listing.
  dir.MakeDir("Bilder");
  dir.MakeDir("Musik");
  // The owner gets no settings file; only the listing section written into liste.lwset is
  // compared.
  Owner o("");
  FillListing(o.listing, dir);
  {
    // The file is read only after this TLmIni is destroyed at the end of its block.
    TLmIni ini(dir / "liste.lwset");
    o.listing.SaveToIni(ini, TListing::kListingSection);
  }
  CompareWithStored(StoredForm(dir, "liste.lwset"), "listing.lwset.txt");
}

TEST(SettingsFiles, TheProgramSettingsFileKeepsItsStoredForm) {
  test::TestDir dir;
  dir.MakeDir("Bilder");
  dir.MakeDir("Musik");
  const std::string opened = dir.WriteFile("alt.lwset");
  Owner o(dir / "Settings.ini");
  o.listing.FileLS.FileOpen(opened);  // the recent-files list
  FillListing(o.listing, dir);
  o.listing.FileLS.ReOpenLastEnabled = true;
  o.listing.FileLS.FileWasOpenAtAppExit = true;
  o.listing.FileLS.BackupCount = 7;
  {
    // Loading from an ini with an empty name fills ColTemplates with its built-in templates, so
    // the saved program file holds them too.
    TLmIni ini("");
    o.listing.ColTemplates.LoadFromIni(ini);  // the built-in templates
  }
  // SaveSettings writes to the file the owner was built with, Settings.ini in the test directory.
  o.listing.SaveSettings();
  CompareWithStored(StoredForm(dir, "Settings.ini"), "program.ini.txt");
}

// The export window's state with every key off its default: settings, field choices, the
// print tool's ".Print" and ".Page" and the PDF options.
struct ExportState {
  TExportSettings settings;
  TExpFieldList fields;
  TLmPrintTool tool;

  ExportState() {
    // Two named fields give SaveFieldProps entries to write, one selected and one not.
    for (const char* name : {"Name", "Size"}) {
      auto field = std::make_unique<TExpField>();
      field->Name = name;
      fields.Add(std::move(field));
    }
  }
  void Save(TLmIni& ini, const std::string& section) {
    // Save and Load pass the same third argument, so a load reads the keys a save wrote.
    settings.Save(ini, section, 1);
    SaveFieldProps(fields, ini, section);
    tool.SaveSettings(ini, section);
  }
  void Load(TLmIni& ini, const std::string& section) {
    settings.Load(ini, section, 1);
    LoadFieldProps(fields, ini, section, true, true);
    tool.LoadSettings(ini, section);
  }
};

void FillExportState(ExportState& e) {
  TExportSettings& s = e.settings;
  s.ExpFormat = efCSV;
  s.CopyToClipBoard = true;
  s.Destination = "/tmp/liste.csv";
  s.DestFileHistory = {"/tmp/alt.csv", "/tmp/liste.csv"};
  s.OpenAfterExport = false;
  s.PrintAfterExport = true;
  s.OverwritePrompt = false;
  s.CloseAfterExport = false;
  s.ImageFormatIndex = 4;
  s.Copies = 3;
  s.FieldNamesDisplayType = fndNames;
  s.RecordLines = true;
  s.LineSpacing = 12;
  s.UseLinesOdd = true;
  s.TxtBlankBetweenCols = false;
  s.CsvReplaceLB = false;
  s.CsvReplaceLbWith = " | ";
  s.Encoding = CsvEncoding::Ansi;
  // The separators are set through the Edit methods, as an edit in the window would set them.
  s.CsvFile.EditSepField(",");
  s.CsvFile.EditSepText("'");
  s.CsvFile.HasFieldNames = false;
  s.CsvClipboard.EditSepField(";");
  s.FontHeader = {"Liberation Serif", 14, false, true, true, false, 0x0000FF, false, 0x00FFEE};
  s.FontGroupHeader.Bold = true;
  s.FontGroupHeader.StrikeOut = true;
  s.FontLinesOdd.Size = 9;
  s.FontLinesEven.Color = 0x123456;
  s.PageHeader.Name = "DejaVu Sans";
  s.PageFooter.BackgroundTransparent = false;
  s.LinkColor = RGBColor(1, 2, 3);
  s.CreateLinks1 = true;
  s.CreateLinks2 = true;
  // The head lines hold quotes and a comma, which shows how such text is stored.
  s.HtmlHead = {"<style>", "td { color: red, \"x\" }", "</style>"};
  s.HtmlFoot = {"<p>Ende</p>"};
  s.AutoPreview = false;
  s.PreviewTxtUseMonospaceFont = true;

  // Only "Name" is selected, so both states of Selected are written.
  for (TExpField* field : e.fields) {
    field->Caption = field->Name + " (Spalte)";
    field->Selected = field->Name == "Name";
    field->Alignment = taRightJustify;
    field->WidthInMM = 33;
    field->WidthInChars = 17;
  }

  TLmPrintTool& tool = e.tool;
  tool.PageHead.Caption = "Kopf <Seite>";
  tool.PageFoot.Caption = "Fuß";
  tool.PrintFrame = true;
  tool.SetLandscape(true);
  tool.PdfOptions.Values.Author = "Autorin";
  tool.PdfOptions.Values.Title = "Liste";
  tool.PdfOptions.Values.HideMenuBar = true;
  tool.PdfOptions.Values.PageLayout = 2;
  tool.PdfOptions.Values.Compression = 1;
  tool.PdfOptions.Values.AllowCopy = false;
  tool.PdfOptions.Values.JPEGQuality = 80;
}

// The page setup and PDF options with every key off its default, and a named PDF profile.
void FillPageAndPdf(TLmPrintTool& tool) {
  // The head is reset before it is filled, so the second call on the same tool starts from the
  // same state as the first.
  tool.PageHead = {};
  tool.PageHead.Caption = "Liste <Seite> von Anna";
  tool.PageHead.Alignment = taCenter;
  tool.PageHead.Border = hfbTopBottom;
  tool.PageHead.BackgroundColor = RGBColor(0x11, 0x22, 0x33);
  tool.PageHead.Font = {"DejaVu Serif", 9, true, true, true, true, RGBColor(0xAA, 0, 0x10)};
  tool.PageFoot.Caption = "Fuß";
  tool.PageFoot.Alignment = taRightJustify;
  tool.PageFoot.Border = hfbAll;
  tool.Font.Name = "Liberation Mono";
  tool.Font.Size = 8;
  tool.Font.Underline = true;
  tool.PrintFrame = true;
  tool.PaperSize = pgsCustom;
  tool.PageWidthCtrl = 100;
  tool.PageHeightCtrl = 150;
  tool.SetLandscape(false);
  tool.SetMarginLeft(5);
  tool.SetMarginRight(6);
  tool.SetMarginTop(7);
  tool.SetMarginBottom(8);

  TPdfOptionValues& v = tool.PdfOptions.Values;
  v.Author = "Anna";
  // Quotes and a comma in a value show how such text is written.
  v.Title = "Bilder, \"alle\"";
  v.Subject = "Fotos";
  v.Keywords = "a;b";
  v.UseCreationDate = true;
  v.HideToolbar = true;
  v.HideWindowUI = true;
  v.CenterWindow = true;
  v.FitWindow = true;
  v.PageLayout = 3;
  v.PageMode = 2;
  v.AutoLaunch = true;
  v.ProtectionEnabled = true;
  v.AllowPrint = false;
  v.AllowModify = false;
  v.AllowModifyAnno = false;
  v.AllowExtractInfo = false;
  v.AllowAssemble = false;
  v.AllowFillAnnotation = false;
  v.ImagesToJPEG = false;
  v.ResampleJPEG = false;
  v.PageSize = 4;
  v.PageOrientation = 1;
  v.Cols = 2;
  v.UsePageNo = true;
  v.PageNoPos = 3;
  // Line spacing and margins are stored as text; "1,5" uses a decimal comma.
  v.LineSpacing = "1,5";
  v.MarginLeft = "11";
  v.MarginRight = "12";
  v.MarginTop = "13";
  v.MarginBottom = "14";
  v.FontTextFile = {"Courier", 12, true, true, false, false, RGBColor(0, 0x80, 0)};
  v.FontHeader = {"Arial", 14, false, false, true, true, RGBColor(0, 0, 0xFF)};
  v.FontFooter.Name = "Times";
  v.HeaderText = "Kopf";
  v.FooterText = "Fuß";
  v.HeaderBorder = 1;
  v.FooterBorder = 4;
  v.HeaderAlignment = 2;
  v.FooterAlignment = 1;
  tool.PdfOptions.ActivePage = 3;
}

TEST(SettingsFiles, ExportSettingsKeepTheirStoredForm) {
  test::TestDir dir;
  ExportState e;
  FillExportState(e);
  {
    TLmIni ini(dir / "Settings.ini");
    e.Save(ini, std::string(kExportSettingsSection));
  }
  const std::string stored = StoredForm(dir, "Settings.ini");
  CompareWithStored(stored, "export.ini.txt");

  // Read back and written again: the same bytes.
  ExportState back;
  {
    TLmIni ini(dir / "Settings.ini");
    back.Load(ini, std::string(kExportSettingsSection));
  }
  {
    TLmIni ini(dir / "Wieder.ini");
    back.Save(ini, std::string(kExportSettingsSection));
  }
  EXPECT_EQ(StoredForm(dir, "Wieder.ini"), stored);
}

TEST(SettingsFiles, PageSetupAndPdfOptionsKeepTheirStoredForm) {
  test::TestDir dir;
  ScriptedMessages messages;
  // One answer names the profile saved by SaveProfileAs; the other is for RenameProfile later,
  // which is given the same name.
  messages.TextAnswers = {std::string("Mein Profil"), std::string("Mein Profil")};
  {
    ExportState e;
    FillPageAndPdf(e.tool);
    TLmIni ini(dir / "Settings.ini");
    e.tool.SaveSettings(ini, "ExportProfile7");
    // After Init the options are filled again, so the profile saved next holds these values
    // whatever Init read.
    e.tool.PdfOptions.Init(ini, "ExportProfile7.PDF");
    FillPageAndPdf(e.tool);
    ASSERT_TRUE(e.tool.PdfOptions.SaveProfileAs(ini, messages));
    e.tool.SaveSettings(ini, "ExportProfile7");
  }
  const std::string stored = StoredForm(dir, "Settings.ini");
  CompareWithStored(stored, "page.ini.txt");

  ExportState back;
  {
    TLmIni ini(dir / "Settings.ini");
    // Loading into a fresh state and saving into Wieder.ini must give back the stored text.
    // LoadProfile reads the options, then Selected = 0 picks the first profile, and RenameProfile
    // under the same name writes it into the second file.
    back.tool.LoadSettings(ini, "ExportProfile7");
    back.tool.PdfOptions.LoadProfile(ini);
    TLmIni again(dir / "Wieder.ini");
    back.tool.SaveSettings(again, "ExportProfile7");
    back.tool.PdfOptions.Selected = 0;
    ASSERT_FALSE(back.tool.PdfOptions.Profiles.empty());
    back.tool.PdfOptions.LoadProfile(ini);
    ASSERT_TRUE(back.tool.PdfOptions.RenameProfile(again, messages));  // keeps its name
  }
  EXPECT_EQ(StoredForm(dir, "Wieder.ini"), stored);
}

// Values written by hand or by older versions: missing keys, numbers out of range, a format
// the window does not offer, the other colour form, margins that are no number. What they
// read as shows in what is written back.
TEST(SettingsFiles, OddStoredValuesReadAsBefore) {
  test::TestDir dir;
  // Each key holds a value the reader has to cope with. What it reads as is pinned by
  // odd-read.ini.txt rather than checked key by key.
  const std::string odd =
      "[E]\r\nCsvReplaceLbWith=!!kein base64\r\nCsvEncoding=utf8WOBOM\r\nImageFormat=9\r\n"
      "ExpFormat=efWord\r\nFieldNamesDisplayType=fndGibtEsNicht\r\nCopies=0\r\n"
      "LineSpacing=1000\r\nFontHeader.Name=Arial Black\r\nFontHeader.Size=0\r\n"
      "FontHeader.Color=x102030\r\nFontGroupHeader.Style= b ,i,X\r\n"
      "FontGroupHeader.Color=4294967295\r\nFontLinesOdd.Color=zz\r\n"
      "FontLinesOdd.BackgroundColor=GGHHII\r\nPageHeader.Style=\r\nLinkColor=12\r\n"
      "[E.CSV]\r\nSepField2=tab\r\nSepText2=\r\n"
      "[E.CsvClipboard]\r\nHasFieldNames=ja\r\n"
      "[E.DestFile]\r\nCount=40\r\n0=/a\r\n1=\r\n2=/b\r\n"
      "[E.HTMLCodeHead_1]\r\n0=\"ohne Marke\r\n1=\"a\",\"b\"\r\n"
      "[E.Print.PageHead]\r\nBorder=HFBALL\r\nAlignment=taGibtEsNicht\r\nBackgroundColor=\r\n"
      "Font.Name=\r\nFont.Size=5000\r\nFont.Style=BIUS\r\nFont.Color=-5\r\n"
      "[E.Print]\r\nPrintFrame=2\r\nFont.Color=X00FF00\r\n"
      "[E.Page]\r\nPaperSize=pgsA9\r\nOrientationPortrait=0\r\nPageWidth=-3\r\nMarginTop=x\r\n"
      "[E.PDF]\r\nActivePage=9\r\nPageLayout=7\r\nPageMode=-1\r\nCompression=5\r\n"
      "JPEGQuality=300\r\nPageSize=abc\r\nLineSpacing=\r\nMarginLeft=abc\r\nMarginTop=12mm\r\n"
      "FontTextFile.Style=U, S, B\r\nFontHeader.Size=12\r\nFontFooter.Name=\r\n";
  // The file is written as UTF-16 LE with a mark, the form the program itself writes.
  dir.WriteFile("Alt.ini", EncodeText(odd, TextEncoding::Utf16LE, true));
  ExportState e;
  {
    TLmIni ini(dir / "Alt.ini");
    e.Load(ini, "E");
    TLmIni again(dir / "Neu.ini");
    // Saving into a fresh file shows what each odd value was read as.
    e.Save(again, "E");
  }
  CompareWithStored(StoredForm(dir, "Neu.ini"), "odd-read.ini.txt");
}

}  // namespace
}  // namespace lw
