/*
 * Tests how TListing loads and saves its settings, resets, and takes folders and settings files
 * from the command line. Owner builds a listing with scripted messages, a progress object and a
 * fixed clock, so defaults derived from today's date are predictable. Settings go through TLmIni
 * sections, and the tests check the column list, sort field, folder sections and masks that
 * result, as well as what reset and start parameters change and what they keep.
 */
#include "app/Listing.h"

#include <gtest/gtest.h>

#include "foundation/DateTime.h"
#include "foundation/LmIni.h"
#include "scan/FindFile.h"
#include "support/TestDir.h"

namespace lw {
namespace {

struct Owner {
  ScriptedMessages messages;
  WaitingSearchProgress progress;
  TListing listing;
  explicit Owner(const std::string& settingsFile = "")
      : listing(messages, progress, settingsFile) {
    // A fixed "now", so the default FileDateMin equals this date in the first test.
    listing.Now = [] { return *TryEncodeDate(2026, 12, 13) + *TryEncodeTime(9, 30, 0); };
  }
};

TEST(Listing, AnEmptySettingsSectionLoadsTheDefaults) {
  test::TestDir dir;
  const std::string file = dir.WriteFile("leer.lwset");
  {
    TLmIni ini(file);
    ini.WriteString("Settings", "Unbekannt", "x");  // a key nobody knows is ignored
  }
  Owner o;
  o.listing.LoadFromFile(file, true);
  EXPECT_EQ(o.listing.Columns.ChosenValues(),
            (std::vector<TFileSelType>{fstFileNameExtReal, fstFileSizeBytes, fstFileModifyDate,
                                       fstFileModifyTime}));
  EXPECT_EQ(o.listing.Columns.SortField(), fstDirAndFileNameReal);
  EXPECT_TRUE(o.listing.Columns.SortAsc());
  EXPECT_EQ(o.listing.Layout.ListStyle, TListLayout::List);
  for (std::uint8_t a : o.listing.Filters.Attributes) EXPECT_EQ(a, 0);  // all "?"
  EXPECT_EQ(o.listing.Filters.FileDateMin, *TryEncodeDate(2026, 12, 13));
  EXPECT_EQ(o.listing.MaskChoice.IncludeField(), "*.*");
}

TEST(Listing, UnknownColumnIdentifiersAreSkippedInOrder) {
  TLmIni ini("");
  // Fields is a comma-separated list with a trailing comma; unknown and empty entries are skipped
  // while the rest keep their order.
  ini.WriteString("Settings", "Fields", "fstFileSizeBytes,fstGibtEsNicht,,fstFileExt,");
  // An unknown sort field falls back to fstDirAndFileNameReal, the same value the defaults give.
  ini.WriteString("Settings", "SortField", "fstAuchNicht");
  Owner o;
  o.listing.LoadFromIni(ini, "Settings", false);
  EXPECT_EQ(o.listing.Columns.ChosenValues(),
            (std::vector<TFileSelType>{fstFileSizeBytes, fstFileExt}));
  EXPECT_EQ(o.listing.Columns.SortField(), fstDirAndFileNameReal);
}

TEST(Listing, SavingTwiceKeepsTheSectionOrderAndDropsSurplusFolders) {
  test::TestDir dir;
  const std::string file = dir / "liste.lwset";
  Owner o;
  for (const char* name : {"a", "b", "c"}) o.listing.FolderEditor.AddFolder(dir.MakeDir(name), -1);
  // Values, sort field and ascending flag; false here is what appears below as SortAsc=false.
  o.listing.Columns.Load({fstFileNameExtReal, fstChecksumMD5}, fstChecksumMD5, false);
  {
    TLmIni ini(file);
    o.listing.SaveToIni(ini, "Settings");
  }
  // Removing the third folder before the second save checks that the Folder3 section written by
  // the first save is removed, not left behind.
  o.listing.FoldersUser.Delete(2);
  {
    TLmIni ini(file);
    o.listing.SaveToIni(ini, "Settings");
  }
  TLmIni check(file);
  const std::vector<std::string> sections = check.ReadSections();
  ASSERT_GE(sections.size(), 3u);
  // Settings comes first, then one FolderN section per folder, numbered from 1.
  EXPECT_EQ(sections[0], "Settings");
  EXPECT_EQ(sections[1], "Folder1");
  EXPECT_EQ(sections[2], "Folder2");
  EXPECT_FALSE(check.SectionExists("Folder3"));
  EXPECT_EQ(check.ReadString("Settings", "Fields", ""), "fstFileNameExtReal,fstChecksumMD5,");
  EXPECT_EQ(check.ReadString("Settings", "SortField", ""), "fstChecksumMD5");
  EXPECT_FALSE(check.ReadBool("Settings", "SortAsc", true));

  Owner loaded;
  loaded.listing.LoadFromFile(file, true);
  EXPECT_EQ(loaded.listing.FoldersUser.Count(), 2);
  EXPECT_EQ(loaded.listing.Columns.SortField(), fstChecksumMD5);
}

TEST(Listing, ResettingKeepsTheFoldersAndResetsEverythingElse) {
  test::TestDir dir;
  Owner o;
  o.listing.FolderEditor.AddFolder(dir.Path(), 2);
  o.listing.Columns.Load({fstFileExt}, fstNone, true);
  o.listing.MaskChoice.IncludeTyped("*.txt");
  // FileNew resets the listing: the folder stays, columns return to the four default ones and the
  // include mask to "*.*".
  ASSERT_TRUE(o.listing.FileLS.FileNew());
  EXPECT_EQ(o.listing.FoldersUser.Count(), 1);
  EXPECT_EQ(o.listing.Columns.ChosenValues().size(), 4u);
  EXPECT_EQ(o.listing.MaskChoice.IncludeField(), "*.*");
  EXPECT_EQ(o.listing.Caption(), "Veltrum Listwright - unbenannt");
}

// The masks and the depth of new folders have one owner each: what the template choice or the
// options change is what the search and the folder editor use, without a copy to forget.
TEST(Listing, MasksAndNewFolderDepthsHaveOneOwner) {
  test::TestDir dir;
  Owner o;
  o.listing.MaskChoice.IncludeTyped("*.txt");
  o.listing.MaskChoice.ExcludeTyped("~*");
  // MaskChoice writes straight into Filters, so there is no second copy to keep in step.
  EXPECT_EQ(o.listing.Filters.FileMask, "*.txt");
  EXPECT_EQ(o.listing.Filters.UserFileMaskExclude, "~*");
  TFindFile engine;
  // ApplyTo hands the mask on to the search engine along with the current time.
  o.listing.Filters.ApplyTo(engine, o.listing.Now());
  EXPECT_EQ(engine.FileMask, "*.txt");

  // Folders added from the edit field take TreeSubDirsNew as depth, dropped folders take
  // DropFilesListSubDirs, as the two checks below show.
  o.listing.Program.TreeSubDirsNew = 2;
  o.listing.Program.DropFilesListSubDirs = 0;
  o.listing.FolderEditor.AddFromEdit(dir.MakeDir("neu"));
  o.listing.FolderEditor.AddDropped({dir.MakeDir("gezogen")});
  ASSERT_EQ(o.listing.FoldersUser.Count(), 2);
  EXPECT_EQ(o.listing.FoldersUser[0]->FFolderDepth, 2);
  EXPECT_EQ(o.listing.FoldersUser[1]->FFolderDepth, 0);
}

TEST(Listing, CommandLineFoldersAreAddedOnceWithTheirDepth) {
  test::TestDir dir;
  // "A" and "a" are two folders: paths compare with their letter case.
  const std::string a = dir.MakeDir("A"), b = dir.MakeDir("B"), lower = dir.MakeDir("a");
  Owner o;
  o.listing.Program.ParamListSubDirs = 3;
  o.listing.InitForm(TCommandLine(std::vector<std::string>{
      "listwright", "/dir=" + a + ";" + b + ";" + a + "/;" + lower + ";", "SubDirs=x"}));
  // A and A/ count as one folder and the empty entry adds none, giving three.
  ASSERT_EQ(o.listing.FoldersUser.Count(), 3);
  EXPECT_EQ(o.listing.FoldersUser[0]->Dir(), a);
  EXPECT_EQ(o.listing.FoldersUser[0]->FFolderDepth, 3);  // "x" is no number: the setting
  EXPECT_EQ(o.listing.FoldersUser[1]->Dir(), b);
  EXPECT_EQ(o.listing.FoldersUser[2]->Dir(), lower);
}

TEST(Listing, AFirstParameterSettingsFileWinsOverImportTemplate) {
  test::TestDir dir;
  const std::string first = dir / "erste.lwset", second = dir / "zweite.lwset";
  {
    TLmIni ini(first);
    ini.WriteString("Settings", "Fields", "fstFileExt,");
  }
  {
    TLmIni ini(second);
    ini.WriteString("Settings", "Fields", "fstFileAttrib,");
  }
  Owner o;
  o.listing.InitForm(
      TCommandLine(std::vector<std::string>{"listwright", first, "ImportTemplate=" + second}));
  EXPECT_EQ(o.listing.Columns.ChosenValues(), (std::vector<TFileSelType>{fstFileExt}));
  EXPECT_EQ(o.listing.FileLS.FileName(), first);
}

}  // namespace
}  // namespace lw
