/*
 * Tests the preview scheduler and the export dialog model by driving them without a window. The
 * Scheduler fixture gives the scheduler a fake clock that moves in 100 ms ticks and counts its
 * refresh, cancel and hint callbacks, so delays can be checked exactly. ModelFixture builds a
 * listing over a temporary folder of small files and replaces the export window with a callback
 * that opens a TExportDialogModel, runs a test body and closes it. Each WithWindow call is
 * therefore one open-run-close cycle, and anything a later cycle sees has come through the listing
 * and its settings file. The model tests cover templates reused in batch mode, restoring settings,
 * the destination history, template management and previews per format.
 */
#include "app/ExportDialogModel.h"

#include <gtest/gtest.h>

#include "app/Listing.h"
#include "foundation/LmIni.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// ---------------------------------------------------------------- scheduler

struct Scheduler {
  // Fake clock in milliseconds, read by the scheduler through the lambda below; only Pass moves it
  // forward.
  std::int64_t now = 0;
  // The scheduler gets a clock function instead of reading real time, so every delay in these
  // tests is under test control.
  TPreviewScheduler s{[this] { return now; }};
  int refreshes = 0;
  int cancels = 0;
  // When true, each refresh completes inside its own callback, so no build stays running; tests
  // that need a running build set this to false and call PreviewFinished themselves.
  bool finishAtOnce = true;
  std::vector<std::string> hints;
  Scheduler() {
    s.OnRefresh = [this] {
      ++refreshes;
      if (finishAtOnce) s.PreviewFinished();
    };
    s.OnCancel = [this] { ++cancels; };
    s.OnManualHint = [this](const std::string& hint) { hints.push_back(hint); };
    // Marked as initialised so requests are acted on; the last scheduler test turns this off again
    // to check that nothing happens before.
    s.SetInitialised(true);
  }
  /// Lets time pass in the steps of the window's timer.
  void Pass(std::int64_t ms) {
    // Moves in 100 ms steps with a Tick after each, so the scheduler sees time only at tick
    // granularity: Pass(300) gives three ticks, and any ms from 1 to 100 still gives one tick.
    for (std::int64_t end = now + ms; now < end;) {
      now += 100;
      s.Tick();
    }
  }
};

TEST(PreviewScheduler, ThreeChangesWithinASecondGiveOneRefreshAfterTheDelay) {
  Scheduler t;
  t.s.RequestRefresh();
  EXPECT_TRUE(t.s.Loading());  // "Lädt..." at once
  t.Pass(300);
  t.s.RequestRefresh();
  t.Pass(300);
  t.s.RequestRefresh();
  t.Pass(300);
  EXPECT_EQ(t.refreshes, 0);  // still within the delay
  // Because finishAtOnce is set, the single refresh also finishes at once, which is what clears
  // both Loading and RefreshNeeded below.
  t.Pass(5000);
  EXPECT_EQ(t.refreshes, 1);
  EXPECT_FALSE(t.s.Loading());
  EXPECT_FALSE(t.s.RefreshNeeded());
}

// With automatic preview off, a request only produces the manual hint; RefreshNow builds at once
// without waiting for a tick.
TEST(PreviewScheduler, WithoutAutomaticPreviewOnlyTheHintAndTheButton) {
  Scheduler t;
  t.s.SetAutoPreview(false);
  t.s.RequestRefresh();
  t.Pass(3000);
  EXPECT_EQ(t.refreshes, 0);
  ASSERT_FALSE(t.hints.empty());
  EXPECT_EQ(t.hints.back(),
            "Um die Vorschau anzuzeigen, klicken Sie auf den Schalter \"Aktualisieren\".");
  t.s.RefreshNow();  // "Aktualisieren"
  EXPECT_EQ(t.refreshes, 1);
  t.s.SetAutoPreview(true);  // switching it on asks for a new preview
  // Re-enabling schedules a refresh that must fire within 1500 ms of ticks.
  t.Pass(1500);
  EXPECT_EQ(t.refreshes, 2);
}

TEST(PreviewScheduler, AChangeDuringABuildStopsItAndStartsAgainInsteadOfQueuing) {
  Scheduler t;
  t.finishAtOnce = false;
  t.s.RequestRefresh();
  // 1100 ms lets the delay run out and starts one build, which stays in progress because
  // finishAtOnce is false.
  t.Pass(1100);
  ASSERT_EQ(t.refreshes, 1);
  EXPECT_TRUE(t.s.InProgress());
  t.s.RequestRefresh();
  t.s.RequestRefresh();
  // Each request during a running build calls OnCancel, so two requests give two cancels, yet
  // neither starts a build of its own.
  EXPECT_EQ(t.cancels, 2);
  t.s.PreviewFinished();  // the stopped build ends
  // The cancelled build reporting its end does not clear Loading, because a request is still
  // pending.
  EXPECT_TRUE(t.s.Loading());
  t.Pass(3000);
  EXPECT_EQ(t.refreshes, 2);  // one new build for both changes
  t.s.PreviewFinished();
  EXPECT_FALSE(t.s.Loading());
}

TEST(PreviewScheduler, NothingBeforeTheWindowIsSetUp) {
  Scheduler t;
  t.s.SetInitialised(false);
  t.s.RequestRefresh();
  t.Pass(3000);
  EXPECT_EQ(t.refreshes, 0);
  // Before initialisation not even the loading state is set.
  EXPECT_FALSE(t.s.Loading());
}

// ---------------------------------------------------------------- the model over a listing

struct ModelFixture {
  // Temporary directory; its `/` operator yields a path string inside it.
  test::TestDir dir;
  ScriptedMessages messages;
  WaitingSearchProgress progress;
  // Declared before listing on purpose: members initialise in declaration order, and listing's
  // constructor takes this file name.
  std::string settingsFile = dir / "Settings.ini";
  TListing listing{messages, progress, settingsFile};
  explicit ModelFixture(int files = 3) {
    // Creates datei100.txt, datei101.txt and so on, with i + 1 'x' characters each, so sizes are
    // 1, 2, 3 bytes and differ per file.
    for (int i = 0; i < files; ++i)
      dir.WriteFile("daten/datei" + std::to_string(100 + i) + ".txt", std::string(i + 1, 'x'));
    listing.FolderEditor.AddFolder(dir / "daten", -1);
    // Two columns, name with extension and size in bytes; the preview test relies on column 1
    // being the size column.
    listing.Columns.Load({fstFileNameExtReal, fstFileSizeBytes}, fstFileNameExtReal, true);
  }
  /// Runs the listing with `body` in place of the window; true when it exported.
  bool WithWindow(const std::function<bool(TExportDialogModel&)>& body) {
    listing.OnShowExportDialog = [this, &body](TExportAssi& assi) {
      // A fresh model per call, so nothing carries over between windows through a shared model
      // object.
      TExportDialogModel model(assi, listing.Export, listing.PrintTool, messages);
      model.Open();
      // The body's result becomes the callback's result, which ExportMenu returns as whether it
      // exported.
      const bool done = body(model);
      // Close runs even when the body returns false, so cancelled windows also go through the
      // closing step.
      model.Close();
      return done;
    };
    return listing.ExportMenu();
  }
};

TEST(ExportDialogModel, ATemplateSavedInTheWindowRunsInBatchModeWithTheSameBytes) {
  ModelFixture f;
  const std::string fromWindow = f.dir / "fenster.csv";
  ASSERT_TRUE(f.WithWindow([&](TExportDialogModel& m) {
    m.ChooseFormat(efCSV);
    m.Settings.CsvFile.EditSepField("|");
    m.Settings.Encoding = CsvEncoding::Utf8NoBom;
    m.Settings.OverwritePrompt = false;
    m.Fields.Select({0});
    m.Fields.EditCaption("Dateiname");
    // SaveProfileAs returns the template's index, or -1 when the name is refused, as the template
    // test shows.
    EXPECT_GE(m.SaveProfileAs("Monat"), 0);
    // Set only after the template is saved; the batch run below passes its own destination.
    m.Settings.Destination = fromWindow;
    return m.Export().Exported;
  })) << ::testing::PrintToString(f.messages.Texts());

  // Something else is the window's state now; the template keeps its own.
  ASSERT_TRUE(f.WithWindow([&](TExportDialogModel& m) {
    // This second export changes the window's current state to HTML, so the batch run can only
    // match the CSV bytes if it reads the saved template.
    m.ChooseFormat(efHTML);
    m.Settings.Destination = f.dir / "anders.htm";
    return m.Export().Exported;
  }));

  const std::string fromBatch = f.dir / "batch.csv";
  // Batch mode skips the model altogether and runs the template by name against the listing's
  // export.
  f.listing.OnShowExportDialog = [&](TExportAssi& assi) {
    return RunBatchExport(assi, "Monat", fromBatch, f.listing.Export);
  };
  ASSERT_TRUE(f.listing.ExportMenu()) << ::testing::PrintToString(f.messages.Texts());
  const std::string bytes = f.dir.ReadFile("fenster.csv");
  // The caption edited in the window followed by the '|' separator shows the template carried the
  // field and separator choices.
  EXPECT_NE(bytes.find("Dateiname|"), std::string::npos) << bytes;
  EXPECT_EQ(f.dir.ReadFile("batch.csv"), bytes);

  // The template is its profile section with the sub-sections batch mode reads.
  TLmIni ini(f.settingsFile);
  ini.SaveAtFree = false;
  bool found = false;
  // Templates are sections whose names start with ExportProfile (rfind at position 0 is a prefix
  // test); the one wanted is found by its Name key, not by its section name.
  for (const std::string& section : ini.ReadSections())
    if (section.rfind("ExportProfile", 0) == 0 && ini.ReadString(section, "Name", "") == "Monat") {
      found = true;
      EXPECT_TRUE(ini.SectionExists(section + ".CSV"));
      EXPECT_TRUE(ini.SectionExists(section + ".Page"));
      EXPECT_TRUE(ini.SectionExists(section + ".PDF"));
      // The field sub-section is named after the column identifier without its fst prefix.
      EXPECT_TRUE(ini.SectionExists(section + ".Field.FileNameExtReal"));
    }
  EXPECT_TRUE(found);
}

TEST(ExportDialogModel, ReopeningRestoresEverySetting) {
  ModelFixture f;
  TExportSettings chosen;
  int margin = 0;
  f.WithWindow([&](TExportDialogModel& m) {
    m.ChooseFormat(efTXT);
    m.Settings.Destination = f.dir / "liste.txt";
    m.Settings.TxtBlankBetweenCols = false;
    m.Settings.FieldNamesDisplayType = fndNames;
    m.Settings.CsvReplaceLbWith = "  / ";
    m.Settings.FontLinesOdd.Name = "Liberation Serif";
    m.Settings.FontLinesOdd.Size = 14;
    m.Settings.FontLinesOdd.BackgroundTransparent = false;
    m.Settings.FontLinesOdd.BackgroundColor = RGBColor(0x10, 0x20, 0x30);
    m.Settings.AutoPreview = false;
    m.Settings.PreviewTxtUseMonospaceFont = true;
    m.Settings.CloseAfterExport = false;
    m.Settings.OpenAfterExport = false;
    m.PrintTool().SetMarginLeft(33);
    m.PrintTool().PageHead.Caption = "Kopf <seite>";
    m.Fields.Select({1});
    m.Fields.EditWidthInChars(17);
    m.Fields.EditCaption("Bytes");
    // Taken after every edit, so the equality checks in the second window cover all fields of the
    // chosen font at once.
    chosen = m.Settings;
    margin = m.PrintTool().MarginLeft();
    // Nothing is exported; the settings must still survive into the next window.
    return false;
  });
  f.WithWindow([&](TExportDialogModel& m) {
    const TExportSettings& s = m.Settings;
    EXPECT_EQ(s.ExpFormat, efTXT);
    EXPECT_EQ(s.Destination, chosen.Destination);
    EXPECT_FALSE(s.TxtBlankBetweenCols);
    EXPECT_EQ(s.FieldNamesDisplayType, fndNames);
    EXPECT_EQ(s.CsvReplaceLbWith, "  / ");
    EXPECT_EQ(s.FontLinesOdd, chosen.FontLinesOdd);
    EXPECT_FALSE(s.AutoPreview);
    EXPECT_TRUE(s.PreviewTxtUseMonospaceFont);
    EXPECT_FALSE(s.CloseAfterExport);
    EXPECT_FALSE(s.OpenAfterExport);
    EXPECT_EQ(m.PrintTool().MarginLeft(), margin);
    EXPECT_EQ(m.PrintTool().PageHead.Caption, "Kopf <seite>");
    const auto& items = m.Fields.Items();
    // Index 1 is the size column selected above.
    EXPECT_EQ(items[1]->GetCaption(), "Bytes");
    EXPECT_EQ(items[1]->WidthInChars, 17);
    return false;
  });
}

TEST(ExportDialogModel, TheDestinationHistoryKeepsOneLength) {
  ModelFixture f;
  {
    TLmIni ini(f.settingsFile);
    const std::string dest = std::string(kExportSettingsSection) + ".DestFile";
    // The history is stored as a Count key plus one numbered key per entry, filled here right up
    // to the maximum.
    ini.WriteInteger(dest, "Count", kDestHistoryMax);
    for (int i = 0; i < kDestHistoryMax; ++i)
      ini.WriteString(dest, std::to_string(i), f.dir / ("alt" + std::to_string(i) + ".csv"));
    ini.WriteString(std::string(kExportSettingsSection), "ExpFormat", "efCSV");
    ini.WriteBool(std::string(kExportSettingsSection), "OpenAfterExport", false);
  }
  f.WithWindow([&](TExportDialogModel& m) {
    EXPECT_EQ(m.Settings.DestFileHistory.size(), static_cast<std::size_t>(kDestHistoryMax));
    m.Settings.Destination = f.dir / "neu.csv";
    EXPECT_TRUE(m.Export().Exported);
    return true;
  });
  f.WithWindow([&](TExportDialogModel& m) {
    const auto& history = m.Settings.DestFileHistory;
    EXPECT_EQ(history.size(), static_cast<std::size_t>(kDestHistoryMax));
    // The new destination goes to the front and the list is cut back to kDestHistoryMax, so its
    // length never grows past the maximum.
    EXPECT_EQ(history.front(), f.dir / "neu.csv");
    EXPECT_EQ(history.back(), f.dir / "alt19.csv");
    return false;
  });
}

TEST(ExportDialogModel, TemplatesAreAppliedRenamedAndDeleted) {
  ModelFixture f;
  f.WithWindow([&](TExportDialogModel& m) {
    m.ChooseFormat(efCSV);
    EXPECT_EQ(m.SaveProfileAs("Monat"), 0);
    m.ChooseFormat(efHTML);
    EXPECT_EQ(m.SaveProfileAs("Jahr"), 1);
    EXPECT_EQ(m.SaveProfileAs("jahr"), -1);  // names are unique, letter case ignored

    m.ApplyProfile(0);
    EXPECT_EQ(m.Settings.ExpFormat, efCSV);
    EXPECT_EQ(m.CurrentProfile(), 0);

    f.messages.Records.clear();
    // Another template's name in other letters is refused with exactly one message.
    EXPECT_FALSE(m.RenameProfile(0, "JAHR"));
    EXPECT_EQ(f.messages.Texts().size(), 1u);
    EXPECT_EQ(f.messages.Texts().at(0),
              "Umbennen nicht möglich. Der Name \"JAHR\" existiert bereits. Bitte wählen Sie "
              "einen eindeutigen Namen.");
    EXPECT_TRUE(m.RenameProfile(0, "monat"));  // its own name in other letters

    // Renaming another template than the current one keeps that template's settings.
    EXPECT_TRUE(m.RenameProfile(1, "Quartal"));
    m.ApplyProfile(1);
    EXPECT_EQ(m.Settings.ExpFormat, efHTML);

    f.messages.Answers = {mbYes};
    // The scripted Yes answers the confirmation that deleting asks for.
    EXPECT_TRUE(m.DeleteProfile(0));
    EXPECT_EQ(m.ProfileNames(), std::vector<std::string>{"Quartal"});
    // Deleting index 0 shifts the remaining template down, so it is now current at index 0.
    EXPECT_EQ(m.CurrentProfile(), 0);
    // NewProfile refuses an existing name with -1 and otherwise returns the new template's index.
    EXPECT_EQ(m.NewProfile("Quartal"), -1);
    EXPECT_EQ(m.NewProfile("Woche"), 1);
    EXPECT_EQ(m.Settings.ExpFormat, efPDF);  // a new template starts from the defaults
    return false;
  });
  // Read straight from the settings file, this shows renames, deletes and new templates were
  // stored without any export.
  EXPECT_EQ(ExportProfileNames(f.settingsFile), (std::vector<std::string>{"Quartal", "Woche"}));
}

TEST(ExportDialogModel, PreviewsByFormat) {
  // Fifty files, so the listing is longer than the preview's 20-line limit.
  ModelFixture f(50);
  f.WithWindow([&](TExportDialogModel& m) {
    m.ChooseFormat(efTXT);
    m.Settings.Destination = f.dir / "ohne";
    TPreview text = m.BuildPreview();
    EXPECT_EQ(text.Kind, PreviewKind::Text);
    EXPECT_TRUE(text.Limited);
    // Files are datei100 to datei149, so the first 20 end at datei119; its presence and the
    // absence of datei120 show where the cut falls.
    EXPECT_NE(text.Text.find("datei119.txt"), std::string::npos);
    EXPECT_EQ(text.Text.find("datei120.txt"), std::string::npos);
    EXPECT_NE(text.Text.find("In dieser Vorschau werden nur die ersten 20 Zeilen ausgegeben."),
              std::string::npos);
    EXPECT_EQ(m.Settings.Destination, f.dir / "ohne");  // the typed text stays as it is

    m.ChooseFormat(efExcel);
    TPreview table = m.BuildPreview();
    EXPECT_EQ(table.Kind, PreviewKind::Document);
    EXPECT_EQ(table.Table.Captions.size(), 2u);
    std::vector<std::string> names;
    for (const auto& row : table.Table.Rows)
      if (!row.GroupHeader) names.push_back(row.Cells.at(0));
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "datei100.txt");
    EXPECT_TRUE(table.Table.Rows.front().GroupHeader);  // the folder's header line
    // Column 1 is the size column, which is right-aligned.
    EXPECT_EQ(table.Table.Alignments[1], taRightJustify);
    EXPECT_NE(table.Table.Footer.find("nur die ersten 20 Zeilen"), std::string::npos);

    m.ChooseFormat(efPDF);
    // A large font on even lines pushes the 20 rows past one page, so at least two page images
    // appear.
    m.Settings.FontLinesEven.Size = 40;
    TPreview pages = m.BuildPreview();
    EXPECT_EQ(pages.Kind, PreviewKind::Image);
    EXPECT_GE(pages.Pages.size(), 2u);
    return false;
  });
  // No preview file is left behind.
  EXPECT_TRUE(f.listing.Export.PreviewFolder.empty());
}

}  // namespace
}  // namespace lw
