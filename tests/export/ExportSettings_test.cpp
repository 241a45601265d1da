// What the export window stores: round trips through the INI class, stored forms that other
// files rely on, loading rules, the separator frame, field choices, and the batch run that
// applies a stored profile.
#include "export/ExportSettings.h"

#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "foundation/LmIni.h"
#include "foundation/LmMemIniFile.h"

namespace lw::test {
namespace {

TEST(ExportSettingsTest, RoundTripThroughTheSettingsFile) {
  TestDir dir;
  TExportSettings s;
  s.ExpFormat = efCSV;
  s.CopyToClipBoard = true;
  s.Destination = "/data/b.csv";
  s.DestFileHistory = {"/data/a.csv", "/data/b.csv"};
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
  s.CsvReplaceLbWith = "  | ";  // leading blanks must survive
  s.Encoding = CsvEncoding::Ansi;
  s.CsvFile.EditSepField(",");
  s.CsvClipboard.EditSepText("'");
  s.FontLinesOdd.Name = "DejaVu Sans";
  s.FontLinesOdd.Size = 9;
  s.FontLinesOdd.Italic = true;
  s.FontLinesOdd.StrikeOut = true;
  s.FontLinesOdd.Color = RGBColor(0x12, 0x34, 0x56);
  s.FontLinesOdd.BackgroundTransparent = false;
  s.FontLinesOdd.BackgroundColor = RGBColor(0xAA, 0xBB, 0xCC);
  s.LinkColor = RGBColor(1, 2, 3);
  s.CreateLinks2 = true;
  s.AutoPreview = false;
  s.PreviewTxtUseMonospaceFont = true;
  s.HtmlHead = {"<!DOCTYPE HTML>", "", "  <p class=\"x\">a, b</p>"};
  s.HtmlFoot = {"</html>"};
  {
    // The block closes the file before a second TLmIni reads it back.
    TLmIni ini(dir / "Settings.ini");
    s.Save(ini, "ExportSettings", 1);
  }
  TLmIni ini(dir / "Settings.ini");
  // The replacement text is not stored as raw text; the load below must still give back its
  // leading blanks.
  EXPECT_EQ(ini.ReadString("ExportSettings", "CsvReplaceLbWith", ""), "ICB8IA==");
  // Enums are stored by name: the encoding as ANSI, the format as efCSV.
  EXPECT_EQ(ini.ReadString("ExportSettings", "CsvEncoding", ""), "ANSI");
  EXPECT_EQ(ini.ReadString("ExportSettings", "ExpFormat", ""), "efCSV");
  // Font styles are stored as letters joined by a comma and blank: italic and strike-out give I,
  // S; the header's default bold gives B.
  EXPECT_EQ(ini.ReadString("ExportSettings", "FontLinesOdd.Style", ""), "I, S");
  // Colours are stored as hex with the blue byte first: RGB AA BB CC becomes CCBBAA, and LinkColor
  // RGB 1, 2, 3 becomes 030201.
  EXPECT_EQ(ini.ReadString("ExportSettings", "FontLinesOdd.BackgroundColor", ""), "CCBBAA");
  EXPECT_EQ(ini.ReadString("ExportSettings", "FontHeader.Style", ""), "B");
  EXPECT_EQ(ini.ReadString("ExportSettings", "LinkColor", ""), "030201");
  // The clipboard's unedited tab separator is stored as the word TAB in its own subsection.
  EXPECT_EQ(ini.ReadString("ExportSettings.CsvClipboard", "SepField2", ""), "TAB");
  // The current destination is stored first, so key 0 holds b.csv though the history listed it
  // second.
  EXPECT_EQ(ini.ReadString("ExportSettings.DestFile", "0", ""), "/data/b.csv");
  EXPECT_EQ(ini.ReadString("ExportSettings.DestFile", "Count", ""), "2");
  // HTML head lines go to a section carrying the template id, one numbered key per line in a
  // quoted form; the empty second line still gets its key.
  EXPECT_EQ(ini.ReadString("ExportSettings.HTMLCodeHead_1", "0", ""), "\"\"<!DOCTYPE HTML>\"");
  EXPECT_EQ(ini.ReadString("ExportSettings.HTMLCodeHead_1", "1", "x"), "\"\"\"");

  TExportSettings loaded;
  loaded.Load(ini, "ExportSettings", 1);
  EXPECT_EQ(loaded.ExpFormat, efCSV);
  EXPECT_TRUE(loaded.CopyToClipBoard);
  EXPECT_EQ(loaded.Destination, "/data/b.csv");
  // The loaded history follows the stored order, destination first.
  EXPECT_EQ(loaded.DestFileHistory, (std::vector<std::string>{"/data/b.csv", "/data/a.csv"}));
  EXPECT_FALSE(loaded.OpenAfterExport);
  EXPECT_TRUE(loaded.PrintAfterExport);
  EXPECT_FALSE(loaded.OverwritePrompt);
  EXPECT_FALSE(loaded.CloseAfterExport);
  // Index 4 loads as ifPNG.
  EXPECT_EQ(loaded.ImageFormat(), ifPNG);
  EXPECT_EQ(loaded.Copies, 3);
  EXPECT_EQ(loaded.FieldNamesDisplayType, fndNames);
  EXPECT_TRUE(loaded.RecordLines);
  EXPECT_EQ(loaded.LineSpacing, 12);
  EXPECT_TRUE(loaded.UseLinesOdd);
  EXPECT_FALSE(loaded.TxtBlankBetweenCols);
  EXPECT_FALSE(loaded.CsvReplaceLB);
  EXPECT_EQ(loaded.CsvReplaceLbWith, "  | ");
  EXPECT_EQ(loaded.Encoding, CsvEncoding::Ansi);
  EXPECT_EQ(loaded.CsvFile.GetSepField(), ",");
  // The field separator is the word TAB read back as a tab; the text separator is the edited
  // quote.
  EXPECT_EQ(loaded.CsvClipboard.GetSepField(), "\t");
  EXPECT_EQ(loaded.CsvClipboard.GetSepText(), "'");
  EXPECT_EQ(loaded.FontLinesOdd, s.FontLinesOdd);
  EXPECT_EQ(loaded.FontHeader, s.FontHeader);
  EXPECT_EQ(loaded.LinkColor, s.LinkColor);
  EXPECT_TRUE(loaded.CreateLinks2);
  EXPECT_FALSE(loaded.AutoPreview);
  EXPECT_TRUE(loaded.PreviewTxtUseMonospaceFont);
  EXPECT_EQ(loaded.HtmlHead, s.HtmlHead);
  EXPECT_EQ(loaded.HtmlFoot, s.HtmlFoot);

  // Templates of the other template id are apart; an emptied template erases its old lines.
  TExportSettings other;
  // Template id 0 was never saved, so its head is empty.
  other.Load(ini, "ExportSettings", 0);
  EXPECT_TRUE(other.HtmlHead.empty());
  loaded.HtmlHead.clear();
  loaded.Save(ini, "ExportSettings", 1);
  // Key 2 held the third head line; the save with an empty head removed it.
  EXPECT_FALSE(ini.ValueExists("ExportSettings.HTMLCodeHead_1", "2"));
}

TEST(ExportSettingsTest, DefaultsAndFormatLoadingRules) {
  struct Case {
    const char* stored;  // nullptr: key missing
    TExpFormat before;
    TExpFormat expected;
  } cases[] = {
      {nullptr, efPrint, efPDF},
      {"bogus", efTXT, efPDF},
      {"efXML", efPrint, efXML},
      {"efWord", efPrint, efPrint},  // never offered: the current choice stays
      {"efword", efCSV, efCSV},
  };
  // A missing key or an unknown name gives efPDF whatever was set before; efWord, even spelled
  // lower case, leaves the current format.
  for (const auto& c : cases) {
    // Each case gets a fresh in-memory file holding nothing but this key.
    TLmMemIniFile ini("");
    if (c.stored) ini.WriteString("S", "ExpFormat", c.stored);
    TExportSettings s;
    s.ExpFormat = c.before;
    s.Load(ini, "S", 0);
    EXPECT_EQ(s.ExpFormat, c.expected) << (c.stored ? c.stored : "(missing)");
  }

  TLmMemIniFile empty("");
  TExportSettings s;
  s.CsvReplaceLbWith = "x";
  // Loading an empty file resets other values to their defaults, unlike the ExpFormat rule: the
  // replacement x becomes comma and blank.
  s.Load(empty, "S", 0);
  EXPECT_EQ(s.CsvReplaceLbWith, ", ");
  EXPECT_EQ(s.Encoding, CsvEncoding::Utf8);
  EXPECT_EQ(s.FieldNamesDisplayType, fndCaption);
  EXPECT_EQ(s.LineSpacing, 4);
  EXPECT_EQ(s.LinkColor, RGBColor(0x1A, 0x0D, 0xAB));
  EXPECT_EQ(s.FontHeader.Name, "Arial");
  EXPECT_TRUE(s.FontHeader.Bold);
  EXPECT_FALSE(s.FontLinesEven.Bold);
  // Even lines have no background colour by default.
  EXPECT_EQ(s.FontLinesEven.Background(), clNone);
  EXPECT_EQ(s.CsvFile.GetSepField(), ";");
  EXPECT_EQ(s.CsvClipboard.GetSepField(), "\t");
  EXPECT_TRUE(s.Destination.empty());
}

TEST(ExportSettingsTest, FontColourInEitherStoredForm) {
  TLmMemIniFile ini("");
  ini.WriteString("S", "F.Color", "x102030");  // RRGGBB
  // A plain decimal number: 255 reads as red 255 with green and blue 0, so the low byte is red.
  ini.WriteString("S", "G.Color", "255");
  // Both reads start from a default font; only the colour keys exist.
  const TExportFont f = ExportFontForm{}.Read(ini, "S", "F", TExportFont{});
  const TExportFont g = ExportFontForm{}.Read(ini, "S", "G", TExportFont{});
  EXPECT_EQ(f.Color, RGBColor(0x10, 0x20, 0x30));
  EXPECT_EQ(g.Color, RGBColor(255, 0, 0));
}

TEST(CsvSepFrameTest, TemplatesAndSeparators) {
  TCsvSepFrame file(TCsvSepFrame::Kind::File);
  int changes = 0;
  // Counts change notifications over all edits and the template choice.
  file.OnChange = [&] { ++changes; };
  EXPECT_EQ(file.TemplateIndex(), 0);  // ";" and '"': Excel DE
  struct Edit {
    const char* field;
    const char* text;
    int expectedTemplate;
    const char* sepField;
  } edits[] = {
      {",", "\"", 1, ","},     {"TAB", "\"", 1, "\t"}, {"tab", "\"", 1, "\t"},
      {";", "'", -1, ";"},     {";", "\"", 0, ";"},     {"|", "\"", -1, "|"},
      {"", "\"", -1, ";"},     {"\t", "\"", 1, "\t"},
  };
  // Each row edits both separators, then checks the matched template and the field separator read
  // back; TAB in either case gives a tab, and an empty entry reads back as ; yet matches no
  // template.
  for (const auto& e : edits) {
    file.EditSepField(e.field);
    file.EditSepText(e.text);
    EXPECT_EQ(file.TemplateIndex(), e.expectedTemplate) << e.field << e.text;
    EXPECT_EQ(file.GetSepField(), e.sepField) << e.field;
  }
  file.ChooseTemplate(2);  // "Outlook Kontakte" stays chosen
  EXPECT_EQ(file.TemplateIndex(), 2);
  // The field separator shown for template 2 is a comma.
  EXPECT_EQ(file.SepFieldText(), ",");
  // The count must exceed the 16 edit calls made by the eight rows.
  EXPECT_GT(changes, 16);

  TCsvSepFrame clip(TCsvSepFrame::Kind::Clipboard);
  EXPECT_EQ(clip.TemplateIndex(), 0);
  // The clipboard frame's template 0 shows its separator as the word TAB.
  EXPECT_EQ(clip.SepFieldText(), "TAB");
  clip.EditSepField(";");
  // Any other separator leaves no template matched.
  EXPECT_EQ(clip.TemplateIndex(), -1);
  clip.ChooseTemplate(0);
  // Choosing template 0 again restores the tab.
  EXPECT_EQ(clip.GetSepField(), "\t");
}

TEST(FieldPropsTest, StoredChoicesOrderAndVisibility) {
  TExpFieldList fields;
  // All three fields start at index 0 with width 10; only the stored keys tell them apart.
  for (const char* name : {"A", "B", "C"}) fields.Add(MakeField(name, name, 0, 10));
  TLmMemIniFile ini("");
  ini.WriteInteger("P.Field.A", "ListPos", 2);
  ini.WriteBool("P.Field.A", "Selected", false);
  ini.WriteString("P.Field.A", "Caption", "Erstes");
  ini.WriteString("P.Field.A", "Alignment", "taRightJustify");
  ini.WriteInteger("P.Field.A", "WidthInMM", 33);
  ini.WriteInteger("P.Field.B", "ListPos", 0);
  ini.WriteString("P.Field.B", "Alignment", "nonsense");
  ini.WriteInteger("P.Field.C", "ListPos", 1);
  ini.WriteBool("P.Field.C", "Selected", false);

  // Both flags on: stored positions and selections apply. ListPos A 2, B 0, C 1 gives the order B,
  // C, A, so fields[2] is A.
  LoadFieldProps(fields, ini, "P", true, true);
  EXPECT_EQ(fields.GetIDs(), "B,C,A");
  EXPECT_FALSE(fields[2]->Selected);
  EXPECT_EQ(fields[2]->GetCaption(), "Erstes");
  EXPECT_EQ(fields[2]->Alignment, taRightJustify);
  EXPECT_EQ(fields[2]->WidthInMM, 33);
  // fields[0] is B: its unknown alignment falls back to left, and with no Selected key it stays
  // selected.
  EXPECT_EQ(fields[0]->Alignment, taLeftJustify);
  EXPECT_TRUE(fields[0]->Selected);

  // Without hiding every field is output; without moving the order stays.
  TExpFieldList fixed;
  for (const char* name : {"A", "B", "C"}) fixed.Add(MakeField(name, name, 0, 10));
  LoadFieldProps(fixed, ini, "P", false, false);
  EXPECT_EQ(fixed.GetIDs(), "A,B,C");
  EXPECT_TRUE(fixed[0]->Selected && fixed[2]->Selected);

  // Nothing selected at all: everything is.
  ini.WriteBool("P.Field.B", "Selected", false);
  TExpFieldList none;
  for (const char* name : {"A", "B", "C"}) none.Add(MakeField(name, name, 0, 10));
  LoadFieldProps(none, ini, "P", true, true);
  EXPECT_TRUE(none[0]->Selected && none[1]->Selected && none[2]->Selected);

  SaveFieldProps(fields, ini, "Q");
  // A is saved at its current position, 2.
  EXPECT_EQ(ini.ReadString("Q.Field.A", "ListPos", ""), "2");
  EXPECT_EQ(ini.ReadString("Q.Field.A", "Alignment", ""), "taRightJustify");
  EraseFieldProps(fields, ini, "Q");
  // Erase removes the field's whole section.
  EXPECT_FALSE(ini.SectionExists("Q.Field.A"));
}

// The window's last state is TXT, profile 7 is CSV named Tabelle, and Size gets the caption Bytes
// only in the profile, so the output shows which settings were applied.
class BatchExport : public ExportFixture {
 protected:
  BatchExport() {
    AddField("Name", "Name", 4);
    AddField("Size", "Größe", 5, ctInteger);
    listing.Rows = {Data({"a", "1"})};
    assi.FieldsAllowHide = false;
    TLmIni ini(assi.IniFileName);
    TExportSettings state;
    state.ExpFormat = efTXT;
    state.Save(ini, "ExportSettings", 0);
    TExportSettings profile;
    profile.ExpFormat = efCSV;
    profile.OpenAfterExport = false;
    profile.CopyToClipBoard = true;  // the batch run writes the named file all the same
    profile.Save(ini, "ExportProfile7", 0);
    ini.WriteString("ExportProfile7", "Name", "Tabelle");
    ini.WriteString("ExportProfile7.Field.Size", "Caption", "Bytes");
    // MaxID is set to 7, the id of the only profile.
    ini.WriteInteger("ExportProfile", "MaxID", 7);
  }
};

TEST_F(BatchExport, AppliesTheNamedProfileAndWritesTheFile) {
  const std::string target = dir / "out.csv";
  // The template name is given in lower case and still finds Tabelle.
  TCommandLine commandLine({"listwright", "ExportTemplate=tabelle", "ExportFileName=" + target});
  bool shown = false;
  // The callback would show the window; a full command line runs without it.
  EXPECT_TRUE(assi.Execute(commandLine, services, [&](TExportAssi&) { return shown = true; }));
  EXPECT_FALSE(shown);
  // CSV from the profile, the default ; separator, the profile's Bytes caption, and a file
  // although the profile asks for the clipboard.
  EXPECT_EQ(dir.ReadFile("out.csv"), "\xEF\xBB\xBFName;Bytes\r\na;1\r\n");
  EXPECT_TRUE(messages.Records.empty());
  EXPECT_EQ(assi.DefFields.Count(), 2);
}

TEST_F(BatchExport, MissingProfileIsAnErrorAndNothingIsWritten) {
  // The keys may carry a / or - prefix.
  TCommandLine commandLine({"listwright", "/ExportTemplate=Fehlt", "-ExportFileName=" + dir / "x"});
  EXPECT_FALSE(assi.Execute(commandLine, services, nullptr));
  ASSERT_EQ(messages.Records.size(), 1u);
  EXPECT_EQ(messages.Records[0].kind, MsgKind::Error);
  // The message names the templates there are.
  EXPECT_EQ(messages.Records[0].text.rfind("Die Export-Vorlage \"Fehlt\" existiert nicht.\n"
                                           "Vorhandene Export-Vorlagen:\n  ",
                                           0),
            0u)
      << messages.Records[0].text;
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  // Neither the name as given nor the name with the state's .txt extension was written.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));
}

TEST_F(BatchExport, OneKeyAloneShowsTheWindowAndAnEmptySettingsFileNameIsRefused) {
  int shown = 0;
  // Only ExportTemplate, no file name.
  TCommandLine commandLine({"listwright", "ExportTemplate=Tabelle"});
  EXPECT_FALSE(assi.Execute(commandLine, services, [&](TExportAssi&) {
    ++shown;
    return false;
  }));
  // The window callback ran once, and its false became Execute's result.
  EXPECT_EQ(shown, 1);
  assi.IniFileName.clear();
  // With no settings file name the same command line throws instead of reaching the window; no
  // callback is given here.
  EXPECT_THROW(assi.Execute(commandLine, services, nullptr), std::logic_error);
}

}  // namespace
}  // namespace lw::test
