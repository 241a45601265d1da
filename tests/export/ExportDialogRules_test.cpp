// Rules of the export window without its widgets: format consequences, the destination and
// the field page.
#include "export/ExportDialogRules.h"

#include <gtest/gtest.h>

#include "FakeListing.h"
#include "export/ExportAssi.h"
#include "foundation/LmMemIniFile.h"
#include "foundation/LmProfile.h"
#include "foundation/Messages.h"

namespace lw::test {
namespace {

// ChooseFormat derives the window's visible and enabled parts from the format and two flags; with
// the second flag set XML keeps clipboard output while Excel falls back to a file.
TEST(ExportDialogRulesTest, FormatChoiceConsequences) {
  FormatView xml = ChooseFormat(efXML, true, true);
  EXPECT_FALSE(xml.FirstLineModeVisible);
  EXPECT_TRUE(xml.CopyToClipboard);
  EXPECT_FALSE(xml.AlignmentVisible);

  FormatView excel = ChooseFormat(efExcel, true, true);
  EXPECT_FALSE(excel.ClipboardEnabled);
  EXPECT_FALSE(excel.CopyToClipboard);  // falls back to "Datei"
  EXPECT_TRUE(excel.FileControlsEnabled);
  EXPECT_TRUE(excel.ShowFieldWidthInMM);
  EXPECT_FALSE(excel.PrinterPage);

  // Printing has no destination, so the destination group and the file controls are disabled, and
  // the button and the printer page get print captions.
  FormatView print = ChooseFormat(efPrint, false, true);
  EXPECT_FALSE(print.DestinationGroupEnabled);
  EXPECT_FALSE(print.FileControlsEnabled);
  EXPECT_EQ(print.ExportButtonCaption, "Drucken");
  EXPECT_EQ(print.PrinterPageCaption, "Drucker/Seite");
  EXPECT_TRUE(print.CopiesVisible && print.PrinterGroupVisible && print.RecordLinesVisible);

  // Plain text sizes fields in characters, so the mm width, the font page and the link group are
  // hidden.
  FormatView txt = ChooseFormat(efTXT, false, true);
  EXPECT_TRUE(txt.TxtPage && txt.FixedFontVisible && txt.WidthInCharsVisible);
  EXPECT_FALSE(txt.ShowFieldWidthInMM || txt.FontPage || txt.LinksGroupVisible);

  // The third flag decides whether HTML shows the link group.
  EXPECT_TRUE(ChooseFormat(efHTML, false, true).LinksGroupVisible);
  EXPECT_FALSE(ChooseFormat(efHTML, false, false).LinksGroupVisible);
  FormatView image = ChooseFormat(efImage, false, false);
  EXPECT_TRUE(image.ImageFormatEnabled && image.ImageFormatVisible);
  // With the second flag set, the image format choice is disabled.
  EXPECT_FALSE(ChooseFormat(efImage, true, false).ImageFormatEnabled);
  // ExportFormatList has 11 entries, print first and JSON last.
  EXPECT_EQ(ExportFormatList().front(), efPrint);
  EXPECT_EQ(ExportFormatList().size(), 11u);
  EXPECT_EQ(ExportFormatList().back(), efJSON);
}

// ChangeDestinationExt replaces or appends the extension of the last path part only, and leaves an
// empty destination empty.
TEST(ExportDialogRulesTest, DestinationFollowsTheFormat) {
  struct Case {
    std::string destination, extension, expected;
  } cases[] = {
      {"/data/list.csv", ".txt", "/data/list.txt"},
      {"/data/list", ".txt", "/data/list.txt"},
      {"/da.ta/list", ".pdf", "/da.ta/list.pdf"},  // a point in a folder name is no extension
      {"/data/list.csv", "", "/data/list.csv"},    // print keeps the name
      {"", ".csv", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChangeDestinationExt(c.destination, c.extension), c.expected) << c.destination;
  // The filter pairs a label built from the extension with its pattern; an empty extension gives
  // the all-files filter.
  EXPECT_EQ(FileDialogFilter(".csv"), "csv-Dateien|*.csv");
  EXPECT_EQ(FileDialogFilter(""), "Alle Dateien|*.*");
  // InsertDestDir keeps the file name when it has an extension; a last part without one is
  // dropped, leaving only the new folder.
  EXPECT_EQ(InsertDestDir("/old/list.csv", "/home/u/Daten"), "/home/u/Daten/list.csv");
  EXPECT_EQ(InsertDestDir("/old/list", "/home/u/Daten"), "/home/u/Daten");
}

TEST(ExportDialogRulesTest, EvenLineFontFollowsTheOddOneInPageFormats) {
  TExportAssi assi;
  // With colour-only picking, page formats take the even-line font from the odd one and let only
  // the colour be chosen.
  assi.EvenLinesPickColorOnly = true;
  TExportSettings settings;
  settings.FontLinesOdd.Name = "Liberation Serif";
  settings.FontLinesOdd.Size = 14;
  settings.FontLinesEven.Color = RGBColor(1, 2, 3);
  TExportFont chosen;
  chosen.Name = "Other";
  chosen.Color = RGBColor(9, 9, 9);

  settings.ExpFormat = efPDF;
  // The name comes from the odd-line font, while the even-line colour set before stays.
  ApplyEvenLineFontRule(assi, settings);
  EXPECT_EQ(settings.FontLinesEven.Name, "Liberation Serif");
  EXPECT_EQ(settings.FontLinesEven.Color, RGBColor(1, 2, 3));
  // Picking a font now changes only the colour.
  PickEvenLineFont(assi, settings, chosen);
  EXPECT_EQ(settings.FontLinesEven.Name, "Liberation Serif");
  EXPECT_EQ(settings.FontLinesEven.Color, RGBColor(9, 9, 9));

  settings.ExpFormat = efHTML;  // not a page format: the whole font is taken
  PickEvenLineFont(assi, settings, chosen);
  EXPECT_EQ(settings.FontLinesEven.Name, "Other");
}

TEST(ExportDialogRulesTest, SmallQuestionsAndHints) {
  // ScriptedMessages hands out its answers in order, one per question, and records each text
  // shown.
  ScriptedMessages messages;
  messages.Answers = {mbYes, mbNo};
  // Yes appends the page variable after a blank; the second answer, No, leaves the text as it is.
  EXPECT_EQ(AppendPageNumberVariable("Liste", messages), "Liste <seite>");
  EXPECT_EQ(AppendPageNumberVariable("Liste", messages), "Liste");
  // With false the export may start; with true it is refused and the wait message is the last text
  // shown.
  EXPECT_TRUE(MayStartExport(false, messages));
  EXPECT_FALSE(MayStartExport(true, messages));
  EXPECT_EQ(messages.Texts().back(), "Bitte warten Sie, bis die Vorschau fertig geladen ist.");
  EXPECT_EQ(ManualPreviewHint(),
            "Um die Vorschau anzuzeigen, klicken Sie auf den Schalter \"Aktualisieren\".");
  TExportAssi assi;
  // A default assistant gives the plain window caption "Export".
  EXPECT_EQ(ExportWindowCaption(assi), "Export");
}

TEST(ExportDialogRulesTest, OneCommandLineKeyAtOpen) {
  TExportAssi assi;
  TLmMemIniFile ini("");
  // One stored profile, in section ExportProfile3, named "Tabelle".
  ini.WriteString("ExportProfile3", "Name", "Tabelle");
  TLmProfiles profiles;
  profiles.SectionPrefix = "ExportProfile";
  profiles.LoadFromIni(ini, "ExportProfile");
  std::string applied;
  profiles.OnProfileLoad = [&](TLmProfile* profile, TCustomIniFile*, const std::string&) {
    applied = profile ? profile->Name : "(none)";
  };
  profiles.ProfileUseEnabled = true;
  TExportSettings settings;
  // A host-stored list opens its file to apply a profile; without one nothing is loaded.
  EXPECT_EQ(ApplyCommandLineAtOpen(assi, TCommandLine({"lw", "ExportTemplate=tabelle"}), profiles,
                                   settings),
            0);
  EXPECT_EQ(ApplyCommandLineAtOpen(assi, TCommandLine({"lw", "ExportTemplate=Fehlt"}), profiles,
                                   settings),
            -1);
  // An ExportFileName key sets the destination directly.
  ApplyCommandLineAtOpen(assi, TCommandLine({"lw", "ExportFileName=/tmp/x.csv"}), profiles,
                         settings);
  EXPECT_EQ(settings.Destination, "/tmp/x.csv");
}

// The fixture fills the assistant with four fields, copies them as defaults and shows all of them
// before each test.
class FieldPageTest : public ::testing::Test {
 protected:
  FieldPageTest() : page(assi, messages) {
    for (const char* caption : {"Dateiname", "Größe", "Datum", "Pfad"})
      assi.Fields.Add(MakeField(caption, caption, assi.Fields.Count(), 10));
    // DefFields is what Reset later restores.
    assi.DefFields.Assign(assi.Fields);
    page.OnChanged = [this] { ++changes; };
    // An empty filter shows every field.
    page.FilterFields("");
  }
  // Joins the captions of the shown items with commas, in display order.
  std::string Captions() const {
    std::string out;
    for (const TExpField* f : page.Items()) out += (out.empty() ? "" : ",") + f->GetCaption();
    return out;
  }
  TExportAssi assi;
  ScriptedMessages messages;
  FieldPage page;
  int changes = 0;
};

TEST_F(FieldPageTest, FilterKeepsSelectionAndEditorsFollowIt) {
  page.Select({1, 2});
  // With two fields selected the caption editor shows a placeholder and is disabled.
  EXPECT_EQ(page.Editors().Caption, "(Mehrere Felder ausgewählt)");
  EXPECT_FALSE(page.Editors().CaptionEnabled);
  page.EditCaption("ignored");  // several selected: the caption stays
  // Width edits reach every selected field.
  page.EditWidthInMM(42);
  EXPECT_EQ(assi.Fields[1]->WidthInMM, 42);
  EXPECT_EQ(assi.Fields[2]->WidthInMM, 42);
  EXPECT_EQ(assi.Fields[1]->GetCaption(), "Größe");

  page.FilterFields("DAT");  // letter case ignored
  EXPECT_EQ(Captions(), "Dateiname,Datum");
  // Of the two selected fields only Datum passes the filter; it is item 1 of the filtered view.
  EXPECT_EQ(page.SelectedIndexes(), std::vector<int>{1});
  EXPECT_FALSE(page.MoveSelected(true));  // no moving while filtered
  // With one field left selected, the caption edit takes effect.
  page.EditCaption("Tag");
  EXPECT_EQ(assi.Fields[2]->GetCaption(), "Tag");
  // DefaultCaption and FieldNameCaption still give the field's name after its caption changed.
  EXPECT_EQ(page.DefaultCaption(), "Datum");
  EXPECT_EQ(page.FieldNameCaption(), "Datum");

  page.Select({});
  // With no selection the editors are disabled; OnChanged fired at least twice during the edits
  // above.
  EXPECT_FALSE(page.Editors().Enabled);
  EXPECT_GE(changes, 2);
}

TEST_F(FieldPageTest, ChecksMovesAndReset) {
  // Unchecking all, then checking index 3, writes through to the fields' Selected flags.
  page.CheckAll(false);
  page.SetChecked(3, true);
  EXPECT_FALSE(assi.Fields[0]->Selected);
  EXPECT_TRUE(assi.Fields[3]->Selected);

  page.Select({2, 3});
  // Moving up shifts the selected block one place and the selection follows it, from {2, 3} to {1,
  // 2}.
  EXPECT_TRUE(page.MoveSelected(true));
  EXPECT_EQ(Captions(), "Dateiname,Datum,Pfad,Größe");
  EXPECT_EQ(page.SelectedIndexes(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(page.MoveSelected(false));
  // The block sits at the last two places again, so moving down is refused.
  EXPECT_FALSE(page.MoveSelected(false));  // already at the end
  EXPECT_EQ(Captions(), "Dateiname,Größe,Datum,Pfad");

  TLmMemIniFile ini("");
  // Per-field sections named ExportSettings.Field.<name> are written so that Reset has something
  // to remove.
  SaveFieldProps(assi.Fields, ini, "ExportSettings");
  messages.Answers = {mbNo};
  // Answering No cancels the reset, and the stored section stays.
  EXPECT_FALSE(page.Reset(ini, "ExportSettings"));
  EXPECT_TRUE(ini.SectionExists("ExportSettings.Field.Pfad"));
  messages.Answers = {mbYes};
  EXPECT_TRUE(page.Reset(ini, "ExportSettings"));
  EXPECT_EQ(messages.Texts().back(), "Alle Felder auf die Standardeinstellungen zurücksetzen?");
  // After Yes the stored sections are gone, the defaults are back with the first field checked
  // again, and no item is selected.
  EXPECT_FALSE(ini.SectionExists("ExportSettings.Field.Pfad"));
  EXPECT_TRUE(assi.Fields[0]->Selected);
  EXPECT_TRUE(page.SelectedIndexes().empty());

  assi.FieldsAllowMove = false;
  page.Select({1});
  // With moves disallowed, even an unfiltered move fails.
  EXPECT_FALSE(page.MoveSelected(true));
}

TEST_F(FieldPageTest, StoredChoicesAreShownInTheirOrder) {
  TLmMemIniFile ini("");
  // Only two fields have stored ListPos values; they come first in that order, and the other two
  // follow in their original order.
  ini.WriteInteger("ExportSettings.Field.Pfad", "ListPos", 0);
  ini.WriteInteger("ExportSettings.Field.Dateiname", "ListPos", 1);
  page.DisplayFields(ini, "ExportSettings");
  EXPECT_EQ(Captions(), "Pfad,Dateiname,Größe,Datum");
}

}  // namespace
}  // namespace lw::test
