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

struct Owner {
  ScriptedMessages messages;
  WaitingSearchProgress progress;
  TListing listing;
  explicit Owner(const std::string& settingsFile) : listing(messages, progress, settingsFile) {
    listing.Now = [] { return *TryEncodeDate(2026, 12, 13) + *TryEncodeTime(9, 30, 0); };
  }
};

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The file as the stored text: UTF-16 LE with mark and CR LF checked here, the text compared
// as UTF-8 with LF and the temporary folder written as "<DIR>".
std::string StoredForm(const test::TestDir& dir, const std::string& name) {
  const std::string bytes = dir.ReadFile(name);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE")) << name;
  std::string text = Utf16LEToUtf8(std::string_view(bytes).substr(2));
  EXPECT_EQ(EncodeText(text, TextEncoding::Utf16LE, true), bytes) << name;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << name << ": a line without CR LF";
  Replace(text, "\r\n", "\n");
  Replace(text, dir.Path(), "<DIR>");
  return text;
}

void CompareWithStored(const std::string& text, const std::string& fixture) {
  const std::string path = test::SourceDir() + "/tests/fixtures/settings/" + fixture;
  if (std::getenv("LW_REGENERATE")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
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
  dir.MakeDir("Bilder");
  dir.MakeDir("Musik");
  Owner o("");
  FillListing(o.listing, dir);
  {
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
    TLmIni ini("");
    o.listing.ColTemplates.LoadFromIni(ini);  // the built-in templates
  }
  o.listing.SaveSettings();
  CompareWithStored(StoredForm(dir, "Settings.ini"), "program.ini.txt");
}

TEST(SettingsFiles, ExportSettingsKeepTheirStoredForm) {
  test::TestDir dir;
  TExportSettings s;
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
  s.HtmlHead = {"<style>", "td { color: red, \"x\" }", "</style>"};
  s.HtmlFoot = {"<p>Ende</p>"};
  s.AutoPreview = false;
  s.PreviewTxtUseMonospaceFont = true;

  TExpFieldList fields;
  for (const char* name : {"Name", "Size"}) {
    auto field = std::make_unique<TExpField>();
    field->Name = name;
    field->Caption = std::string(name) + " (Spalte)";
    field->Selected = std::string(name) == "Name";
    field->Alignment = taRightJustify;
    field->WidthInMM = 33;
    field->WidthInChars = 17;
    fields.Add(std::move(field));
  }

  TLmPrintTool tool;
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

  {
    TLmIni ini(dir / "Settings.ini");
    s.Save(ini, std::string(kExportSettingsSection), 1);
    SaveFieldProps(fields, ini, std::string(kExportSettingsSection));
    tool.SaveSettings(ini, std::string(kExportSettingsSection));
  }
  CompareWithStored(StoredForm(dir, "Settings.ini"), "export.ini.txt");
}

}  // namespace
}  // namespace lw
