/*
 * Tests the quick export path. QuickExportFormatOf maps the extension of a destination name to an
 * export format and falls back to the format it is given. A listing's ExportMenu goes through
 * OnShowExportDialog to RunQuickExport. That asks for a file name through the scripted messages,
 * writes the listing there and stores the format and destination in the listing's settings file.
 * An empty TextAnswers list acts as a cancelled save dialog.
 */
#include "app/QuickExport.h"

#include <gtest/gtest.h>

#include "app/Listing.h"
#include "export/ExportSettings.h"
#include "foundation/LmIni.h"
#include "support/TestDir.h"

namespace lw {
namespace {

TEST(QuickExport, TheExtensionChoosesTheFormat) {
  struct Case {
    const char* name;
    TExpFormat expected;
  };
  // Case does not matter (".CSV"). A dot in a folder ("/x.y/liste") is not an extension. No
  // extension, or one the table lacks (".pdf"), gives the fallback efRTF.
  const Case cases[] = {{"/x/liste.CSV", efCSV},  {"/x/liste.html", efHTML},
                        {"/x/liste.xlsx", efExcel}, {"/x/liste.txt", efTXT},
                        {"/x/liste", efRTF},        {"/x.y/liste", efRTF},
                        {"/x/liste.pdf", efRTF}};
  for (const Case& c : cases) EXPECT_EQ(QuickExportFormatOf(c.name, efRTF), c.expected) << c.name;
}

struct ExportRunFixture {
  test::TestDir dir;
  ScriptedMessages messages;
  WaitingSearchProgress progress;
  std::string settingsFile = dir / "Settings.ini";
  TListing listing{messages, progress, settingsFile};
  ExportRunFixture() {
    dir.WriteFile("daten/eins.txt", "1");
    dir.WriteFile("daten/zwei.txt", "22");
    listing.FolderEditor.AddFolder(dir / "daten", -1);
    listing.Columns.Load({fstFileNameExtReal, fstFileSizeBytes}, fstFileNameExtReal, true);
    // The hook is replaced so that ExportMenu runs the quick export straight on the listing's own
    // export settings, and the test needs only a scripted file name.
    listing.OnShowExportDialog = [this](TExportAssi& assi) {
      return RunQuickExport(assi, listing.Export);
    };
  }
};

TEST(QuickExport, WritesTheChosenFileAndRemembersIt) {
  ExportRunFixture r;
  r.messages.TextAnswers = {r.dir / "ausgabe.csv"};
  ASSERT_TRUE(r.listing.ExportMenu()) << ::testing::PrintToString(r.messages.Texts());
  const std::string csv = r.dir.ReadFile("ausgabe.csv");
  EXPECT_NE(csv.find("eins.txt"), std::string::npos);
  EXPECT_NE(csv.find("zwei.txt"), std::string::npos);

  TLmIni ini(r.settingsFile);
  ini.SaveAtFree = false;
  TExportSettings stored;
  // The settings are read back from the file the listing was built with, which shows that
  // ExportMenu wrote them there.
  stored.Load(ini, std::string(kExportSettingsSection), 0);
  EXPECT_EQ(stored.ExpFormat, efCSV);
  ASSERT_FALSE(stored.DestFileHistory.empty());
  EXPECT_EQ(stored.DestFileHistory.front(), r.dir / "ausgabe.csv");
}

TEST(QuickExport, ANameWithoutExtensionGetsTheProposedFormat) {
  ExportRunFixture r;
  r.messages.TextAnswers = {r.dir / "ausgabe"};
  ASSERT_TRUE(r.listing.ExportMenu());
  // Nothing was exported before, so the proposal is HTML.
  EXPECT_NE(r.dir.ReadFile("ausgabe.htm").find("eins.txt"), std::string::npos);
}

TEST(QuickExport, CancellingTheDialogWritesNothing) {
  ExportRunFixture r;
  // With no TextAnswers the scripted save dialog counts as cancelled; its single SaveFile record
  // shows it was still shown once.
  EXPECT_FALSE(r.listing.ExportMenu());
  ASSERT_EQ(r.messages.Records.size(), 1u);
  EXPECT_EQ(r.messages.Records[0].type, ScriptedMessages::Record::Type::SaveFile);
}

}  // namespace
}  // namespace lw
