/*
 * Tests a list of named profiles kept in INI sections under a section prefix, in two ways. In the
 * first, profiles sit straight in a host file as "<prefix><ID>" sections with dotted sub-sections,
 * and MaxID sits in the bare prefix section. In the second, HasDataObj and OnCreateItem attach a
 * data object to each profile, and that object writes its own numbered sub-sections. Words plays
 * that data object, MakeDataList configures a list so every created profile gets one, and Template
 * builds a profile that is not yet added. ScriptedMessages answers the name and save questions
 * from queued answers and records each text shown.
 */
#include "foundation/LmProfile.h"

#include <gtest/gtest.h>

#include "foundation/LmIni.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// A data object like the column templates': a list of words, one numbered section each.
class Words : public TLmPersistent {
 public:
  std::vector<std::string> Items;
  // Writes word i to section "<prefix>i+1" under key Value; called with prefix "ColTemplates2."
  // this gives "ColTemplates2.1", "ColTemplates2.2", which the data-object test reads back.
  void SaveToIni(TCustomIniFile& ini, const std::string& prefix) const override {
    for (size_t i = 0; i < Items.size(); ++i)
      ini.WriteString(prefix + std::to_string(i + 1), "Value", Items[i]);
  }
  // Clears first so a load replaces rather than appends; numbering starts at 1 and stops at the
  // first missing section, so a gap ends the list.
  void LoadFromIni(TCustomIniFile& ini, const std::string& prefix) override {
    Items.clear();
    for (int n = 1; ini.SectionExists(prefix + std::to_string(n)); ++n)
      Items.push_back(ini.ReadString(prefix + std::to_string(n), "Value", ""));
  }
  void Assign(const TLmPersistent& source) override {
    // The reference dynamic_cast throws std::bad_cast if the source is not a Words; this copy of
    // the vector is what makes Assign and the list's copy deep.
    Items = dynamic_cast<const Words&>(source).Items;
  }
};

// Uses CreateItem so OnCreateItem has already attached the Words; the static_cast therefore needs
// MakeDataList on the same list first. The profile is returned unowned by the list, for AddUnique.
std::unique_ptr<TLmProfile> Template(TLmProfiles& list, const std::string& name,
                                     std::vector<std::string> words) {
  auto profile = list.CreateItem();
  profile->Name = name;
  static_cast<Words&>(*profile->Data).Items = std::move(words);
  return profile;
}

void MakeDataList(TLmProfiles& list) {
  list.HasDataObj = true;
  // Runs for every profile the list creates, also those made while loading or in Assign.
  list.OnCreateItem = [](TLmProfile& p) { p.Data = std::make_unique<Words>(); };
}

TEST(LmProfiles, HostStoredListLoadsProfileSectionsOnly) {
  test::TestDir dir;
  const std::string file = dir / "Export.ini";
  {
    TLmIni ini(file);
    // MaxID 9 is above the highest ID 7, so the check below shows the stored value is kept rather
    // than recomputed from the sections.
    ini.WriteInteger("ExportProfile", "MaxID", 9);
    ini.WriteString("ExportProfile3", "Name", "CSV");
    ini.WriteString("ExportProfile7", "Name", "HTML");
    // Neither the dotted sub-section nor "ExportProfileX" becomes a profile, so only two are
    // loaded, their IDs taken from the numeric suffix.
    ini.WriteString("ExportProfile7.Print", "Orientation", "1");
    ini.WriteString("ExportProfileX", "Name", "kein Profil");
  }
  TLmProfiles list;
  list.SetFileName(file);
  list.SectionPrefix = "ExportProfile";
  list.LoadFromFile();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0]->ID, 3);
  EXPECT_EQ(list[1]->ID, 7);
  EXPECT_EQ(list[1]->Name, "HTML");
  EXPECT_EQ(list.MaxID, 9);

  // New IDs continue after MaxID and are remembered in the file at once.
  EXPECT_EQ(list.GetNewID(), 10);
  // Deleting index 1 (ID 7) removes its section and its ".Print" sub-section from the file;
  // GetNewID writes MaxID straight away, 9 to 10 to 11.
  list.ProfileDelete(1);
  EXPECT_EQ(list.GetNewID(), 11);
  // A fresh reader of the file sees these changes without any explicit save.
  TLmIni check(file);
  EXPECT_EQ(check.ReadInteger("ExportProfile", "MaxID", 0), 11);
  EXPECT_FALSE(check.SectionExists("ExportProfile7"));
  EXPECT_FALSE(check.SectionExists("ExportProfile7.Print"));
  EXPECT_TRUE(check.SectionExists("ExportProfile3"));
}

// "ExportProfile70" starts with "ExportProfile7", so deletion has to match the section name
// exactly, not by prefix.
TEST(LmProfiles, DeletingAHostStoredProfileKeepsProfilesWithLongerIDs) {
  test::TestDir dir;
  const std::string file = dir / "Export.ini";
  {
    TLmIni ini(file);
    ini.WriteString("ExportProfile7", "Name", "A");
    ini.WriteString("ExportProfile7.Print", "X", "1");
    ini.WriteString("ExportProfile70", "Name", "B");
    ini.WriteString("ExportProfile70.Print", "X", "1");
  }
  TLmProfiles list;
  list.SetFileName(file);
  list.SectionPrefix = "ExportProfile";
  list.LoadFromFile();
  list.ProfileDelete(list.IndexOfID(7));
  TLmIni check(file);
  EXPECT_FALSE(check.SectionExists("ExportProfile7"));
  EXPECT_FALSE(check.SectionExists("ExportProfile7.Print"));
  EXPECT_TRUE(check.SectionExists("ExportProfile70"));
  EXPECT_TRUE(check.SectionExists("ExportProfile70.Print"));
  EXPECT_FALSE(list.Saved());
}

TEST(LmProfiles, HostStoredSaveAndApplyGoThroughTheProfileSection) {
  test::TestDir dir;
  ScriptedMessages messages;
  TLmProfiles list;
  list.Messages = &messages;
  list.SetFileName(dir / "Export.ini");
  list.SectionPrefix = "ExportProfile";
  std::string hostSetting = "Semikolon";
  // Writes the host's setting into the profile's own section; returning true lets the save go on.
  list.OnProfileSave = [&](TLmProfile&, TCustomIniFile* ini, const std::string& section) {
    ini->WriteString(section, "Separator", hostSetting);
    return true;
  };
  // Called with a null profile when none is found, which resets the host setting to "Standard".
  list.OnProfileLoad = [&](TLmProfile* p, TCustomIniFile* ini, const std::string& section) {
    hostSetting = p ? ini->ReadString(section, "Separator", "") : "Standard";
  };
  int used = -2;
  list.OnUseProfile = [&](int index) { used = index; };

  // The empty name makes ProfileSaveAs ask, and this queued text answers it.
  messages.TextAnswers.push_back("CSV");
  const int index = list.ProfileSaveAs("");
  ASSERT_EQ(index, 0);
  EXPECT_EQ(messages.Records.at(0).text, "Vorlage speichern unter|Name:");
  EXPECT_EQ(used, 0);
  {
    TLmIni check(dir / "Export.ini");
    EXPECT_EQ(check.ReadString("ExportProfile1", "Name", ""), "CSV");
    EXPECT_EQ(check.ReadString("ExportProfile1", "Separator", ""), "Semikolon");
  }
  hostSetting = "Tabulator";
  // Names match ignoring case, and using the profile reads "Semikolon" back through OnProfileLoad.
  EXPECT_EQ(list.ProfileUseByName("csv"), 0);
  EXPECT_EQ(hostSetting, "Semikolon");
  // An unknown ID gives -1, calls OnProfileLoad with null and passes -1 to OnUseProfile.
  EXPECT_EQ(list.ProfileUseByID(99), -1);
  EXPECT_EQ(hostSetting, "Standard");
  EXPECT_EQ(used, -1);

  // A name that exists already, and a cancelled name question.
  EXPECT_EQ(list.ProfileSaveAs("csv"), -1);
  EXPECT_EQ(messages.Texts().back(),
            "Der Name \"csv\" existiert bereits. Bitte wählen Sie einen eindeutigen Namen.");
  // No text answer is queued, so the question counts as cancelled and nothing is added.
  EXPECT_EQ(list.ProfileSaveAs(""), -1);
  EXPECT_EQ(list.Count(), 1);
}

TEST(LmProfiles, DataObjectListSavesNumberedSectionsWithoutGaps) {
  TLmIni ini("");
  // A stale section from an earlier save; SaveToIni has to remove it.
  ini.WriteString("ColTemplates5", "Name", "alt");
  TLmProfiles list;
  MakeDataList(list);
  list.SectionPrefix = "ColTemplates";
  list.AddUnique(Template(list, "A", {"fstFileNameExtReal"}));
  list.AddUnique(Template(list, "B", {"fstFileSizeBytes"}));
  list.AddUnique(Template(list, "C", {"fstFileNameExtReal", "fstMmDuration"}));
  // Removes B, so C is saved in section 2 although its ID is 3; MaxID stays 3.
  list.ProfileDelete(1);
  list.SaveToIni(ini, "ColTemplates");
  EXPECT_EQ(ini.ReadString("ColTemplates1", "Name", ""), "A");
  EXPECT_EQ(ini.ReadString("ColTemplates2", "Name", ""), "C");
  EXPECT_EQ(ini.ReadString("ColTemplates2.2", "Value", ""), "fstMmDuration");
  EXPECT_FALSE(ini.SectionExists("ColTemplates3"));
  EXPECT_FALSE(ini.SectionExists("ColTemplates5"));
  EXPECT_EQ(ini.ReadInteger("ColTemplates", "MaxID", 0), 3);

  TLmProfiles loaded;
  MakeDataList(loaded);
  loaded.LoadFromIni(ini, "ColTemplates");
  ASSERT_EQ(loaded.Count(), 2);
  // The ID survives the renumbered sections, so it is stored inside the section and not read from
  // its number.
  EXPECT_EQ(loaded[1]->ID, 3);
  EXPECT_EQ(static_cast<Words&>(*loaded[1]->Data).Items,
            (std::vector<std::string>{"fstFileNameExtReal", "fstMmDuration"}));
}

TEST(LmProfiles, DefaultsAreAddedWhenEmptyAndOnlyWhenMissingOrChanged) {
  TLmProfiles list;
  MakeDataList(list);
  int defaultsAdded = 0;
  list.OnAddDefProfiles = [&](TLmProfiles&) {
    ++defaultsAdded;
    list.AddUnique(Template(list, "Datei-Liste", {"fstFileNameExtReal", "fstFileSizeBytes"}));
    list.AddUnique(Template(list, "Audio-Liste", {"fstFileNameExtReal", "fstMmDuration"}));
  };
  TLmIni empty("");
  list.LoadFromIni(empty, "ColTemplates");
  EXPECT_EQ(defaultsAdded, 1);
  ASSERT_EQ(list.Count(), 2);

  // After this change list[0] no longer equals the built-in "Datei-Liste", so AddDefProfiles adds
  // that default again under the same name; the second call finds both defaults equal and adds
  // nothing.
  static_cast<Words&>(*list[0]->Data).Items = {"fstFileNameExtReal"};  // the user changed it
  list.AddDefProfiles();
  ASSERT_EQ(list.Count(), 3);  // the changed one stays, the built-in one comes back beside it
  EXPECT_EQ(list[2]->Name, "Datei-Liste");
  list.AddDefProfiles();
  EXPECT_EQ(list.Count(), 3);
}

TEST(LmProfiles, UniqueNamesAndRenaming) {
  ScriptedMessages messages;
  TLmProfiles list;
  list.Messages = &messages;
  MakeDataList(list);
  for (const char* name : {"Neu", "Neu1", "Audio", "Film"}) list.AddUnique(Template(list, name, {}));
  // "Neu" and "Neu1" are taken, so the first free number is 2; a free name comes back unchanged.
  EXPECT_EQ(list.GetUniqueName("Neu"), "Neu2");
  EXPECT_EQ(list.GetUniqueName("Bild"), "Bild");

  EXPECT_TRUE(list.ProfileRename(2, "audio"));  // only other profiles are compared
  EXPECT_EQ(list[2]->Name, "audio");
  // "FILM" clashes with "Film" ignoring case; the rename is refused with a message and the name
  // stays.
  EXPECT_FALSE(list.ProfileRename(2, "FILM"));
  EXPECT_EQ(messages.Texts().back(),
            "Umbennen nicht möglich. Der Name \"FILM\" existiert bereits. Bitte wählen Sie "
            "einen eindeutigen Namen.");
  EXPECT_EQ(list[2]->Name, "audio");
}

TEST(LmProfiles, AskSaveProfileAnswers) {
  struct Case {
    MsgResult answer;
    bool result;
    bool saved;
  } cases[] = {{mbYes, true, true}, {mbNo, true, false}, {mbCancel, false, false}};
  for (const Case& c : cases) {
    ScriptedMessages messages;
    TLmProfiles list;
    list.Messages = &messages;
    MakeDataList(list);
    bool stored = false;
    list.OnProfileSave = [&](TLmProfile&, TCustomIniFile*, const std::string&) {
      return stored = true;
    };
    // A new profile leaves the list unsaved, which is what makes AskSaveProfile ask.
    list.ProfileNew("Meine");
    ASSERT_FALSE(list.Saved());
    messages.Answers.push_back(c.answer);
    EXPECT_EQ(list.AskSaveProfile(0), c.result);
    EXPECT_EQ(stored, c.saved);
    EXPECT_EQ(messages.Texts().at(0), "Vorlage \"Meine\" wurde geändert. Änderungen speichern?");
  }
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

TEST(LmProfiles, AssignCopiesProfilesWithTheirDataAndTheListSettings) {
  TLmProfiles source;
  MakeDataList(source);
  source.SectionPrefix = "ColTemplates";
  source.AddUnique(Template(source, "Film", {"fstMmDuration", "fstMmYear"}));
  TLmProfiles copy;
  // Assign copies HasDataObj, SectionPrefix, MaxID and OnCreateItem along with the profiles and
  // their data.
  copy.Assign(source);
  EXPECT_TRUE(copy.HasDataObj);
  EXPECT_EQ(copy.SectionPrefix, "ColTemplates");
  EXPECT_EQ(copy.MaxID, 1);
  ASSERT_EQ(copy.Count(), 1);
  ASSERT_NE(copy[0]->Data, nullptr);  // created through the copied OnCreateItem
  EXPECT_TRUE(copy[0]->Equals(*source[0]));
  static_cast<Words&>(*copy[0]->Data).Items.clear();
  EXPECT_FALSE(copy[0]->Equals(*source[0]));  // a deep copy
}

}  // namespace
}  // namespace lw
