#include "foundation/StringTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "foundation/LmMemIniFile.h"

namespace lw {
namespace {

std::vector<std::string> Column(const TStringTable& t, int col) {
  std::vector<std::string> out;
  for (std::int64_t r = 0; r < t.RowCount(); ++r) out.emplace_back(t.GetCell(col, r, "<none>"));
  return out;
}

TEST(StringTableTest, CellsGrowRowsAndReadDefaults) {
  TStringTable t;
  t.SetCell(2, 3, "x");
  EXPECT_EQ(t.RowCount(), 4);
  EXPECT_EQ(t.ColCount(), 3);
  EXPECT_EQ(t.GetCell(2, 3), "x");
  EXPECT_FALSE(t.GetLine(0));  // rows before it are absent
  EXPECT_EQ(t.GetCell(0, 0, "def"), "def");
  EXPECT_EQ(t.GetCell(1, 3, "def"), "def");   // absent cell before the set one
  EXPECT_EQ(t.GetCell(5, 3, "def"), "def");   // beyond the row's length
  EXPECT_EQ(t.GetCell(-1, 3, "def"), "def");  // negative column
  EXPECT_EQ(t.GetCell(0, -1, "def"), "def");  // negative row
  EXPECT_EQ(t.GetCell(0, 99, "def"), "def");  // beyond the table
  t.SetCell(1, 3, "");
  EXPECT_EQ(t.GetCell(1, 3, "def"), "");  // present and empty is not absent
  t.SetCell(2, 3, "longer value");
  t.SetCell(0, 3, "first");
  EXPECT_EQ(t.GetLine(3).Cell(2), "longer value");
  EXPECT_EQ(t.GetCell(0, 3), "first");
  t.SetCell(-1, 0, "ignored");
  t.SetCell(0, -1, "ignored");
  EXPECT_EQ(t.RowCount(), 4);
  t.Clear();
  EXPECT_EQ(t.RowCount(), 0);
  EXPECT_EQ(t.ColCount(), 0);
}

TEST(StringTableTest, SharedRepeatsAndLongValuesStayCorrect) {
  TStringTable t;
  const std::string folder = "/home/user/Dokumente/Projekte/2024";
  const std::string huge(70000, 'h');
  for (int r = 0; r < 5; ++r) {
    t.SetCell(0, r, folder);
    t.SetCell(1, r, "Datei" + std::to_string(r));
  }
  t.SetCell(2, 1, huge);
  t.SetCell(3, 1, "after the long one");
  t.SetCell(0, 2, "/other");  // overwriting a shared cell affects only that cell
  EXPECT_EQ(Column(t, 0), (std::vector<std::string>{folder, folder, "/other", folder, folder}));
  EXPECT_EQ(t.GetCell(2, 1), huge);
  EXPECT_EQ(t.GetCell(3, 1), "after the long one");
  // A cell set from a view of the same row.
  t.SetCell(4, 3, t.GetCell(1, 3));
  t.SetCell(1, 3, t.GetCell(0, 3));
  EXPECT_EQ(t.GetCell(4, 3), "Datei3");
  EXPECT_EQ(t.GetCell(1, 3), folder);

  TStringTable copy;
  copy.Assign(t);
  t.Clear();
  EXPECT_EQ(copy.GetCell(2, 1), huge);
  EXPECT_EQ(copy.GetCell(0, 4), folder);
  EXPECT_EQ(copy.ColCount(), 5);
}

TEST(StringTableTest, AddDeleteColAndSearch) {
  TStringTable t;
  EXPECT_EQ(t.Add({"a", "Bericht.PDF", "x"}), 0);
  EXPECT_EQ(t.Add({"b"}), 1);
  EXPECT_EQ(t.Add({"c", "bericht.pdf", "y", "z"}), 2);
  EXPECT_EQ(t.Add(std::vector<std::string>{}), 3);
  EXPECT_TRUE(t.GetLine(3));  // an empty row is present
  bool end = false;
  EXPECT_EQ(t.IndexOf("BERICHT.pdf", 1, end), 0);
  EXPECT_FALSE(end);
  EXPECT_EQ(t.IndexOf("BERICHT.pdf", 1, end, 1), 2);
  EXPECT_FALSE(end);
  EXPECT_EQ(t.IndexOf("nothing", 1, end), -1);
  EXPECT_TRUE(end);
  EXPECT_EQ(t.IndexOfPart("RICHT", 1, end, 1), 2);
  EXPECT_EQ(t.IndexOf("", 5, end), 0);  // absent cells read as empty

  t.DeleteCol(1);
  t.DeleteCol(-1);
  t.DeleteCol(10);
  EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"a", "b", "c", "<none>"}));
  EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"x", "<none>", "y", "<none>"}));
  EXPECT_EQ(Column(t, 2), (std::vector<std::string>{"<none>", "<none>", "z", "<none>"}));
  EXPECT_EQ(t.ColCount(), 4);  // not reduced
}

TEST(StringTableTest, CsvLines) {
  TStringTable t;
  t.Add({"plain", "semi;colon", "quote\"d", "", "line\r\nbreak"});
  t.Add({"only"});
  EXPECT_EQ(t.LineToCSV(0), "plain;\"semi;colon\";\"quote\"\"d\";;\"line\r\nbreak\"");
  EXPECT_EQ(t.LineToCSV(1), "only;;;;");  // every column up to ColCount
  EXPECT_EQ(t.LineToCSV(7), ";;;;");
  EXPECT_EQ(t.LineToCSV(0, ',', true), "plain,semi;colon,\"quote\"\"d\",,line\\nbreak");
  TStringTable back;
  back.LineFromCSV(t.LineToCSV(0));
  for (int c = 0; c < 5; ++c) EXPECT_EQ(back.GetCell(c, 0), t.GetCell(c, 0)) << c;

  struct Case {
    const char* text;
    std::vector<std::string> cells;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a;", {"a", ""}},
      {";", {"", ""}},
      {"\"a;b\";c", {"a;b", "c"}},
      {"\"\"\"\"", {"\""}},
      {"\"abc", {"abc"}},           // unterminated quote takes the rest
      {"\"ab\"cd;e", {"abcd", "e"}},  // text after the closing quote is kept
      {"a\"b;c", {"a\"b", "c"}},    // a quote inside an unquoted field is literal
  };
  for (const auto& c : cases) {
    TStringTable p;
    p.LineFromCSV(c.text);
    ASSERT_EQ(p.RowCount(), 1) << c.text;
    EXPECT_EQ(p.GetLine(0).CellCount(), static_cast<int>(c.cells.size())) << c.text;
    for (std::size_t i = 0; i < c.cells.size(); ++i)
      EXPECT_EQ(p.GetCell(static_cast<int>(i), 0), c.cells[i]) << c.text;
  }
}

TEST(StringTableTest, WholeTableCsvText) {
  TStringTable t;
  t.Add({"a#b", "c|d"});
  t.Add({"e", ""});
  const std::string text = t.SaveToCSV();
  EXPECT_EQ(text, "#a##b;c|d#|e;");
  TStringTable back;
  back.Add({"stale"});
  back.LoadFromCSV(text);
  EXPECT_EQ(Column(back, 0), (std::vector<std::string>{"a#b", "e"}));
  EXPECT_EQ(Column(back, 1), (std::vector<std::string>{"c|d", ""}));
}

TEST(StringTableTest, IniFormWithProgress) {
  TLmMemIniFile ini("");
  ini.WriteString("Table", "Stale", "1");
  TStringTable t;
  for (int r = 0; r < 20; ++r) t.Add({"row" + std::to_string(r), " blank at ends "});
  t.SaveToIni(ini, "Table");
  EXPECT_FALSE(ini.ValueExists("Table", "Stale"));
  EXPECT_EQ(ini.ReadString("Table", "Count", ""), "20");
  EXPECT_EQ(ini.ReadString("Table", "0", ""), "row0;\" blank at ends \"");

  TStringTable back;
  std::vector<std::int64_t> progress;
  back.OnLoadProgressStart = [&](std::int64_t count) { progress.push_back(-count); };
  back.OnLoadProgress = [&](std::int64_t pos) { progress.push_back(pos); };
  back.LoadFromIni(ini, "Table");
  EXPECT_EQ(back.RowCount(), 20);
  EXPECT_EQ(back.GetCell(1, 19), " blank at ends ");  // survives the INI's trimming
  // r * 100 / 20 is a multiple of 10 for every even r.
  EXPECT_EQ(progress, (std::vector<std::int64_t>{-20, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));

  // Loading stops at the first missing key; an empty value still counts.
  TLmMemIniFile gaps("");
  gaps.SetText("[T]\nCount=9\n0=a\n1=\n2=c\n4=e\n");
  back.LoadFromIni(gaps, "T");
  EXPECT_EQ(Column(back, 0), (std::vector<std::string>{"a", "<none>", "c"}));
}

TEST(StringTableTest, SortByContentType) {
  TStringTable t;
  const std::vector<std::string> sizes = {"999", "1.234", "", "12", "x", "1.234.567"};
  for (std::size_t i = 0; i < sizes.size(); ++i) t.Add({sizes[i], "Datei" + std::to_string(i)});
  t.Sort({0}, noFirst, true, {ctInteger});
  EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"", "x", "12", "999", "1.234", "1.234.567"}));
  t.Sort({0}, noFirst, false, {ctInteger});
  const auto desc = Column(t, 0);
  EXPECT_EQ(std::vector<std::string>(desc.begin() + 2, desc.end()),
            (std::vector<std::string>{"1.234.567", "1.234", "999", "12"}));
  EXPECT_TRUE((desc[0] == "" && desc[1] == "x") || (desc[0] == "x" && desc[1] == ""));
  t.Sort({0}, noLast, true, {ctInteger});
  EXPECT_EQ(Column(t, 0)[2], "1.234");
  EXPECT_TRUE(Column(t, 0)[4].empty() || Column(t, 0)[4] == "x");
  EXPECT_EQ(t.SortColumns, std::vector<int>{0});
  EXPECT_EQ(t.SortNullOrder, noLast);

  t.Sort({1}, noAuto, true, {});  // missing content types mean text
  EXPECT_EQ(Column(t, 1)[0], "Datei0");
  TStringTable names;
  for (const char* n : {"Datei10", "datei2", "Datei1", "Ärger", "Apfel"}) names.Add({n});
  names.Sort({0}, noAuto, true, {ctString});
  EXPECT_EQ(Column(names, 0),
            (std::vector<std::string>{"Apfel", "Ärger", "Datei1", "datei2", "Datei10"}));
  names.Sort({0}, noAuto, false, {ctString});
  EXPECT_EQ(Column(names, 0)[0], "Datei10");
}

TEST(StringTableTest, SortByTwoKeysMatchesPairwiseComparison) {
  const FormatSettings fs = FormatSettings::German();
  std::mt19937 rng(7);
  TStringTable t;
  for (int r = 0; r < 3000; ++r) {
    const std::string folder = "/data/Ordner" + std::to_string(rng() % 12);
    const std::string name = (rng() % 2 ? "bild" : "Bild") + std::to_string(rng() % 200) + ".jpg";
    t.Add({folder, name});
  }
  for (const bool ascending : {true, false}) {
    t.Sort({0, 1}, noAuto, ascending, {ctString, ctString}, fs);
    for (std::int64_t r = 0; r + 1 < t.RowCount(); ++r) {
      int c = CompareContent(t.GetCell(0, r), t.GetCell(0, r + 1), ctString, noAuto, ascending, fs);
      if (c == 0)
        c = CompareContent(t.GetCell(1, r), t.GetCell(1, r + 1), ctString, noAuto, ascending, fs);
      ASSERT_LE(c, 0) << "row " << r;
    }
  }
}

TEST(StringTableTest, PrefixedKeyComparesAsTheJoinedPath) {
  // Column 0 a size that ties often, 1 the folder, 2 the name; the second key joins 1 and 2.
  const FormatSettings fs = FormatSettings::German();
  std::mt19937 rng(11);
  const std::vector<std::string> folders = {"/", "/x", "/x-y", "/x/", "/X10", "/X9", "/a b"};
  const std::vector<std::string> names = {"a", "b.dat", "x", "Y", "10", "9", ""};
  TStringTable t;
  for (int r = 0; r < 400; ++r)
    t.Add({std::to_string(rng() % 3), folders[rng() % folders.size()], names[rng() % names.size()]});
  auto joined = [&](std::int64_t r) {
    std::string path(t.GetCell(1, r));
    if (path.back() != '/') path += '/';
    return path + std::string(t.GetCell(2, r));
  };
  for (const bool ascending : {true, false}) {
    t.Sort({0, 2}, noAuto, ascending, {ctInteger, ctString}, fs, {-1, 1});
    for (std::int64_t r = 0; r + 1 < t.RowCount(); ++r) {
      int c = CompareContent(t.GetCell(0, r), t.GetCell(0, r + 1), ctInteger, noAuto, ascending, fs);
      if (c == 0) c = CompareContent(joined(r), joined(r + 1), ctString, noAuto, ascending, fs);
      ASSERT_LE(c, 0) << "row " << r;
    }
  }
  // As the first key too.
  t.Sort({2}, noAuto, true, {ctString}, fs, {1});
  for (std::int64_t r = 0; r + 1 < t.RowCount(); ++r)
    ASSERT_LE(CompareContent(joined(r), joined(r + 1), ctString, noAuto, true, fs), 0) << "row " << r;
}

TEST(StringTableTest, PathFromFolderAndNameSortsExactlyAsTheStoredPath) {
  // Sorting by folder + name (the folder's key kept once per run of rows) must give the very
  // order of sorting the joined paths themselves: digit runs that end at the "/", invalid
  // UTF-8 at either side of it, letters that fold to two, the root, names that are numbers.
  const FormatSettings fs = FormatSettings::German();
  std::mt19937 rng(5);
  const std::vector<std::string> folders = {"/", "/x", "/x-y", "/X10", "/X9", "/a b", "/d\xC3",
                                            "/Stra\xC3\x9F" "e", "/strasse", "/x/007", "/x/7"};
  const std::vector<std::string> names = {"a", "b.dat", "x", "Y", "10", "9", "\xA9z", "007a",
                                          "\xC3\x9F", "ss", "x-y"};
  // A small table, and one big enough to be sorted on two threads.
  for (const int rows : {600, 30000}) {
    TStringTable byPrefix, byPath;
    for (int r = 0; r < rows; ++r) {
      // Rows of one folder come together, as the walk delivers them.
      const std::string& folder = folders[(r / 7) % folders.size()];
      const std::string number = rows > 1000 ? std::to_string(rng() % 5000) : "";
      const std::string name = names[rng() % names.size()] + number;
      const std::string path = (folder == "/" ? folder : folder + "/") + name;
      byPrefix.Add({folder, name});
      byPath.Add({path});
    }
    auto paths = [](const TStringTable& t, bool joined) {
      std::vector<std::string> out;
      for (std::int64_t r = 0; r < t.RowCount(); ++r) {
        if (!joined) {
          out.emplace_back(t.GetCell(0, r));
          continue;
        }
        std::string folder(t.GetCell(0, r));
        out.push_back((folder == "/" ? folder : folder + "/") + std::string(t.GetCell(1, r)));
      }
      return out;
    };
    for (const bool ascending : {true, false}) {
      byPrefix.Sort({1}, noFirst, ascending, {ctString}, fs, {0});
      byPath.Sort({0}, noFirst, ascending, {ctString}, fs);
      EXPECT_EQ(paths(byPrefix, true), paths(byPath, false)) << (ascending ? "ascending" : "descending");
    }
  }
}

// The listing of a large search: one row of seven short cells per file, the folder repeated on
// consecutive rows, filled cell by cell as the walk does. Every cell reads back as written
// (the memory per row is reported by bench/table).
TEST(StringTableTest, ListingRowsFilledCellByCellReadBack) {
  TStringTable t;
  const int rows = 20000;
  auto folder = [](int r) { return "/home/user/Bilder/Urlaub 2023/Tag " + std::to_string(r / 50); };
  for (int r = 0; r < rows; ++r) {
    t.SetCell(0, r, folder(r));
    t.SetCell(1, r, "1");
    t.SetCell(2, r, "IMG_" + std::to_string(10000 + r) + ".JPG");
    t.SetCell(3, r, "3.456.789");
    t.SetCell(4, r, "14.08.2023");
    t.SetCell(5, r, "12:34:56");
    t.SetCell(6, r, std::to_string(3456789 + r));
  }
  ASSERT_EQ(t.RowCount(), rows);
  for (const int r : {0, 49, 50, 12345, rows - 1}) {
    EXPECT_EQ(t.GetCell(0, r), folder(r)) << r;
    EXPECT_EQ(t.GetCell(2, r), "IMG_" + std::to_string(10000 + r) + ".JPG") << r;
    EXPECT_EQ(t.GetCell(6, r), std::to_string(3456789 + r)) << r;
  }
}

// Rows added with AddRow live in shared blocks until a row changes: then all of them move out.
// Every cell must read the same before and after, whatever the change, and a table cleared
// or moved must go on working (with the sanitizers, any row left behind in a freed block shows).
TEST(StringTableTest, RowsAddedInBlocksSurviveEveryKindOfChange) {
  using Cells = std::vector<std::optional<std::string>>;
  auto makeRow = [](int r) {
    Cells cells{"/Daten/Ordner " + std::to_string(r / 100), "1", "Datei " + std::to_string(r) + ".txt",
                std::nullopt, std::to_string(r * 7)};
    if (r % 1000 == 3) cells[3] = std::string(5000 + r % 7, 'x');  // too large for a block
    if (r % 3 == 0) cells.pop_back();
    return cells;
  };
  auto add = [](TStringTable& t, const Cells& cells) {
    std::vector<std::optional<std::string_view>> views;
    for (const auto& c : cells) views.push_back(c ? std::optional<std::string_view>(*c) : std::nullopt);
    return t.AddRow(views);
  };
  auto check = [](const TStringTable& t, const std::vector<Cells>& expected) {
    ASSERT_EQ(t.RowCount(), static_cast<std::int64_t>(expected.size()));
    for (std::size_t r = 0; r < expected.size(); ++r)
      for (std::size_t c = 0; c < 6; ++c) {
        const bool present = c < expected[r].size() && expected[r][c];
        ASSERT_EQ(t.HasCell(static_cast<int>(c), static_cast<std::int64_t>(r)), present) << r << "/" << c;
        if (present) {
          ASSERT_EQ(t.GetCell(static_cast<int>(c), static_cast<std::int64_t>(r)), *expected[r][c]);
        }
      }
  };

  TStringTable t;
  std::vector<Cells> expected;
  for (int r = 0; r < 30000; ++r) {
    expected.push_back(makeRow(r));
    ASSERT_EQ(add(t, expected.back()), r);
  }
  check(t, expected);

  // A changed cell whose new text is a view into another row of the blocks.
  const std::string_view other = t.GetCell(2, 29999);
  expected[5][4] = std::string(other);
  t.SetCell(4, 5, other);
  check(t, expected);
  // Rows added afterwards, a row removed, a column removed.
  for (int r = 30000; r < 30100; ++r) {
    expected.push_back(makeRow(r));
    add(t, expected.back());
  }
  t.DeleteRow(7);
  expected.erase(expected.begin() + 7);
  check(t, expected);

  // A column removed from rows that are still in the blocks; then cleared and filled again.
  TStringTable u;
  std::vector<Cells> inU;
  for (int r = 0; r < 5000; ++r) {
    inU.push_back(makeRow(r));
    add(u, inU.back());
  }
  u.DeleteCol(1);
  for (Cells& cells : inU)
    if (cells.size() > 1) cells.erase(cells.begin() + 1);
  check(u, inU);
  u.Clear();
  inU.clear();
  for (int r = 0; r < 5000; ++r) {
    inU.push_back(makeRow(r + 1));
    add(u, inU.back());
  }
  TStringTable moved(std::move(u));
  check(moved, inU);
  EXPECT_GT(moved.MemoryUsage(), 5000u * 20);
}

// Rows at their limits: the most cells a row can have, texts that fill a row's room so that
// later cells and shared values must go elsewhere, and cells replaced in such rows.
TEST(StringTableTest, RowsAtTheirLimitsReadBack) {
  constexpr int kMax = TStringTable::MaxCols;
  TStringTable t;
  std::vector<std::string> texts;
  for (int c = 0; c < kMax + 3; ++c) texts.push_back("cell " + std::to_string(c) + " of the row");
  std::vector<std::optional<std::string_view>> views(texts.begin(), texts.end());
  // Two equal rows: the second one's cells are all shared references.
  t.AddRow(views);
  t.AddRow(views);
  EXPECT_EQ(t.ColCount(), kMax);  // cells beyond the limit are not stored
  t.SetCell(kMax, 0, "ignored");
  EXPECT_EQ(t.GetLine(0).CellCount(), kMax);
  // Long texts: the first fills most of the row's room, the next ones no longer fit in it.
  const std::string big(12000, 'b'), bigger(9000, 'c'), huge(40000, 'h');
  views[1] = big;
  views[2] = bigger;
  views[3] = huge;
  t.AddRow(views);
  // Cells replaced and appended in rows of the blocks and in rows of their own.
  t.SetCell(5, 1, bigger);
  t.SetCell(6, 2, big);
  t.SetCell(kMax - 1, 2, "");
  t.Add({"a", std::string_view(huge), "c"});
  t.SetCell(7, 3, big);
  t.SetCell(1, 3, "short");
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < kMax; ++c) {
      std::string expected = texts[static_cast<std::size_t>(c)];
      if (r == 2 && c == 1) expected = big;
      if (r == 2 && c == 2) expected = bigger;
      if (r == 2 && c == 3) expected = huge;
      if (r == 1 && c == 5) expected = bigger;
      if (r == 2 && c == 6) expected = big;
      if (r == 2 && c == kMax - 1) expected.clear();
      ASSERT_EQ(t.GetCell(c, r), expected) << r << "/" << c;
    }
  const std::vector<std::string> row3 = {"a", "short", "c", "<none>", "<none>", "<none>", "<none>", big};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(t.GetCell(c, 3, "<none>"), row3[static_cast<std::size_t>(c)]) << c;
}

// A caller may tell AddRow that a value repeats the row before (the folder of a folder's
// files); the rows read back the same as when the table compares, also after rows moved.
TEST(StringTableTest, ValuesSaidToRepeatTheRowBeforeAreShared) {
  TStringTable told, compared;
  auto folder = [](int r) { return "/Daten/Archiv/Ordner " + std::to_string(r / 10); };
  auto add = [&](TStringTable& t, int r, bool tell) {
    const std::string f = folder(r), name = "Datei " + std::to_string(r);
    const std::optional<std::string_view> cells[] = {std::string_view(f), std::string_view(name)};
    const bool repeats = tell && r % 10 != 0;
    t.AddRow(cells, repeats ? 1u : 0u);
  };
  for (int r = 0; r < 100; ++r) {
    add(told, r, true);
    add(compared, r, false);
  }
  EXPECT_EQ(told.MemoryUsage(), compared.MemoryUsage());
  // Rows sorted: the row before is another one now, and a repeat said afterwards must not
  // reuse the folder the last row had before the sort.
  told.Sort({1}, noFirst, false, {ctString});
  const std::string f(told.GetCell(0, 99)), name = "Datei X";
  ASSERT_NE(f, folder(99));
  const std::optional<std::string_view> cells[] = {std::string_view(f), std::string_view(name)};
  told.AddRow(cells, 1u);
  EXPECT_EQ(told.GetCell(0, 100), f);
  for (std::int64_t r = 0; r < 100; ++r) {
    const std::string cellName(told.GetCell(1, r));
    EXPECT_EQ(told.GetCell(0, r), folder(std::stoi(cellName.substr(6)))) << r;
  }
}

TEST(StringTableTest, CellsOfARowReadTogetherAreTheCellsReadOneByOne) {
  // Texts kept in the row, shared repeats, an absent cell, an empty one and columns out of
  // range on either side, in rows from AddRow and from SetCell.
  TStringTable t;
  const std::string folder = "/home/user/Dokumente/Projekte/2024";
  for (int r = 0; r < 3; ++r) {
    const std::string name = "Datei" + std::to_string(r) + ".txt";
    const std::optional<std::string_view> values[] = {folder, std::nullopt, name, "",
                                                      "14.12.2026"};
    t.AddRow(values, r > 0 ? 1u : 0u);
  }
  t.SetCell(6, 1, "spät");
  t.SetCell(2, 2, "ersetzt");
  const std::vector<int> cols = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 4096, 0};
  for (std::int64_t r = -1; r <= t.RowCount(); ++r) {
    SCOPED_TRACE(r);
    const TStringTable::Row line = t.GetLine(r);
    std::vector<std::string_view> texts(cols.size(), "unset");
    line.Cells(cols, texts);
    for (std::size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(texts[i], line.Cell(cols[i])) << cols[i];
  }
  EXPECT_EQ(t.GetLine(1).Cell(0), folder);
}

}  // namespace
}  // namespace lw
