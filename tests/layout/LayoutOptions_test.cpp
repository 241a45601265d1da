/*
 * Unit tests for the layout options. They cover how tree symbols are escaped for storage, and how
 * LoadFromIni fills missing or out-of-range keys. They also check that saved options load back
 * unchanged, how ApplyTo copies options into search settings, and which page controls
 * LayoutPageEnabling enables for each combination. Each test builds its own options and ini, so no
 * test depends on another.
 */
#include "layout/LayoutOptions.h"

#include <gtest/gtest.h>

#include "foundation/LmMemIniFile.h"

namespace lw {
namespace {

TEST(TreeSymbolEscapeTest, BlanksAndHashesSurviveTheStoredForm) {
  struct Case {
    std::string symbol;
    std::string stored;
  } cases[] = {
      {" \u2523", "#\u2523"},  // the default folder symbol
      {"a#b", "a##b"},
      {"  x  ", "# x #"},  // runs of blanks keep their length
      {"a  b", "a  b"},
      {"##", "####"},
      {"", ""},
  };
  // Each case is checked in both directions, so escaping must be reversible. For "  x  " only the
  // outermost blank at each end becomes "#", giving "# x #"; inner blanks such as in "a  b" stay,
  // and a literal "#" is doubled.
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeTreeSymbol(c.symbol), c.stored) << c.symbol;
    EXPECT_EQ(UnescapeTreeSymbol(c.stored), c.symbol) << c.stored;
  }
  // Stored forms that write every blank as "#" read the same.
  EXPECT_EQ(UnescapeTreeSymbol("a#b#"), "a b ");
}

TEST(LayoutOptionsTest, MissingKeysTakeTheirDefaults) {
  // The ini holds no keys, so every field set below must come back at its default.
  TLmMemIniFile ini("");
  TLayoutOptions o;
  o.ListStyle = TListLayout::Tree;
  // Each field starts at a value other than its default, so a load that left fields untouched
  // would fail.
  o.GroupHeader = o.ShowEmptyDirs = o.FooterFileSize = false;
  o.HeaderFooterCSVwithCols = true;
  o.TreeDirSymbol = "x";
  o.DirFileSizeCountSubDirs = dcSubDirsAll;
  o.LoadFromIni(ini, "Settings");
  const TLayoutOptions def;
  EXPECT_EQ(o.ListStyle, TListLayout::List);
  EXPECT_TRUE(o.GroupHeader && o.ShowEmptyDirs && o.FooterFileSize && o.ShowVolumeName);
  EXPECT_FALSE(o.HeaderFooterCSVwithCols);
  EXPECT_EQ(o.DirFileSizeCountSubDirs, dcOwnFiles);
  EXPECT_EQ(o.TreeDirSymbol, " \u2523");
  EXPECT_EQ(o.TreeDirLastSymbol, " \u2517");
  EXPECT_EQ(o.TreeLevelSymbol, " \u2503");
}

TEST(LayoutOptionsTest, SavedOptionsLoadBackAndTheFileHoldsTheStoredForms) {
  TLayoutOptions o;
  o.ListStyle = TListLayout::FoldersOnly;
  o.ShowEmptyDirs = false;
  o.TreeLevelSymbol = "  |";
  o.TreeDirSymbol = "#+";
  o.GroupHeader = false;
  o.ShowDirSizeNice = false;
  o.DirFileSizeCountSubDirs = dcSubDirsToLevel;
  o.HeaderFooterCSVwithCols = true;
  o.FooterFileCount = false;
  TLmMemIniFile ini("");
  o.SaveToIni(ini, "Template0");
  // Choices are stored as their numbers, FoldersOnly and dcSubDirsToLevel both as 1, and booleans
  // as 0 or 1.
  EXPECT_EQ(ini.ReadString("Template0", "ListStyle", ""), "1");
  EXPECT_EQ(ini.ReadString("Template0", "DirFileSizeCountSubDirs", ""), "1");
  // "  |" is stored as "# |" because its first blank is escaped; "#+" is stored as "##+" because
  // its hash is doubled.
  EXPECT_EQ(ini.ReadString("Template0", "TreeLevelSymbol", ""), "# |");
  EXPECT_EQ(ini.ReadString("Template0", "TreeDirSymbol", ""), "##+");
  EXPECT_EQ(ini.ReadString("Template0", "GroupHeader", ""), "0");

  TLayoutOptions back;
  back.LoadFromIni(ini, "Template0");
  EXPECT_EQ(back.ListStyle, TListLayout::FoldersOnly);
  EXPECT_FALSE(back.ShowEmptyDirs);
  EXPECT_EQ(back.TreeLevelSymbol, "  |");
  EXPECT_EQ(back.TreeDirSymbol, "#+");
  // A field left at its default before saving also loads back as that default.
  EXPECT_EQ(back.TreeDirLastSymbol, " \u2517");
  EXPECT_FALSE(back.GroupHeader);
  EXPECT_FALSE(back.ShowDirSizeNice);
  EXPECT_EQ(back.DirFileSizeCountSubDirs, dcSubDirsToLevel);
  EXPECT_TRUE(back.HeaderFooterCSVwithCols);
  EXPECT_FALSE(back.FooterFileCount);
  EXPECT_TRUE(back.FooterFileSize);
}

TEST(LayoutOptionsTest, ChoicesOutsideTheirRangeReadAsZero) {
  struct Case {
    const char* stored;
    TListLayout layout;
    TDirCountMode count;
  } cases[] = {
      {"0", TListLayout::List, dcOwnFiles},
      {"1", TListLayout::FoldersOnly, dcSubDirsToLevel},
      {"2", TListLayout::Tree, dcSubDirsAll},
      {"3", TListLayout::List, dcOwnFiles},
      {"-1", TListLayout::List, dcOwnFiles},
      {"Baum", TListLayout::List, dcOwnFiles},
  };
  // The same stored text goes into both keys: 0 to 2 map to their choices, while 3, -1 and a
  // non-number all fall back to the zero choice.
  for (const auto& c : cases) {
    TLmMemIniFile ini("");
    ini.WriteString("S", "ListStyle", c.stored);
    ini.WriteString("S", "DirFileSizeCountSubDirs", c.stored);
    TLayoutOptions o;
    o.LoadFromIni(ini, "S");
    EXPECT_EQ(o.ListStyle, c.layout) << c.stored;
    EXPECT_EQ(o.DirFileSizeCountSubDirs, c.count) << c.stored;
  }
}

TEST(LayoutOptionsTest, SearchSettingsFollowTheLayout) {
  TLayoutOptions o;
  o.ShowEmptyDirs = false;
  o.DirFileSizeCountSubDirs = dcSubDirsAll;
  o.TreeDirSymbol = "+";
  o.TreeDirLastSymbol = "`";
  o.TreeLevelSymbol = "|";
  TSearchRunSettings s;
  // ApplyTo carries ListStyle into Layout, ShowEmptyDirs into ShowEmptyFolders, dcSubDirsAll into
  // CountAllSubdirs, and the three tree symbols into their search fields.
  o.ApplyTo(s);
  EXPECT_EQ(s.Layout, TListLayout::List);
  EXPECT_TRUE(s.GroupHeader);
  EXPECT_FALSE(s.ShowEmptyFolders);
  EXPECT_TRUE(s.CountAllSubdirs);
  EXPECT_EQ(s.TreeMiddleSymbol, "+");
  EXPECT_EQ(s.TreeLastSymbol, "`");
  EXPECT_EQ(s.TreeLevelSymbol, "|");

  o.ListStyle = TListLayout::Tree;  // the box is disabled there: empty folders always show
  o.DirFileSizeCountSubDirs = dcSubDirsToLevel;
  o.ApplyTo(s);
  EXPECT_TRUE(s.ShowEmptyFolders);
  // dcSubDirsToLevel is not counting all subfolders, so CountAllSubdirs is false.
  EXPECT_FALSE(s.CountAllSubdirs);
}

TEST(LayoutOptionsTest, PageEnablingRules) {
  TLayoutOptions o;
  // With the defaults (List style, every box ticked), the tree symbol fields are disabled and the
  // columns note is hidden.
  TLayoutPageEnabling e = LayoutPageEnabling(o);
  EXPECT_FALSE(e.TreeSymbols);
  EXPECT_TRUE(e.ShowEmptyDirs);
  EXPECT_FALSE(e.ColumnsNoteVisible);
  EXPECT_TRUE(e.ShowDirFileCount && e.ShowDirSize && e.ShowDirSizeNice && e.CountChoice &&
              e.ShowVolumeName && e.HeaderFooterCSVwithCols);

  o.ShowDirSize = false;  // the unit follows the size box; counting still has the count
  e = LayoutPageEnabling(o);
  EXPECT_FALSE(e.ShowDirSizeNice);
  EXPECT_TRUE(e.CountChoice);
  o.ShowDirFileCount = false;
  // Only when both the count and the size are off is the counting choice disabled.
  EXPECT_FALSE(LayoutPageEnabling(o).CountChoice);

  o.ShowDirFileCount = o.ShowDirSize = true;
  o.GroupHeader = false;  // everything below the header box goes, ticks or not
  e = LayoutPageEnabling(o);
  EXPECT_FALSE(e.ShowDirFileCount || e.ShowDirSize || e.ShowDirSizeNice || e.CountChoice ||
               e.ShowVolumeName || e.HeaderFooterCSVwithCols);

  // Tree enables the symbol fields, disables the empty-folder box and shows the columns note;
  // FoldersOnly keeps the box but also shows the note.
  o.ListStyle = TListLayout::Tree;
  e = LayoutPageEnabling(o);
  EXPECT_TRUE(e.TreeSymbols);
  EXPECT_FALSE(e.ShowEmptyDirs);
  EXPECT_TRUE(e.ColumnsNoteVisible);
  o.ListStyle = TListLayout::FoldersOnly;
  e = LayoutPageEnabling(o);
  EXPECT_FALSE(e.TreeSymbols);
  EXPECT_TRUE(e.ShowEmptyDirs && e.ColumnsNoteVisible);
}

}  // namespace
}  // namespace lw
