/*
 * Tests keyed lists with case-insensitive keys: string-to-integer, string-to-boolean and
 * string-to-string, plus plain integer and boolean lists. The string-integer list saves keys
 * "<prefix>N" holding "name;value" and leaves the section's other keys in place. The
 * string-boolean list saves keys "N" holding "flag;name" and replaces the section. Both are read
 * back from INI text with malformed entries.
 */
#include "foundation/KeyedLists.h"

#include <gtest/gtest.h>

#include "foundation/LmMemIniFile.h"

namespace lw {
namespace {

TEST(StringIntListTest, ValuesAndIniForm) {
  TStringIntList list;
  list.Add("Breite", 10);
  // SetValue returns false when it replaced an existing key and true when it added a new one.
  EXPECT_FALSE(list.SetValue("BREITE", 12));  // replaced, letter case ignored
  EXPECT_TRUE(list.SetValue("a;b", -3));      // added; a key may hold ";"
  EXPECT_EQ(list.GetValueDef("breite", 0), 12);
  EXPECT_EQ(list.GetValueDef("missing", 5), 5);
  EXPECT_EQ(list.GetValueDef(1, 0), -3);
  EXPECT_EQ(list.GetValueDef(9, 7), 7);
  EXPECT_EQ(list.IndexOfValue(-3), 1);
  EXPECT_EQ(list.IndexOfValue(99), -1);

  TLmMemIniFile ini("");
  ini.WriteString("S", "Keep", "1");
  list.SaveToIni(ini, "S", "Col");
  EXPECT_EQ(ini.ReadString("S", "Col0", ""), "Breite;12");
  EXPECT_EQ(ini.ReadString("S", "Col1", ""), "a;b;-3");
  EXPECT_EQ(ini.ReadString("S", "Keep", ""), "1");  // the section is not erased

  // Bad entries are skipped, reading stops at the first missing or empty key.
  ini.SetText("[S]\nCol0=x;1\nCol1=no separator\nCol2=y;abc\nCol3=z;;3\nCol4=\nCol5=w;5\n");
  TStringIntList loaded;
  loaded.Add("stale", 0);
  loaded.LoadFromIni(ini, "S", "Col");
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.Strings(0), "x");
  EXPECT_EQ(loaded.Strings(1), "z;");
  EXPECT_EQ(loaded.GetValueDef(1, 0), 3);
}

TEST(StringBoolListTest, IniForm) {
  TStringBoolList list;
  list.Add("Bilder", true);
  list.Add("Texte;Dokumente", false);
  TLmMemIniFile ini("");
  ini.WriteString("Types", "Old", "x");
  list.SaveToIni(ini, "Types");
  // Unlike the integer list, saving replaced the section: "Old" is gone.
  EXPECT_EQ(ini.ReadSectionValues("Types"),
            (std::vector<std::string>{"0=1;Bilder", "1=0;Texte;Dokumente"}));

  // Here the flag comes first and the name is all text after the first ";". "nothing" has no ";"
  // and is skipped, "yes;d" gives true, and the empty key 4 ends reading.
  ini.SetText("[T]\n0=1;a\n1=nothing\n2=0;b;c\n3=yes;d\n4=\n5=1;e\n");
  TStringBoolList loaded;
  loaded.LoadFromIni(ini, "T");
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_TRUE(loaded.GetValue(0));
  EXPECT_EQ(loaded.Strings(1), "b;c");
  EXPECT_FALSE(loaded.GetValue(1));
  EXPECT_TRUE(loaded.GetValue(2));  // any text but "0" is true
  // An index past the end reads as false.
  EXPECT_FALSE(loaded.GetValue(10));
}

TEST(PlainListsTest, IntegerAndBooleanLists) {
  TIntegerList ints;
  for (const int v : {5, 3, 9, 3}) ints.Add(v);
  EXPECT_FALSE(ints.Sorted());
  ints.Sort();
  EXPECT_EQ(ints.Values(), (std::vector<std::int32_t>{3, 3, 5, 9}));
  // DeleteValue removes one occurrence only: a 3 is still at index 0 afterwards, and the count
  // drops to 3.
  EXPECT_TRUE(ints.DeleteValue(3));
  EXPECT_FALSE(ints.DeleteValue(4));
  std::int32_t v = 0;
  EXPECT_TRUE(ints.GetValue(0, v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(ints.GetValue(3, v));
  EXPECT_EQ(ints.GetValueDef(-1, 42), 42);
  TIntegerList copy;
  copy.Assign(ints);
  EXPECT_EQ(copy.Values(), ints.Values());

  TBooleanList flags;
  flags.SetSize(3, true);
  // Setting index 5 grows the list to six entries, and the new entries 3 and 4 are false.
  // SetValue(-1) leaves the count unchanged.
  flags.SetValue(5, true);
  flags.SetValue(-1, true);
  EXPECT_EQ(flags.Count(), 6);
  EXPECT_TRUE(flags.GetValue(2));
  EXPECT_FALSE(flags.GetValue(4));
  EXPECT_FALSE(flags.GetValue(99));

  TStringStrList strs;
  strs.Add("Key", "Wert");
  EXPECT_EQ(strs.GetValueDef("KEY", ""), "Wert");
  EXPECT_EQ(strs.GetValueDef("other", "def"), "def");
}

}  // namespace
}  // namespace lw
