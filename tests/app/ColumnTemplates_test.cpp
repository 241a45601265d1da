/*
 * Checks TColumnTemplates, the stored column templates, wired to a ColumnPicker the way a page
 * wires them. OnGetChosen reads the picker's chosen columns when a template is saved, and OnApply
 * loads a template's columns into the picker. The tests cover the three built-in templates on an
 * empty settings file, the ColTemplates<n> and ColTemplates<n>.<m> sections, applying by name, and
 * restoring the defaults beside changed ones. They also cover the manage dialog, which edits a
 * copy that only Accept hands back.
 */
#include "app/ColumnTemplates.h"

#include <gtest/gtest.h>

#include "columns/ColumnPicker.h"
#include "foundation/LmIni.h"

namespace lw {
namespace {

// Both callbacks capture this, so a Page must stay where it was built; applying keeps the picker's
// sort direction but clears its sort column.
struct Page {
  ColumnPicker picker;
  TColumnTemplates templates;
  Page() {
    templates.OnGetChosen = [this] { return picker.ChosenValues(); };
    templates.OnApply = [this](const std::vector<TFileSelType>& columns) {
      picker.Load(columns, fstNone, picker.SortAsc());
    };
  }
};

TEST(ColumnTemplates, ASettingsFileWithoutTemplatesStartsWithTheBuiltInOnes) {
  TLmIni ini("");
  Page page;
  page.templates.LoadFromIni(ini);
  ASSERT_EQ(page.templates.Profiles().Count(), 3);
  EXPECT_EQ(page.templates.Profiles()[2]->Name, "Film-Liste");

  page.templates.SaveToIni(ini);
  EXPECT_EQ(ini.ReadString("ColTemplates1", "Name", ""), "Datei-Liste");
  EXPECT_EQ(ini.ReadString("ColTemplates1.1", "Value", ""), "fstFileNameExtReal");
  EXPECT_EQ(ini.ReadString("ColTemplates1.2", "Value", ""), "fstFileSizeBytes");
  // Template 3 is the film list; its fourth column is the audio bit rate, as the Apply in the next
  // test also shows.
  EXPECT_EQ(ini.ReadString("ColTemplates3.4", "Value", ""), "fstAudioBitRate");
}

TEST(ColumnTemplates, ApplyingReplacesTheChosenColumnsAndDropsTheSortColumn) {
  TLmIni ini("");
  ini.WriteString("ColTemplates1", "Name", "Doppelt");
  ini.WriteString("ColTemplates1.1", "Value", "fstFileSizeBytes");
  ini.WriteString("ColTemplates1.2", "Value", "fstFileSizeBytes");
  ini.WriteString("ColTemplates1.3", "Value", "fstKeinBekannterName");  // loads as the name
  Page page;
  page.templates.LoadFromIni(ini);
  ASSERT_EQ(page.templates.Profiles().Count(), 1);  // not empty: no defaults added
  page.templates.Profiles().AddDefProfiles();

  page.picker.Load({fstFileSizeBytes}, fstFileSizeBytes, false);
  // The lookup ignores case: "film-liste" finds "Film-Liste".
  ASSERT_TRUE(page.templates.Apply("film-liste"));
  EXPECT_EQ(page.picker.ChosenValues(),
            (std::vector<TFileSelType>{fstFileNameExtReal, fstMmDuration, fstMmYear,
                                       fstAudioBitRate}));
  EXPECT_EQ(page.picker.SortField(), fstNone);
  // Each chosen column has left the list of available ones.
  for (TFileSelType v : page.picker.ChosenValues())
    EXPECT_EQ(LvIndexOfFileSelType(page.picker.Available(), v), -1);

  ASSERT_TRUE(page.templates.Apply("Doppelt"));  // a column listed twice is applied once
  EXPECT_EQ(page.picker.ChosenValues(),
            (std::vector<TFileSelType>{fstFileSizeBytes, fstFileNameExtReal}));
  EXPECT_FALSE(page.templates.Apply("Gibt es nicht"));
}

TEST(ColumnTemplates, ChangedBuiltInTemplatesStayWhenTheDefaultsComeBack) {
  TLmIni ini("");
  Page page;
  page.templates.LoadFromIni(ini);
  page.picker.Load({fstFileNameExtReal}, fstNone, true);
  // Saving over index 0 changes the built-in list, so AddDefProfiles appends a new Datei-Liste as
  // the fourth entry; a second call adds nothing more.
  ASSERT_EQ(page.templates.Profiles().ProfileSave(0), 0);  // "Datei-Liste" overwritten
  page.templates.Profiles().AddDefProfiles();
  ASSERT_EQ(page.templates.Profiles().Count(), 4);
  EXPECT_EQ(page.templates.Profiles()[3]->Name, "Datei-Liste");
  page.templates.Profiles().AddDefProfiles();
  EXPECT_EQ(page.templates.Profiles().Count(), 4);
}

// The same edits run twice, and only the pass that calls Accept changes the templates.
TEST(ColumnTemplates, TheManageDialogChangesTheTemplatesOnlyWithOk) {
  for (const bool ok : {false, true}) {
    ScriptedMessages messages;
    TLmIni ini("");
    Page page;
    page.templates.Profiles().Messages = &messages;
    page.templates.LoadFromIni(ini);
    page.picker.Load({fstFileSizeBytes, fstFileNameExtReal}, fstNone, true);
    ProfileManageModel dialog(page.templates.Manager());

    dialog.SetSelection({1, 2}, 2);  // the audio and film lists
    // Each mbYes answers one confirmation the dialog asks before it deletes or restores.
    messages.Answers = {mbYes};
    ASSERT_TRUE(dialog.Delete());
    dialog.NameField = "Meine";
    ASSERT_TRUE(dialog.Save());  // stores the page's chosen columns
    messages.Answers = {mbYes};
    ASSERT_TRUE(dialog.AddDefaults());  // brings the two deleted ones back into the copy
    ASSERT_EQ(dialog.Names(), (std::vector<std::string>{"Datei-Liste", "Meine",
                                                        "Audio-Liste (MP3, usw.)", "Film-Liste"}));
    dialog.SetSelection({3}, 3);
    messages.Answers = {mbYes};
    ASSERT_TRUE(dialog.Delete());
    if (ok) dialog.Accept();

    std::vector<std::string> names = page.templates.Manager().BoxItems();
    if (!ok) {
      EXPECT_EQ(names, (std::vector<std::string>{"Datei-Liste", "Audio-Liste (MP3, usw.)",
                                                 "Film-Liste"}));
      // Without Accept the templates are unchanged and nothing is selected in the manager's box.
      EXPECT_EQ(page.templates.Manager().ItemIndex(), -1);
      continue;
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Datei-Liste", "Meine", "Audio-Liste (MP3, usw.)"}));
    EXPECT_EQ(page.templates.Manager().ItemIndex(), 1);  // the template saved in the dialog
    page.picker.Load({fstFileNameExtReal}, fstNone, true);
    ASSERT_TRUE(page.templates.Apply("Meine"));
    EXPECT_EQ(page.picker.ChosenValues(),
              (std::vector<TFileSelType>{fstFileSizeBytes, fstFileNameExtReal}));
    page.templates.SaveToIni(ini);
    EXPECT_EQ(ini.ReadString("ColTemplates2", "Name", ""), "Meine");
    // Three templates are saved, so no fourth section is written.
    EXPECT_FALSE(ini.SectionExists("ColTemplates4"));
  }
}

}  // namespace
}  // namespace lw
