/*
 * Tests the profile manager: a menu model over a profile list, and a manage-dialog model that
 * edits a copy of that list. In DataHost each profile carries a Word data object. OnProfileSave
 * copies the host's current word into a profile, OnProfileLoad records what would be applied, and
 * OnAddDefProfiles supplies default profiles. ScriptedMessages gives scripted answers to questions
 * and prompts and records the texts shown. With a data-object list the dialog's edits reach the
 * host only through Accept. In the last test the list lives in a settings file, and each command
 * tested is written there at once.
 */
#include "foundation/LmProfileMgr.h"

#include <gtest/gtest.h>

#include "foundation/LmIni.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// The data object of a data-object list: one word.
class Word : public TLmPersistent {
 public:
  std::string Text;
  // Word keeps its text in the section prefix + "1", key "Value", not in the prefix section
  // itself.
  void SaveToIni(TCustomIniFile& ini, const std::string& prefix) const override {
    ini.WriteString(prefix + "1", "Value", Text);
  }
  void LoadFromIni(TCustomIniFile& ini, const std::string& prefix) override {
    Text = ini.ReadString(prefix + "1", "Value", "");
  }
  void Assign(const TLmPersistent& source) override {
    // The reference dynamic_cast throws std::bad_cast when the source is not a Word.
    Text = dynamic_cast<const Word&>(source).Text;
  }
};

// A host with a data-object list: "the settings" are one word.
struct DataHost {
  ScriptedMessages messages;
  TLmProfiles list;
  std::string settings = "jetzt";
  std::vector<std::string> applied;
  // Members start in declaration order, so list exists before manager binds to it; list must stay
  // declared above manager.
  TLmProfileMgr manager{list};

  explicit DataHost(std::vector<std::string> names = {"Audio", "Film", "Bild"}) {
    list.HasDataObj = true;
    list.Messages = &messages;
    list.OnCreateItem = [](TLmProfile& p) { p.Data = std::make_unique<Word>(); };
    // A save captures settings as it is at that moment, so later saves show whichever word the
    // test set last.
    list.OnProfileSave = [this](TLmProfile& p, TCustomIniFile*, const std::string&) {
      static_cast<Word&>(*p.Data).Text = settings;
      return true;
    };
    list.OnProfileLoad = [this](TLmProfile* p, TCustomIniFile*, const std::string&) {
      // A null profile stands for "no profile" and is recorded as "(Standard)".
      applied.push_back(p ? static_cast<Word&>(*p->Data).Text : "(Standard)");
    };
    // Both defaults go through AddUnique: "Standard" is new, while "Audio" also exists among the
    // host's profiles.
    list.OnAddDefProfiles = [](TLmProfiles& target) {
      for (const char* name : {"Audio", "Standard"}) {
        auto p = target.CreateItem();
        p->Name = name;
        static_cast<Word&>(*p->Data).Text = std::string("def-") + name;
        target.AddUnique(std::move(p));
      }
    };
    // Each profile starts with the data "wort-<name>"; the default names are Audio, Film and Bild.
    for (const std::string& name : names) {
      auto p = list.CreateItem();
      p->Name = name;
      static_cast<Word&>(*p->Data).Text = "wort-" + name;
      list.AddUnique(std::move(p));
    }
  }
  std::vector<std::string> Names() const { return manager.BoxItems(); }
};

std::vector<std::string> Names(const ProfileManageModel& model) { return model.Names(); }

// The menu is a "Verwalten..." entry, a separator, then one item per profile with the current one
// checked. ProfileIndex maps a menu item back to its profile, so item 3 gives profile 1.
TEST(LmProfileMgr, MenuShowsManageSeparatorAndProfilesWithTheCurrentChecked) {
  DataHost host;
  auto captions = [&] {
    std::vector<std::string> out;
    for (const ProfileMenuItem& item : host.manager.MenuItems())
      out.push_back(item.Type == ProfileMenuItem::Kind::Separator ? "-"
                                                                  : item.Caption + (item.Checked ? "*" : ""));
    return out;
  };
  EXPECT_EQ(captions(), (std::vector<std::string>{"Verwalten...", "-", "Audio", "Film", "Bild"}));
  EXPECT_EQ(host.manager.MenuItems()[3].ProfileIndex, 1);

  // Using a profile from the menu applies its data through OnProfileLoad and makes its ID the
  // current one.
  host.manager.ProfileUseFromMenu(1);
  EXPECT_EQ(host.applied, (std::vector<std::string>{"wort-Film"}));
  EXPECT_EQ(host.manager.GetProfileID(), host.list[1]->ID);
  EXPECT_EQ(captions(), (std::vector<std::string>{"Verwalten...", "-", "Audio", "Film*", "Bild"}));

  // Saving under a new name makes the new profile current; loading again selects none.
  EXPECT_EQ(host.list.ProfileSaveAs("Neu"), 3);
  EXPECT_EQ(captions().back(), "Neu*");
  // AfterLoad(true) clears the current profile, so ItemIndex and GetProfileID both become -1.
  host.manager.AfterLoad(true);
  EXPECT_EQ(host.manager.ItemIndex(), -1);
  EXPECT_EQ(host.manager.GetProfileID(), -1);
}

// Each case selects rows, answers the one delete question, then checks the question, the dialog's
// copy and the host list before and after Accept. For one row the question names the profile; for
// several it gives the count. Answering No deletes nothing and makes Delete return false. Without
// Accept, the host keeps all three names.
TEST(LmProfileMgr, DeleteAsksOnceForTheSelectionAndOnlyOkChangesTheHost) {
  struct Case {
    std::vector<int> selection;
    MsgResult answer;
    bool accept;
    std::string question;
    std::vector<std::string> copyAfter;
    std::vector<std::string> hostAfter;
  } cases[] = {
      {{0, 2}, mbYes, true, "2 Einträge löschen?", {"Film"}, {"Film"}},
      {{2, 0}, mbYes, false, "2 Einträge löschen?", {"Film"}, {"Audio", "Film", "Bild"}},
      {{1}, mbYes, true, "Eintrag \"Film\" löschen?", {"Audio", "Bild"}, {"Audio", "Bild"}},
      {{0, 1, 2}, mbNo, true, "3 Einträge löschen?", {"Audio", "Film", "Bild"},
       {"Audio", "Film", "Bild"}},
  };
  for (const Case& c : cases) {
    DataHost host;
    ProfileManageModel model(host.manager);
    EXPECT_TRUE(model.HasCancel());
    EXPECT_EQ(model.AcceptCaption(), "OK");
    model.SetSelection(c.selection, c.selection.front());
    ASSERT_TRUE(model.CanDelete());
    host.messages.Answers.push_back(c.answer);
    EXPECT_EQ(model.Delete(), c.answer == mbYes);
    EXPECT_EQ(host.messages.Texts(), (std::vector<std::string>{c.question}));
    EXPECT_EQ(Names(model), c.copyAfter);
    EXPECT_EQ(host.Names(), (std::vector<std::string>{"Audio", "Film", "Bild"}));
    if (c.accept) model.Accept();  // else: "Abbrechen" drops the copy
    EXPECT_EQ(host.Names(), c.hostAfter);
  }
}

// Rename trims the answer and rejects a blank answer or the name of another profile, compared
// without case. Its own name in a new case is accepted. Cancelling the prompt renames nothing and
// shows no message, and more than one selected row ends with a message.
TEST(LmProfileMgr, RenameRefusesAnotherProfilesNameAndMultipleSelections) {
  struct Case {
    std::vector<int> selection;
    std::optional<std::string> answer;
    bool renamed;
    std::vector<std::string> namesAfter;
    std::string message;  // empty: none
  } cases[] = {
      {{0}, "Musik", true, {"Musik", "Film", "Bild"}, ""},
      {{0}, "audio", true, {"audio", "Film", "Bild"}, ""},  // only other profiles count
      {{0}, "  Musik  ", true, {"Musik", "Film", "Bild"}, ""},
      {{0},
       "FILM",
       false,
       {"Audio", "Film", "Bild"},
       "Umbennen nicht möglich. Der Name \"FILM\" existiert bereits. Bitte wählen Sie einen "
       "eindeutigen Namen."},
      {{0}, std::nullopt, false, {"Audio", "Film", "Bild"}, ""},
      {{0}, "   ", false, {"Audio", "Film", "Bild"}, ""},
      {{0, 1},
       "Musik",
       false,
       {"Audio", "Film", "Bild"},
       "Bitte wählen Sie genau einen Eintrag in der Liste \"Vorlagen\"."},
  };
  for (const Case& c : cases) {
    DataHost host;
    ProfileManageModel model(host.manager);
    model.SetSelection(c.selection, c.selection.front());
    ASSERT_TRUE(model.CanRename());
    host.messages.TextAnswers.push_back(c.answer);
    EXPECT_EQ(model.Rename(), c.renamed) << c.answer.value_or("(abgebrochen)");
    EXPECT_EQ(Names(model), c.namesAfter);
    const auto texts = host.messages.Texts();
    EXPECT_EQ(texts.empty() ? "" : texts.back(), c.message);
    if (c.selection.size() == 1) {
      // The prompt is recorded as title and label joined by "|".
      EXPECT_EQ(host.messages.Records.front().text, "Vorlage umbenennen|Name:");
    }
  }
}

// With Bild current, the dialog opens with row 2 selected. Save refuses "film" because Film
// exists, then adds Konzert at index 3 with the host's word "neu". Overwrite asks first: No keeps
// "wort-Audio", Yes stores "neu", and two selected rows are refused.
TEST(LmProfileMgr, SaveOverwriteAndDefaultsInTheDialogDecideTheCurrentProfile) {
  DataHost host;
  host.manager.ProfileUseFromMenu(2);  // "Bild" is current
  ProfileManageModel model(host.manager);
  EXPECT_EQ(model.Selection(), (std::vector<int>{2}));

  // "Speichern..." with a name that exists: refused; with a new one: saved and selected.
  model.NameField = "film";
  EXPECT_FALSE(model.Save());
  EXPECT_EQ(host.messages.Texts().back(),
            "Der Name \"film\" existiert bereits. Bitte wählen Sie einen eindeutigen Namen.");
  model.NameField = "Konzert";
  host.settings = "neu";
  EXPECT_TRUE(model.Save());
  EXPECT_EQ(model.Selection(), (std::vector<int>{3}));

  // "Überschreiben..." asks first; No keeps the old data.
  model.SetSelection({0}, 0);
  host.messages.Answers = {mbNo, mbYes};
  EXPECT_FALSE(model.Overwrite());
  EXPECT_EQ(static_cast<Word&>(*model.Copy()[0]->Data).Text, "wort-Audio");
  EXPECT_TRUE(model.Overwrite());
  EXPECT_EQ(host.messages.Texts().back(), "Vorlage \"Audio\" überschreiben?");
  EXPECT_EQ(static_cast<Word&>(*model.Copy()[0]->Data).Text, "neu");
  model.SetSelection({0, 1}, 0);
  EXPECT_FALSE(model.Overwrite());
  EXPECT_EQ(host.messages.Texts().back(),
            "Bitte wählen Sie genau einen Eintrag in der Liste \"Vorlagen\".");

  // "Standard..." adds only what is missing ("Audio" is there, changed, so it comes again).
  host.messages.Answers = {mbYes};
  EXPECT_TRUE(model.AddDefaults());
  EXPECT_EQ(host.messages.Texts().back(), "Standard-Vorlagen einfügen?");
  EXPECT_EQ(Names(model),
            (std::vector<std::string>{"Audio", "Film", "Bild", "Konzert", "Audio", "Standard"}));
  host.messages.Answers = {mbYes};
  // Both defaults are now present, so a second call adds nothing and returns false.
  EXPECT_FALSE(model.AddDefaults());

  // OK: the last profile saved in the dialog ("Audio", overwritten) becomes current.
  model.Accept();
  EXPECT_EQ(host.Names().size(), 6u);
  // Overwriting Audio was the last save made in the dialog, so Audio at index 0 is current after
  // Accept.
  EXPECT_EQ(host.manager.ItemIndex(), 0);
  EXPECT_TRUE(host.list.Saved());
  EXPECT_TRUE(host.applied.size() == 1);  // the dialog applied nothing
}

// Deleting Audio keeps Film current, now at index 0, and Saved is true. Deleting Film itself
// leaves no current profile, and Saved is false.
TEST(LmProfileMgr, OkKeepsTheFormerCurrentProfileOrNoneWhenItWasDeleted) {
  for (const bool deleteCurrent : {false, true}) {
    DataHost host;
    host.manager.ProfileUseFromMenu(1);  // "Film"
    ProfileManageModel model(host.manager);
    model.SetSelection({deleteCurrent ? 1 : 0}, deleteCurrent ? 1 : 0);
    host.messages.Answers = {mbYes};
    ASSERT_TRUE(model.Delete());
    model.Accept();
    if (deleteCurrent) {
      EXPECT_EQ(host.manager.ItemIndex(), -1);
      EXPECT_FALSE(host.list.Saved());
    } else {
      EXPECT_EQ(host.manager.ItemIndex(), 0);
      EXPECT_EQ(host.list[0]->Name, "Film");
      EXPECT_TRUE(host.list.Saved());
    }
  }
}

// Export templates: a host-stored list whose every change goes to the file at once.
TEST(LmProfileMgr, HostStoredListWritesEveryCommandToTheFileAtOnce) {
  test::TestDir dir;
  const std::string file = dir / "Settings.ini";
  {
    // The block closes this TLmIni before the list reads the file. Templates sit in sections
    // numbered by their ID (3 and 7, MaxID 7), not by position, and template 7 has an extra
    // "ExportProfile7.Print" section.
    TLmIni ini(file);
    ini.WriteInteger("ExportProfile", "MaxID", 7);
    ini.WriteString("ExportProfile3", "Name", "CSV");
    ini.WriteString("ExportProfile3", "Format", "efCSV");
    ini.WriteString("ExportProfile7", "Name", "Monat");
    ini.WriteString("ExportProfile7", "Format", "efHTML");
    ini.WriteString("ExportProfile7.Print", "Orientation", "1");
  }
  ScriptedMessages messages;
  TLmProfiles list;
  list.Messages = &messages;
  list.SetFileName(file);
  list.SectionPrefix = "ExportProfile";
  std::string format = "efExcel";  // the window's current state
  int stores = 0;
  // Saving writes the window's current format straight into the template's section and counts the
  // calls.
  list.OnProfileSave = [&](TLmProfile&, TCustomIniFile* ini, const std::string& section) {
    ++stores;
    ini->WriteString(section, "Format", format);
    return true;
  };
  list.LoadFromFile();
  TLmProfileMgr manager(list);
  manager.AfterLoad(true);
  auto read = [&](const std::string& section, const std::string& key) {
    TLmIni ini(file);
    ini.SaveAtFree = false;
    return ini.ReadString(section, key, "(fehlt)");
  };

  ProfileManageModel model(manager);
  // For a file-stored list the dialog offers no cancel, its accept button reads "Schließen", and
  // defaults cannot be added.
  EXPECT_FALSE(model.HasCancel());
  EXPECT_EQ(model.AcceptCaption(), "Schließen");
  EXPECT_FALSE(model.CanAddDefaults());

  // Renaming writes the name only: the template keeps its own settings.
  model.SetSelection({0}, 0);
  messages.TextAnswers = {"Tabelle"};
  ASSERT_TRUE(model.Rename());
  EXPECT_EQ(read("ExportProfile3", "Name"), "Tabelle");
  EXPECT_EQ(read("ExportProfile3", "Format"), "efCSV");
  // Renaming did not call OnProfileSave, so the format stays "efCSV".
  EXPECT_EQ(stores, 0);

  model.NameField = "Excel";
  // The new template gets ID 8 = MaxID 7 + 1, its own section ExportProfile8, and MaxID is written
  // back as 8.
  ASSERT_TRUE(model.Save());
  EXPECT_EQ(read("ExportProfile8", "Name"), "Excel");
  EXPECT_EQ(read("ExportProfile8", "Format"), "efExcel");
  EXPECT_EQ(read("ExportProfile", "MaxID"), "8");

  model.SetSelection({1}, 1);
  messages.Answers = {mbYes};
  ASSERT_TRUE(model.Delete());
  // Deleting template 7 removes its section and its ".Print" section as well.
  EXPECT_EQ(read("ExportProfile7", "Name"), "(fehlt)");
  EXPECT_EQ(read("ExportProfile7.Print", "Orientation"), "(fehlt)");

  // The host's list changes with "Schließen" only; the file has the changes already.
  EXPECT_EQ(manager.BoxItems(), (std::vector<std::string>{"CSV", "Monat"}));
  int refills = 0;
  manager.OnRefill = [&] { ++refills; };
  model.Accept();
  // After Accept the box shows the edited names, the Excel template saved in the dialog is current
  // at index 1, and OnRefill ran once.
  EXPECT_EQ(manager.BoxItems(), (std::vector<std::string>{"Tabelle", "Excel"}));
  EXPECT_EQ(manager.ItemIndex(), 1);
  EXPECT_EQ(refills, 1);
  // A fresh list read from the file gets the same two templates in the same order.
  TLmProfiles reread;
  reread.SetFileName(file);
  reread.SectionPrefix = "ExportProfile";
  reread.LoadFromFile();
  ASSERT_EQ(reread.Count(), 2);
  EXPECT_EQ(reread[0]->Name, "Tabelle");
  EXPECT_EQ(reread[1]->Name, "Excel");
}

}  // namespace
}  // namespace lw
