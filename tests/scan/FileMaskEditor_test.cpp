/*
 * Tests the dialog that edits the user's file-mask groups. It works on its own copy of the groups
 * and lists only the non-system ones, sorted by caption. Save checks the description first, then
 * the include mask, reporting through ScriptedMessages and setting the field to focus. Select, New
 * and Cancel first offer to save or drop a pending change. Ok hands the copy back into the
 * caller's list and reselects the template choice. ScriptedMessages records every message and
 * answers questions from its queued Answers in order.
 */
#include "scan/FileMaskEditor.h"

#include <gtest/gtest.h>

#include "foundation/LmMemIniFile.h"
#include "support/TestDir.h"

namespace lw {
namespace {

using Field = TFileMaskEditor::Field;

// The same built-in masks as in the settings tests, so the built-in groups come out equal.
const SystemGroupMasks kMasks{"*.jpg;*.png", "*.mp3;*.wav", "*.avi"};

// The dialog's groups: two user groups behind the four built-in ones.
struct Groups {
  TFileExtList list;
  // The user groups are added first, but CreateSystemGroups puts the four built-in ones in front,
  // so "texte" is list[4] and "Bilder RAW" is list[5].
  Groups() {
    list.Add(std::make_unique<TFileExtItem>("texte", "*.txt", "*.bak"));
    list.Add(std::make_unique<TFileExtItem>("Bilder RAW", "*.nef;*.cr2"));
    list.CreateSystemGroups(kMasks);
  }
};

// The editor's rows in display order, without the built-in groups.
std::vector<std::string> Captions(const TFileMaskEditor& e) {
  std::vector<std::string> out;
  for (const TFileExtItem* g : e.Rows()) out.push_back(g->Caption);
  return out;
}

// The whole list in stored order, built-in groups included.
std::vector<std::string> Captions(const TFileExtList& list) {
  std::vector<std::string> out;
  for (const TFileExtItem* g : list) out.push_back(g->Caption);
  return out;
}

TEST(FileMaskEditor, ListsOnlyUserGroupsSortedByDescription) {
  Groups g;
  ScriptedMessages msg;
  TFileMaskEditor e(g.list, msg);
  EXPECT_EQ(Captions(e), (std::vector<std::string>{"Bilder RAW", "texte"}));
  // -1 means no row is selected; with nothing shown there is nothing to delete or save.
  EXPECT_EQ(e.SelectedRow(), -1);
  EXPECT_FALSE(e.CanDelete());
  EXPECT_FALSE(e.HasChanges());

  ASSERT_TRUE(e.Select(1));
  EXPECT_EQ(e.Description, "texte");
  EXPECT_EQ(e.Include, "*.txt");
  EXPECT_EQ(e.Exclude, "*.bak");
  EXPECT_TRUE(e.CanDelete());
  // Loading a row is not a change, so there is nothing to save yet.
  EXPECT_FALSE(e.CanSave());
  // Row 2 is past the two user groups; the call fails and row 1 stays selected.
  EXPECT_FALSE(e.Select(2));  // no such row
  EXPECT_EQ(e.SelectedRow(), 1);
  EXPECT_TRUE(msg.Records.empty());
}

TEST(FileMaskEditor, SaveNeedsDescriptionThenIncludeMask) {
  const struct {
    const char* description;
    const char* include;
    const char* message;  // nullptr: saved
    Field focus;
  } cases[] = {
      {"", "", "Bitte füllen Sie das Feld \"Beschreibung\" aus.", Field::Description},
      {"", "*.doc", "Bitte füllen Sie das Feld \"Beschreibung\" aus.", Field::Description},
      {"Word", "", "Bitte füllen Sie das Feld \"Einschließen Dateimaske\" aus.", Field::Include},
      {"Word", "*.doc", nullptr, Field::None},
  };
  for (const auto& c : cases) {
    Groups g;
    ScriptedMessages msg;
    TFileMaskEditor e(g.list, msg);
    e.New();
    // New empties the fields and moves the focus to the description.
    EXPECT_EQ(e.FocusField, Field::Description);
    e.Description = c.description;
    e.Include = c.include;
    e.Exclude = "~*";
    // The description is checked before the include mask, so a row with both empty reports only
    // the description.
    EXPECT_EQ(e.Save(), c.message == nullptr) << c.description << "|" << c.include;
    EXPECT_EQ(e.FocusField, c.focus);
    if (c.message) {
      ASSERT_EQ(msg.Records.size(), 1u);
      EXPECT_EQ(msg.Records[0].kind, MsgKind::Error);
      EXPECT_EQ(msg.Records[0].text, c.message);
      // A failed save adds nothing: the four built-in plus two user groups remain.
      EXPECT_EQ(e.Groups().Count(), 6);
      EXPECT_EQ(e.Description, c.description);  // the typed values stay for correcting
    } else {
      EXPECT_TRUE(msg.Records.empty());
      // "Word" sorts after "texte" although 'W' comes before 't' in ASCII, so the row order
      // ignores letter case.
      EXPECT_EQ(Captions(e), (std::vector<std::string>{"Bilder RAW", "texte", "Word"}));
      EXPECT_EQ(e.SelectedRow(), 2);
      // The new group is appended to the editor's groups at index 6, after the six present.
      EXPECT_EQ(e.Groups()[6]->ExtensionsExclude, "~*");
      EXPECT_FALSE(e.Groups()[6]->System);
    }
  }
}

TEST(FileMaskEditor, SavingAChangedEntryUpdatesItAndKeepsItSelected) {
  Groups g;
  ScriptedMessages msg;
  TFileMaskEditor e(g.list, msg);
  e.Select(1);  // "texte"
  e.Description = "Alte Texte";
  e.Include = "*.txt;*.asc";
  ASSERT_TRUE(e.Save());
  // Renaming moves the entry to row 0, and the selection follows it.
  EXPECT_EQ(Captions(e), (std::vector<std::string>{"Alte Texte", "Bilder RAW"}));
  EXPECT_EQ(e.SelectedRow(), 0);
  EXPECT_EQ(e.Groups().Count(), 6);  // updated, not added
  // Saving clears the pending-change flag for the shown entry.
  EXPECT_FALSE(e.EntryModified());
  // The dialog's own list is untouched until OK.
  EXPECT_EQ(g.list[4]->Caption, "texte");
}

TEST(FileMaskEditor, PendingChangeIsOfferedBeforeAnotherEntryIsShown) {
  // An editor showing row 1 ("texte") with its description changed but not saved.
  const auto edited = [](Groups& g, ScriptedMessages& msg) {
    auto e = std::make_unique<TFileMaskEditor>(g.list, msg);
    e->Select(1);
    e->Description = "Texte neu";
    return e;
  };
  const std::string question = "Möchten Sie den geänderten Eintrag \"Texte neu\" speichern?";

  {  // Yes: saved, then the other entry is shown.
    Groups g;
    ScriptedMessages msg;
    auto e = edited(g, msg);
    // Yes saves the change, then shows row 0; the renamed entry keeps its place in the sorted
    // rows.
    msg.Answers = {mbYes};
    ASSERT_TRUE(e->Select(0));
    EXPECT_EQ(msg.Texts(), std::vector<std::string>{question});
    EXPECT_EQ(e->Description, "Bilder RAW");
    EXPECT_EQ(Captions(*e), (std::vector<std::string>{"Bilder RAW", "Texte neu"}));
  }
  {  // No: the change is dropped.
    Groups g;
    ScriptedMessages msg;
    auto e = edited(g, msg);
    // No drops the change, so nothing remains to save.
    msg.Answers = {mbNo};
    ASSERT_TRUE(e->Select(0));
    EXPECT_EQ(Captions(*e), (std::vector<std::string>{"Bilder RAW", "texte"}));
    EXPECT_FALSE(e->HasChanges());
  }
  {  // Yes, but the change cannot be saved: the edited entry stays shown with its text.
    Groups g;
    ScriptedMessages msg;
    auto e = edited(g, msg);
    // With the include mask cleared the save fails, so Select returns false, keeps row 1 and
    // focuses the include field.
    e->Include.clear();
    msg.Answers = {mbYes};
    EXPECT_FALSE(e->Select(0));
    EXPECT_EQ(msg.Texts().back(), "Bitte füllen Sie das Feld \"Einschließen Dateimaske\" aus.");
    EXPECT_EQ(e->SelectedRow(), 1);
    EXPECT_EQ(e->Description, "Texte neu");
    EXPECT_EQ(e->FocusField, Field::Include);
  }
  {  // "&Neu" asks the same before emptying the fields.
    Groups g;
    ScriptedMessages msg;
    auto e = edited(g, msg);
    msg.Answers = {mbYes};
    // New asks the same question, saves, then empties the fields with no row selected.
    ASSERT_TRUE(e->New());
    EXPECT_EQ(msg.Texts(), std::vector<std::string>{question});
    EXPECT_EQ(e->Description, "");
    EXPECT_EQ(e->SelectedRow(), -1);
    EXPECT_EQ(Captions(*e), (std::vector<std::string>{"Bilder RAW", "Texte neu"}));
  }
  {  // Re-selecting the shown entry, or an unchanged one, asks nothing.
    Groups g;
    ScriptedMessages msg;
    auto e = edited(g, msg);
    // Selecting the row already shown asks nothing. Discard reloads its stored values, so the next
    // switch asks nothing either.
    EXPECT_TRUE(e->Select(1));
    e->Discard();
    EXPECT_EQ(e->Description, "texte");
    EXPECT_TRUE(e->Select(0));
    EXPECT_TRUE(msg.Records.empty());
  }
}

TEST(FileMaskEditor, DeleteAsksWithTheEntrysDescription) {
  Groups g;
  ScriptedMessages msg;
  TFileMaskEditor e(g.list, msg);
  // The question uses the stored caption, not the typed description.
  e.Select(0);
  e.Description = "typed, not saved";
  // The first Delete gets No and keeps both rows; the second gets Yes and removes the row.
  msg.Answers = {mbNo, mbYes};
  EXPECT_FALSE(e.Delete());
  EXPECT_EQ(Captions(e).size(), 2u);
  EXPECT_TRUE(e.Delete());
  EXPECT_EQ(msg.Texts(), (std::vector<std::string>(2, "Eintrag \"Bilder RAW\" aus Liste löschen?")));
  EXPECT_EQ(Captions(e), std::vector<std::string>{"texte"});
  EXPECT_EQ(e.SelectedRow(), -1);
  EXPECT_EQ(e.Description, "");
  // With no row shown, Delete fails without asking, so only the two earlier questions were
  // recorded.
  EXPECT_FALSE(e.Delete());  // nothing shown
  EXPECT_EQ(msg.Records.size(), 2u);
}

TEST(FileMaskEditor, OkHandsBackTheGroupsAndRebuildsTheTemplateChoice) {
  test::TestDir dir;
  Groups g;
  TFileFilterSettings masks;
  TFileMaskChoice choice(masks);
  // No group holds these masks, so the choice starts on entry 0.
  choice.DisplayFileMasks(g.list, "*.doc;*.docx", "~*");
  ASSERT_EQ(choice.Selected, 0);  // "(Benutzerdefiniert)"

  ScriptedMessages msg;
  TFileMaskEditor e(g.list, msg);
  e.Select(0);
  msg.Answers = {mbYes};
  // Row 0 in sorted order is "Bilder RAW", which was added second.
  ASSERT_TRUE(e.Delete());  // "Bilder RAW", the second of the saved sections
  e.New();
  e.Description = "Word";
  e.Include = "*.DOC;*.docx";
  e.Exclude = "~*";
  // OK saves the pending new entry first.
  ASSERT_TRUE(e.Ok(g.list, choice));
  // The caller's list gets the built-in groups first, then the user groups in stored order: the
  // deleted one is gone and the new one comes last.
  EXPECT_EQ(Captions(g.list), (std::vector<std::string>{"Alle Dateien", "Bild-Dateien", "Audio-Dateien",
                                                        "Video-Dateien", "texte", "Word"}));
  EXPECT_TRUE(g.list[0]->System);
  // The shown masks now equal Word's, letter case aside, so Word is selected and its entry points
  // at the group now in the caller's list.
  EXPECT_EQ(choice.Entries[choice.Selected].Caption, "Word");
  EXPECT_EQ(choice.Entries[choice.Selected].Group, g.list[5]);
  EXPECT_EQ(choice.IncludeField(), "*.DOC;*.docx");

  // Written without the built-in groups and without a gap where the deleted group was.
  TLmMemIniFile ini(dir / "s.ini");
  // Sections are numbered from 1 over the user groups only, so two user groups give FileExt1 and
  // FileExt2.
  g.list.SaveToIni(ini, TFileExtList::kSectionPrefix);
  EXPECT_EQ(ini.ReadString("FileExt1", "Caption", ""), "texte");
  EXPECT_EQ(ini.ReadString("FileExt2", "Caption", ""), "Word");
  EXPECT_FALSE(ini.SectionExists("FileExt3"));
}

TEST(FileMaskEditor, OkWithAnUnsavableChangeKeepsTheWindowAndTheGroups) {
  Groups g;
  TFileFilterSettings masks;
  TFileMaskChoice choice(masks);
  choice.DisplayFileMasks(g.list, "*.txt", "*.bak");
  ASSERT_EQ(choice.Entries[choice.Selected].Caption, "texte");
  ScriptedMessages msg;
  TFileMaskEditor e(g.list, msg);
  e.Select(1);
  e.Description.clear();
  // Ok tries to save the pending change first; the empty description stops it, and the caller's
  // list and choice stay as they were.
  EXPECT_FALSE(e.Ok(g.list, choice));
  EXPECT_EQ(msg.Texts(), std::vector<std::string>{"Bitte füllen Sie das Feld \"Beschreibung\" aus."});
  EXPECT_EQ(g.list[4]->Caption, "texte");
  EXPECT_EQ(choice.Entries[choice.Selected].Caption, "texte");
}

TEST(FileMaskEditor, ChangingTheChosenGroupLeavesTheFieldsAsUserMasks) {
  Groups g;
  TFileFilterSettings masks;
  TFileMaskChoice choice(masks);
  choice.DisplayFileMasks(g.list, "*.txt", "*.bak");
  ScriptedMessages msg;
  TFileMaskEditor e(g.list, msg);
  e.Select(1);
  e.Include = "*.txt;*.md";
  // The group shown in the choice changes its include mask, so it no longer matches the shown
  // "*.txt" and "*.bak".
  ASSERT_TRUE(e.Ok(g.list, choice));
  // The fields keep what they showed; no group holds those masks any more.
  EXPECT_EQ(choice.Selected, 0);
  EXPECT_EQ(choice.IncludeField(), "*.txt");
  EXPECT_EQ(choice.ExcludeField(), "*.bak");
  EXPECT_EQ(choice.UserFileMask(), "*.txt");
  EXPECT_EQ(choice.UserFileMaskExclude(), "*.bak");
}

TEST(FileMaskEditor, CancelAsksOnlyWhenSomethingWouldBeLost) {
  const std::string question = "Änderungen verwerfen und Fenster schließen?";
  {
    Groups g;
    ScriptedMessages msg;
    TFileMaskEditor e(g.list, msg);
    e.Select(0);
    // Nothing changed, so Cancel closes without asking.
    EXPECT_TRUE(e.Cancel());
    EXPECT_TRUE(msg.Records.empty());
  }
  // A pending change, or a saved one that only OK would hand back.
  for (const bool saved : {false, true}) {
    Groups g;
    ScriptedMessages msg;
    TFileMaskEditor e(g.list, msg);
    e.Select(0);
    e.Include = "*.nef";
    if (saved) {
      ASSERT_TRUE(e.Save());
    }
    // No keeps the window open and Yes closes it; either way the caller's "Bilder RAW" keeps its
    // stored masks.
    msg.Answers = {mbNo, mbYes};
    EXPECT_FALSE(e.Cancel()) << saved;
    EXPECT_TRUE(e.Cancel()) << saved;
    ASSERT_EQ(msg.Records.size(), 2u);
    EXPECT_EQ(msg.Records[0].text, question);
    EXPECT_EQ(msg.Records[0].kind, MsgKind::Warning);
    EXPECT_EQ(msg.Records[0].buttons, MsgButtons(mbYes | mbNo));
    EXPECT_EQ(g.list[5]->Extensions, "*.nef;*.cr2");
  }
}

TEST(FileMaskEditor, HelpShowsTheMaskInformation) {
  Groups g;
  ScriptedMessages msg;
  TFileMaskEditor e(g.list, msg);
  // Help shows one information message whose text begins with the mask explanation and contains
  // the two examples.
  e.Help();
  ASSERT_EQ(msg.Records.size(), 1u);
  EXPECT_EQ(msg.Records[0].kind, MsgKind::Information);
  const std::string& text = msg.Records[0].text;
  EXPECT_EQ(text.rfind("Mit Dateimasken werden Dateien anhand ihres Names ausgewählt.", 0), 0u);
  EXPECT_NE(text.find("getrennt.\n\nBeispiel 1: *.txt\nFindet alle TXT-Dateien\n\n"
                      "Beispiel 2: *sonne*.doc;*.bmp;*.jpg\nFindet alle DOC-Dateien"),
            std::string::npos);
}

}  // namespace
}  // namespace lw
