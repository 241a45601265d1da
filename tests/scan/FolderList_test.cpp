/*
 * Tests the folder list that holds search locations, TDirFolderList, and TFolderListEditor, which
 * adds, moves and removes entries and asks the user through a message object. ScriptedMessages
 * records every message and answers questions from a prepared list, so dialog texts and button
 * choices can be checked. The editor takes folders from a plain path, a tree selection, an edit
 * field, clipboard text or file lists, and drops. Tests also cover the per-entry subfolder
 * counters, the depth texts and saving to and loading from numbered INI sections.
 */
#include "scan/FolderList.h"

#include <gtest/gtest.h>

#include "foundation/LmMemIniFile.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Folder paths of the list in order, for comparison with literal vectors.
std::vector<std::string> Dirs(const TDirFolderList& list) {
  std::vector<std::string> out;
  for (const TDirFolder* f : list) out.push_back(f->Dir());
  return out;
}

TEST(FolderList, PathsAreNormalisedAndDuplicatesRefused) {
  TDirFolderList list;
  ScriptedMessages msgs;
  TFolderListEditor editor(list, msgs);
  // Paths are stored without a trailing slash except for the root, so "/data/Docs" and "//" are
  // refused as duplicates and the empty path is refused.
  EXPECT_TRUE(editor.AddFolder("/", -1));
  EXPECT_TRUE(editor.AddFolder("/data/Docs/", 2));
  EXPECT_FALSE(editor.AddFolder("/data/Docs", 0));    // same folder
  EXPECT_FALSE(editor.AddFolder("//", 0));            // the root again
  EXPECT_TRUE(editor.AddFolder("/data/docs", 0));     // letter case counts
  EXPECT_FALSE(editor.AddFolder("", 0));
  EXPECT_EQ(Dirs(list), (std::vector<std::string>{"/", "/data/Docs", "/data/docs"}));
  EXPECT_EQ(list[1]->FFolderDepth, 2);
  EXPECT_TRUE(msgs.Records.empty());  // AddFolder refuses silently
  // Lookup normalises the same way, so a trailing slash still finds index 1, while a parent path
  // finds nothing.
  EXPECT_EQ(list.IndexOfDir("/data/Docs/"), 1);
  EXPECT_EQ(list.IndexOfDir("/data"), -1);

  // Unlike AddFolder, DirIsInList called with false as its second argument posts the
  // already-in-list notice.
  EXPECT_TRUE(editor.DirIsInList("/data/Docs/", false));
  EXPECT_EQ(msgs.Texts(), std::vector<std::string>{
                              "Der Ordner \"/data/Docs/\" ist bereits in der Liste enthalten und wird "
                              "daher nicht erneut in die Liste eingefügt."});
}

TEST(FolderList, SubDirsListedCounters) {
  TDirFolderList list;
  list.Add(std::make_unique<TDirFolder>("/data", -1));
  list.Add(std::make_unique<TDirFolder>("/data/sub", -1));
  list.Add(std::make_unique<TDirFolder>("/other", -1));
  // Counts into the first entry whose path, plus a separator, begins the given path; /data comes
  // before /data/sub, so /data/sub gets nothing.
  list.IncSubDirsListed("/data/sub/x");  // first entry that begins the path: /data
  list.IncSubDirsListed("/data");
  // A path sharing only a name prefix, or matching no entry, changes no counter, leaving /data at
  // 2.
  list.IncSubDirsListed("/database");    // "/data/" does not begin "/database/"
  list.IncSubDirsListed("/nowhere");
  EXPECT_EQ(list[0]->FSubDirsListed, 2);
  EXPECT_EQ(list[1]->FSubDirsListed, 0);
  EXPECT_EQ(list[2]->FSubDirsListed, 0);
  EXPECT_TRUE(list.HasSubDirsListed("/data/"));
  EXPECT_FALSE(list.HasSubDirsListed("/other"));
  EXPECT_FALSE(list.HasSubDirsListed("/missing"));
  list.ResetSubDirsListed();
  EXPECT_FALSE(list.HasSubDirsListed("/data"));
}

TEST(FolderList, DepthTexts) {
  // -1 means all levels and 0 none; other values give a numbered level text.
  EXPECT_EQ(GetFolderDepthStr(-1), "Alle");
  EXPECT_EQ(GetFolderDepthStr(0), "Keine");
  EXPECT_EQ(GetFolderDepthStr(2), "Ebene 2");
  TDirFolder f("/x", 3);
  EXPECT_EQ(f.DepthText(), "Ebene 3");
  f.FIgnore = true;
  // FIgnore replaces the level text with the exclude text.
  EXPECT_EQ(f.DepthText(), "Keine und Ordner ausschließen");
  f.FIgnore = false;
  EXPECT_EQ(f.DepthText(), "Ebene 3");
}

TEST(FolderList, SavedInNumberedSections) {
  test::TestDir dir;
  const std::string file = dir / "list.ini";
  {
    TDirFolderList list;
    list.Add(std::make_unique<TDirFolder>("/a", -1));
    list.Add(std::make_unique<TDirFolder>("/b", 4, true));
    list[1]->FSubDirsListed = 7;
    TLmMemIniFile ini(file);
    // A leftover section beyond the list's size, which saving must remove.
    ini.WriteString("Folder3", "Folder", "/stale");
    list.SaveToIni(ini, TDirFolderList::kSectionPrefix);
    EXPECT_FALSE(ini.SectionExists("Folder3"));
    EXPECT_EQ(ini.ReadString("Folder2", "Folder", ""), "/b");
    EXPECT_EQ(ini.ReadString("Folder2", "SubDirs", ""), "4");
    EXPECT_EQ(ini.ReadString("Folder2", "Ignore", ""), "1");
    // Missing keys take their defaults; the path is taken as stored.
    ini.WriteString("Folder3", "Folder", "/c/");
    TDirFolderList loaded;
    loaded.LoadFromIni(ini, TDirFolderList::kSectionPrefix);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded[1]->FFolderDepth, 4);
    EXPECT_TRUE(loaded[1]->FIgnore);
    // The counter set to 7 is not stored, so it loads as 0.
    EXPECT_EQ(loaded[1]->FSubDirsListed, 0);
    EXPECT_EQ(loaded[2]->Dir(), "/c/");
    // Missing keys load as depth -1 and not ignored, and the trailing slash is kept as stored.
    EXPECT_EQ(loaded[2]->FFolderDepth, -1);
    EXPECT_FALSE(loaded[2]->FIgnore);
  }
}

class FolderSources : public ::testing::Test {
 protected:
  TDirFolderList list;
  ScriptedMessages msgs;
  // The editor works on the fixture's list and messages and is created after them.
  TFolderListEditor editor{list, msgs};
  test::TestDir dir;
};

TEST_F(FolderSources, TreeAndEditField) {
  editor.OnNewFolderDepth = [] { return 3; };
  // Without a tree selection only a hint is posted; with one, the depth comes from
  // OnNewFolderDepth.
  editor.AddFromTree(std::nullopt);
  EXPECT_EQ(msgs.Texts().back(), "Bitte wählen Sie unter \"Verfügbare Ordner\" zunächst einen Ordner aus.");
  editor.AddFromTree(dir.Path());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->FFolderDepth, 3);

  // Input is trimmed, so blanks count as empty, and the spaced path with its slash is found as a
  // duplicate.
  EXPECT_FALSE(editor.AddFromEdit("   "));
  EXPECT_EQ(msgs.Texts().back(), "Bitte geben Sie unter \"Pfad eingeben\" einen Ordner an.");
  EXPECT_FALSE(editor.AddFromEdit(" " + dir.Path() + "/ "));
  EXPECT_NE(msgs.Texts().back().find("bereits in der Liste"), std::string::npos);

  const std::string missing = dir / "missing";
  // For a missing folder the editor asks, and the queued answer decides: No refuses it, Yes adds
  // it.
  msgs.Answers = {mbNo};
  EXPECT_FALSE(editor.AddFromEdit(missing));
  EXPECT_EQ(msgs.Texts().back(),
            "Der angegebene Ordner \"" + missing + "\" existiert nicht. Ordner trotzdem hinzufügen?");
  EXPECT_EQ(list.Count(), 1);
  msgs.Answers = {mbYes};
  EXPECT_TRUE(editor.AddFromEdit(missing));
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(FolderSources, ClipboardTextWithDuplicateNewAndGarbage) {
  const std::string known = dir.MakeDir("known");
  const std::string fresh = dir.MakeDir("fresh");
  editor.AddFolder(known, -1);
  msgs.Answers = {mbNo};  // add only the existing folders
  // Lines are split at line breaks and trimmed. known is a duplicate, fresh is added, and the
  // non-folder line goes into one question with Yes, No and Abort.
  editor.AddFromClipboard({}, known + "\r\n  " + fresh + "  \r\nno such thing\r\n");
  EXPECT_EQ(Dirs(list), (std::vector<std::string>{known, fresh}));
  const auto texts = msgs.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0],
            "Die folgenden in der Zwischenablage enthaltenen Einträge sind keine existierenden "
            "Ordner. Diese Einträge trotzdem in die Ordnerliste einfügen?\n\nno such thing");
  EXPECT_EQ(msgs.Records[0].buttons, static_cast<MsgButtons>(mbYes | mbNo | mbAbort));
  // Duplicates are summed up in one final message, here 1.
  EXPECT_EQ(texts[1], "1 Ordner wurden nicht zur Ordnerliste hinzugefügt, da diese bereits vorhanden waren.");

  // Yes takes the garbage too; Abort adds nothing.
  msgs.Records.clear();
  msgs.Answers = {mbAbort};
  // Abort adds nothing, not even the existing third folder; with Yes the garbage line and third
  // are both added, giving 4 entries.
  editor.AddFromClipboard({}, "other garbage\n" + dir.MakeDir("third"));
  EXPECT_EQ(list.Count(), 2);
  msgs.Answers = {mbYes};
  editor.AddFromClipboard({}, "other garbage\n" + dir.Path() + "/third");
  EXPECT_EQ(list.Count(), 4);
}

TEST_F(FolderSources, ClipboardFileListAndDrops) {
  const std::string file = dir.WriteFile("a.txt");
  const std::string folder = dir.MakeDir("f");
  // A copied file becomes an entry (the search preparation reports it later).
  editor.AddFromClipboard({file, folder, folder}, "ignored text");
  EXPECT_EQ(Dirs(list), (std::vector<std::string>{file, folder}));
  EXPECT_EQ(msgs.Texts().back(), "1 Ordner wurden nicht zur Ordnerliste hinzugefügt, da diese bereits vorhanden waren.");

  TDirFolderList dropped;
  TFolderListEditor dropEditor(dropped, msgs);
  dropEditor.OnDroppedFolderDepth = [] { return 5; };
  msgs.Records.clear();
  // Drops keep only existing folders. The file, the missing path and the duplicate are skipped
  // without any message, and the depth comes from OnDroppedFolderDepth.
  dropEditor.AddDropped({file, folder, dir / "gone", folder});
  ASSERT_EQ(dropped.Count(), 1);
  EXPECT_EQ(dropped[0]->FFolderDepth, 5);
  EXPECT_TRUE(msgs.Records.empty());
}

TEST_F(FolderSources, RemoveMoveAndClear) {
  for (const char* n : {"/a", "/b", "/c", "/d"}) editor.AddFolder(n, -1);
  // Index 0 cannot move up, so the selection cannot move.
  EXPECT_FALSE(TFolderListEditor::CanMove({0, 2}, -1, 4));
  // Moving /b and /c up one returns their new positions 0 and 1.
  EXPECT_EQ(editor.MoveEntries({1, 2}, -1), (std::vector<int>{0, 1}));
  EXPECT_EQ(Dirs(list), (std::vector<std::string>{"/b", "/c", "/a", "/d"}));
  // The last entry cannot move down, so the list and the selection stay unchanged.
  EXPECT_EQ(editor.MoveEntries({3}, 1), (std::vector<int>{3}));  // not possible: unchanged
  // /b and /a move down one each: b,c,a,d becomes c,b,d,a, at positions 1 and 3.
  EXPECT_EQ(editor.MoveEntries({0, 2}, 1), (std::vector<int>{1, 3}));
  EXPECT_EQ(Dirs(list), (std::vector<std::string>{"/c", "/b", "/d", "/a"}));

  // Removes /d and /a and returns 1, the position before the lowest removed index 2; removing
  // index 0 returns 0.
  EXPECT_EQ(editor.RemoveEntries({3, 2}), 1);  // the one before the first removed position
  EXPECT_EQ(Dirs(list), (std::vector<std::string>{"/c", "/b"}));
  EXPECT_EQ(editor.RemoveEntries({0}), 0);

  // ClearAll asks first; No keeps the list and returns false.
  msgs.Answers = {mbNo};
  EXPECT_FALSE(editor.ClearAll());
  EXPECT_EQ(msgs.Texts().back(), "Liste \"Ausgewählte Ordner\" leeren?");
  msgs.Answers = {mbYes};
  EXPECT_TRUE(editor.ClearAll());
  EXPECT_TRUE(list.Empty());
}

}  // namespace
}  // namespace lw
