// The workbook model and the save's effects on it: cells, styles, width conversion, row
// heights, merges, and what a failed save leaves behind.

#include "export/excel/LmExcel.h"
#include "platform/TextMetrics.h"

#include "XlsxTestSupport.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace lw {
namespace {

/// Known metrics: every digit and character 7 px wide, a 20 px line at any size.
class FixedMetrics : public TextMetrics {
 public:
  int MaxDigitWidth(const FontChoice&) override { return 7; }
  int LineHeight(const FontChoice&) override { return 20; }
  int TextWidth(const FontChoice&, std::string_view t) override { return 7 * static_cast<int>(t.size()); }
  // At least one character per line and at least one line, so an empty text still measures 20 px;
  // e.g. 70 px holds 10 characters, and 20 of them take 40 px.
  int WrappedTextHeight(const FontChoice&, std::string_view t, int widthPx) override {
    // Kept so a test can check the width a wrapped cell was measured with.
    LastWrapWidth = widthPx;
    const int perLine = std::max(1, widthPx / 7);
    return 20 * std::max(1, (static_cast<int>(t.size()) + perLine - 1) / perLine);
  }
  int LastWrapWidth = 0;
};

TEST(LmExcelModelTest, GetCellCreatesOnceAndKnowsItsOwners) {
  TLmExcelWorkbook book(std::make_shared<FixedMetrics>());
  TLmExcelSheet& sheet = book.Sheets.Add();
  // Column first, then row, both zero-based.
  TLmExcelCell& cell = sheet.GetCell(3, 7);
  // A second call returns the same cell object instead of a new one.
  EXPECT_EQ(&sheet.GetCell(3, 7), &cell);
  EXPECT_EQ(cell.Col(), 3);
  EXPECT_EQ(cell.Row()->Index(), 7);
  EXPECT_EQ(cell.Row()->Sheet(), &sheet);
  EXPECT_EQ(sheet.Workbook(), &book);
  sheet.GetCell(1, 7);  // filled out of order, still one row
  EXPECT_EQ(sheet.RowCount(), 1);
  // Negative coordinates throw instead of creating a cell.
  EXPECT_THROW(sheet.GetCell(-1, 0), std::out_of_range);
  EXPECT_THROW(sheet.GetCell(0, -1), std::out_of_range);
}

TEST(LmExcelModelTest, ValueTypeFollowsTheValue) {
  TLmExcelCell cell;
  // A new cell counts as an empty string; setting "" makes it non-empty while keeping the string
  // type.
  EXPECT_EQ(cell.ValueType(), evtString);
  EXPECT_TRUE(cell.IsEmpty());
  cell.SetValue("");
  EXPECT_EQ(cell.ValueType(), evtString);
  EXPECT_FALSE(cell.IsEmpty());
  cell.SetValue(true);
  EXPECT_EQ(cell.ValueType(), evtBoolean);
  cell.SetValue(12);
  EXPECT_EQ(cell.ValueType(), evtNumber);
  // 2^40 is exact in a double, so this 64-bit integer is stored as a double without loss.
  cell.SetValue(std::int64_t{1} << 40);
  EXPECT_EQ(std::get<double>(cell.Value()), 1099511627776.0);
  cell.SetValue(TLmExcelValue{std::string("x")});
  EXPECT_EQ(cell.ValueType(), evtString);
}

TEST(LmExcelModelTest, DerivedStylesAndUserFormatIds) {
  TLmExcelWorkbook book(std::make_shared<FixedMetrics>());
  TLmExcelStyle& base = book.Styles.Add();
  base.Font.Bold = true;
  TLmExcelStyle& a = book.Styles.GetNumStyle(base, nfUser, "0.0");
  TLmExcelStyle& b = book.Styles.GetNumStyle(base, nfUser, "0.0");
  TLmExcelStyle& c = book.Styles.GetNumStyle(base, nfUser, "dd.mm.yyyy");
  TLmExcelStyle& d = book.Styles.GetNumStyle(base, nfUser, "DD.MM.YYYY");
  TLmExcelStyle& e = book.Styles.GetNumStyle(base, nfDate1, "");
  TLmExcelStyle& red = book.Styles.GetFontColorStyle(a, ExcelRGB(255, 0, 0));
  // Ids and indices are assigned by Renumber, so they are only read after it.
  book.Styles.Renumber();
  // User masks are numbered from 1000 in order of first use, and equal masks share an id.
  EXPECT_EQ(a.NumFmtUserId(), 1000);
  EXPECT_EQ(b.NumFmtUserId(), 1000);
  EXPECT_EQ(c.NumFmtUserId(), 1001);
  EXPECT_EQ(d.NumFmtUserId(), 1001);  // masks compare without regard to case
  EXPECT_EQ(e.NumFmt, nfDate1);
  // nfDate1 is the built-in id 14, the NumFmtId the export tests expect on date cells.
  EXPECT_EQ(ExcelNumFmtToID(e.NumFmt), 14);
  EXPECT_TRUE(red.Font.Bold);
  EXPECT_EQ(red.Font.Color, ExcelRGB(255, 0, 0));
  // The colour copy keeps a's bold font and number mask; only the colour differs.
  EXPECT_EQ(red.NumFmtMask(), "0.0");
  EXPECT_EQ(red.Index(), 6);
  // Four user requests, but only two distinct masks.
  EXPECT_EQ(book.Styles.UserNumFormats().size(), 2u);
}

TEST(LmExcelModelTest, FieldAlignmentMapsToCellAlignment) {
  EXPECT_EQ(AlignmentToHAlignment(taRightJustify), haRight);
  EXPECT_EQ(AlignmentToHAlignment(taCenter), haCenter);
  EXPECT_EQ(AlignmentToHAlignment(taLeftJustify), haLeft);
}

TEST(LmExcelModelTest, WidthConversionUsesStyleZero) {
  TLmExcelWorkbook book(std::make_shared<FixedMetrics>());
  // The digit width comes from style 0's font, so both conversions throw while the book has no
  // style.
  EXPECT_THROW(book.PxToCw(64), std::out_of_range);
  EXPECT_THROW(book.CwToPx(8.43), std::out_of_range);
  book.Styles.Add();
  // (64 − 5) / 7 = 8.43 after rounding to two places, and 5 px gives 0. The way back adds no
  // padding: 8.43 × 7 ≈ 59 px, 10 × 7 = 70 px.
  EXPECT_DOUBLE_EQ(book.PxToCw(64), 8.43);
  EXPECT_DOUBLE_EQ(book.PxToCw(5), 0);
  EXPECT_EQ(book.CwToPx(8.43), 59);
  EXPECT_EQ(book.CwToPx(10), 70);
}

TEST(LmExcelModelTest, RowHeightsFitTheTallestCell) {
  test::TestDir dir;
  auto metrics = std::make_shared<FixedMetrics>();
  TLmExcelWorkbook book(metrics);
  book.Styles.Add();
  TLmExcelStyle& wrap = book.Styles.Add();
  wrap.WordWrap = true;
  TLmExcelSheet& sheet = book.Sheets.Add();
  TLmExcelColGroup& group = sheet.ColGroups.emplace_back();
  group.ColMin = 1;
  group.ColMax = 2;
  group.WidthCW = 5;  // 5 * 7 + ... = 37 px per column
  sheet.GetCell(0, 0).SetValue("plain, unstyled");
  TLmExcelCell& wrapped = sheet.GetCell(0, 1);
  wrapped.SetValue(std::string(20, 'w'));
  wrapped.Style = &wrap;
  // The span sums the two 5-character columns to 10, i.e. CwToPx(10) = 70 px, where FixedMetrics
  // fits 10 characters per line.
  wrapped.ColSpan = 2;  // wraps across both columns: 10 characters per line
  TLmExcelCell& emptyWrapped = sheet.GetCell(0, 2);
  emptyWrapped.Style = &wrap;
  sheet.GetRow(3).AutoHeight = false;
  sheet.GetRow(3).HeightPt = 33;
  sheet.GetRow(4);  // no cells

  book.SaveToFile(dir / "h.xlsx");
  // A 20 px line is 15 pt at 72/96, times 1.13: 16.95 pt per line.
  const double line = 20 * 72.0 / 96.0 * 1.13;
  // Unstyled plain text takes a single line.
  EXPECT_DOUBLE_EQ(sheet.FindRow(0)->HeightPt, line);
  EXPECT_EQ(metrics->LastWrapWidth, book.CwToPx(10));
  EXPECT_DOUBLE_EQ(sheet.FindRow(1)->HeightPt, 2 * line);
  // An empty wrapped cell still measures one line.
  EXPECT_DOUBLE_EQ(sheet.FindRow(2)->HeightPt, line);
  // With AutoHeight off the set height stays.
  EXPECT_DOUBLE_EQ(sheet.FindRow(3)->HeightPt, 33);
  // A row with nothing to measure keeps the default height instead of collapsing to 0.
  EXPECT_DOUBLE_EQ(sheet.FindRow(4)->HeightPt, -1);

  // Column A is 35 px, 5 characters per line, so 5000 characters need 1000 lines and the height is
  // clipped.
  sheet.GetCell(0, 5).SetValue(std::string(5000, 'w'));
  sheet.GetCell(0, 5).Style = &wrap;
  book.SaveToFile(dir / "h.xlsx");
  EXPECT_DOUBLE_EQ(sheet.FindRow(5)->HeightPt, 409);  // the highest row a sheet allows
}

TEST(LmExcelModelTest, MergesFillTheAreaAndNeverOverlap) {
  test::TestDir dir;
  TLmExcelWorkbook book(std::make_shared<FixedMetrics>());
  TLmExcelStyle& s0 = book.Styles.Add();
  TLmExcelStyle& s1 = book.Styles.Add();
  TLmExcelSheet& sheet = book.Sheets.Add();
  const struct {
    // ColSpan and RowSpan count cells; as the cases show, 0 and 1 both start no merge.
    int x, y, colSpan, rowSpan;
  } origins[] = {
      {0, 4, 3, 0},  // A5:C5
      {0, 0, 1, 1},  // no merge
      {0, 1, 0, 0},  // no merge
      {4, 0, 2, 3},  // E1:F3
      {5, 2, 2, 0},  // F3 lies inside E1:F3: starts no merge
      {3, 1, 2, 0},  // D2:E2 would overlap E1:F3: dropped
  };
  for (const auto& o : origins) {
    TLmExcelCell& c = sheet.GetCell(o.x, o.y);
    c.ColSpan = o.colSpan;
    c.RowSpan = o.rowSpan;
    c.Style = &s1;
    c.SetValue("o");
  }
  sheet.GetCell(1, 4).SetValue("hidden under the merge");
  sheet.GetCell(1, 4).Style = &s0;
  book.SaveToFile(dir / "m.xlsx");
  // Only the accepted merges are recorded; the F3 and D2:E2 origins appear in none.
  EXPECT_EQ(sheet.MergeCells(), (std::vector<std::string>{"E1:F3", "A5:C5"}));
  // Covered cells exist as empty cells with the origin's style: B5's own text and style s0 are
  // gone.
  for (const char* ref : {"B5", "C5"}) {
    const int x = ref[0] - 'A';
    const TLmExcelCell* filler = sheet.FindRow(4)->FindCell(x);
    ASSERT_NE(filler, nullptr) << ref;
    EXPECT_EQ(filler->Style, &s1) << ref;
    EXPECT_TRUE(filler->IsEmpty()) << ref;
  }
  EXPECT_NE(sheet.FindRow(2)->FindCell(4), nullptr);  // E3 filled
  const std::string xml = test::ReadZipEntries(dir / "m.xlsx")["xl/worksheets/sheet1.xml"];
  // The filler is written without a value, carrying the origin's style index 1.
  EXPECT_NE(xml.find("<c r=\"B5\" s=\"1\" />"), std::string::npos);
}

TEST(LmExcelModelTest, AssignCopiesDeeplyAndMapsStyles) {
  TLmExcelWorkbook source(std::make_shared<FixedMetrics>());
  TLmExcelStyle& s = source.Styles.Add();
  s.Font.Italic = true;
  TLmExcelSheet& sheet = source.Sheets.Add();
  sheet.Caption = "Copy";
  sheet.GetCell(1, 1).SetValue(2.5);
  sheet.GetCell(1, 1).Style = &s;
  TLmExcelWorkbook copy(std::make_shared<FixedMetrics>());
  copy.Assign(source);
  ASSERT_EQ(copy.Sheets.Count(), 1);
  TLmExcelCell& cell = copy.Sheets[0].GetCell(1, 1);
  EXPECT_EQ(std::get<double>(cell.Value()), 2.5);
  // The copied cell points at the copy's own style, not the source's.
  EXPECT_EQ(cell.Style, &copy.Styles[0]);
  EXPECT_TRUE(cell.Style->Font.Italic);
  // Owner links lead to the copy, so it saves on its own.
  EXPECT_EQ(cell.Row()->Sheet()->Workbook(), &copy);
  test::TestDir dir;
  EXPECT_NO_THROW(copy.SaveToFile(dir / "copy.xlsx"));
}

TEST(LmExcelModelTest, SaveRefusesAModelItCannotWrite) {
  test::TestDir dir;
  TLmExcelWorkbook book(std::make_shared<FixedMetrics>());
  book.Styles.Add();
  EXPECT_THROW(book.SaveToFile(dir / "none.xlsx"), std::logic_error);  // no sheet
  TLmExcelWorkbook other(std::make_shared<FixedMetrics>());
  TLmExcelStyle& foreign = other.Styles.Add();
  book.Sheets.Add().GetCell(0, 0).Style = &foreign;
  // A cell styled from another workbook is refused before any file is created.
  EXPECT_THROW(book.SaveToFile(dir / "foreign.xlsx"), std::logic_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "foreign.xlsx"));
}

TEST(LmExcelModelTest, SheetNamesStayAcceptableAndUnique) {
  test::TestDir dir;
  TLmExcelWorkbook book(std::make_shared<FixedMetrics>());
  book.Styles.Add();
  book.Sheets.Add().Caption = "Tabelle 2";
  // A sheet without caption is named by its position, which clashes with the first sheet's caption
  // and so gets " (2)"; the '/' in "a/b" becomes '_'.
  book.Sheets.Add();  // would be "Tabelle 2" as well
  book.Sheets.Add().Caption = "a/b";
  book.SaveToFile(dir / "n.xlsx");
  const std::string xml = test::ReadZipEntries(dir / "n.xlsx")["xl/workbook.xml"];
  EXPECT_NE(xml.find("name=\"Tabelle 2\" sheetId=\"1\""), std::string::npos);
  EXPECT_NE(xml.find("name=\"Tabelle 2 (2)\" sheetId=\"2\""), std::string::npos);
  EXPECT_NE(xml.find("name=\"a_b\" sheetId=\"3\""), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Saving: progress, and what a failure leaves behind.

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  // Sorted, so comparisons don't depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

// Adds style 0 and one sheet; each row gets a text in A and its number as a number in B.
void FillRows(TLmExcelWorkbook& book, int rows) {
  book.Styles.Add();
  TLmExcelSheet& sheet = book.Sheets.Add();
  for (int y = 0; y < rows; ++y) {
    sheet.GetCell(0, y).SetValue("row " + std::to_string(y));
    sheet.GetCell(1, y).SetValue(y);
  }
}

TEST(LmExcelSaveTest, ProgressCountsEveryRowTwice) {
  test::TestDir dir;
  TLmExcelWorkbook book(std::make_shared<FixedMetrics>());
  FillRows(book, 5000);
  std::int64_t max = -1, last = 0, calls = 0;
  book.OnProgressStart = [&](TLmExcelWorkbook&, std::int64_t m) { max = m; };
  book.OnProgress = [&](TLmExcelWorkbook&, std::int64_t p) {
    EXPECT_EQ(p, last + 1);
    last = p;
    ++calls;
  };
  book.SaveToFile(dir / "p.xlsx");
  // Two steps per row: 5000 rows give 10000 calls, each exactly one higher than the last.
  EXPECT_EQ(max, 10000);
  EXPECT_EQ(calls, 10000);
}

TEST(LmExcelSaveTest, AnAbandonedSaveLeavesTheOldFileUntouched) {
  test::TestDir dir;
  const std::string target = dir.WriteFile("list.xlsx", "the previous export");
  TLmExcelWorkbook book(std::make_shared<FixedMetrics>());
  // 50000 rows give 100000 steps, so the throw at 75000 falls in the second half.
  FillRows(book, 50000);
  // The handler stops the save while the worksheet is being compressed into the archive.
  book.OnProgress = [](TLmExcelWorkbook&, std::int64_t p) {
    if (p == 75000) throw std::runtime_error("cancelled");
  };
  EXPECT_THROW(book.SaveToFile(target), std::runtime_error);
  // The old file is untouched and no temporary file remains beside it.
  EXPECT_EQ(dir.ReadFile("list.xlsx"), "the previous export");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"list.xlsx"});

  // Without an existing file nothing is left at all.
  EXPECT_THROW(book.SaveToFile(dir / "new.xlsx"), std::runtime_error);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"list.xlsx"});

  // A later save replaces the file whole.
  book.OnProgress = nullptr;
  book.SaveToFile(target);
  // One sheet gives eight package entries.
  EXPECT_EQ(test::ReadZipEntries(target).size(), 8u);
}

TEST(LmExcelSaveTest, UnwritableDestinationsReportTheReason) {
  test::TestDir dir;
  TLmExcelWorkbook book(std::make_shared<FixedMetrics>());
  FillRows(book, 3);
  dir.MakeDir("folder");
  // A path in a missing folder, and a path that is an existing folder.
  const std::string cases[] = {dir / "missing/list.xlsx", dir / "folder"};
  for (const auto& path : cases) {
    try {
      book.SaveToFile(path);
      ADD_FAILURE() << "saved to " << path;
    } catch (const TLmExcelSaveError& e) {
      // The error carries the path it was given and a non-empty message.
      EXPECT_EQ(e.FileName(), path);
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"folder"});
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

/// Two sheets of listing-like rows with what crosses rows: a merge reaching down past the
/// rows written so far, wrapped texts, texts repeated on both sheets, a row style.
void FillTwoSheets(TLmExcelWorkbook& book, std::vector<TLmExcelSheet*>& sheets) {
  // Adds only style 0, a wrapped style 1 and two sheets with columns 1 to 3 six characters wide;
  // the rows come from FillRowsOf.
  book.Styles.Add();
  book.Styles.Add().WordWrap = true;
  for (int s = 0; s < 2; ++s) {
    TLmExcelSheet& sheet = book.Sheets.Add();
    sheets.push_back(&sheet);
    TLmExcelColGroup& group = sheet.ColGroups.emplace_back();
    group.ColMin = 1;
    group.ColMax = 3;
    group.WidthCW = 6;
  }
}

// Texts repeat every 7 rows, so shared strings are reused; every fifth row starts a wrapped cell
// in C spanning three rows; every eleventh row gets a row style.
void FillRowsOf(TLmExcelSheet& sheet, TLmExcelWorkbook& book, int from, int to) {
  for (int y = from; y < to; ++y) {
    sheet.GetCell(0, y).SetValue("file " + std::to_string(y % 7));
    sheet.GetCell(1, y).SetValue(y * 1.5);
    if (y % 5 == 0) {
      TLmExcelCell& header = sheet.GetCell(2, y);
      header.SetValue(std::string(30, 'w'));
      header.Style = &book.Styles[1];
      header.RowSpan = 3;  // reaches into rows not yet filled
    }
    if (y % 11 == 0) sheet.GetRow(y).Style = &book.Styles[0];
  }
}

TEST(LmExcelStreamTest, FlushedRowsGiveTheSamePackageAsOneSave) {
  test::TestDir dir;
  auto metrics = std::make_shared<FixedMetrics>();

  TLmExcelWorkbook whole(metrics);
  std::vector<TLmExcelSheet*> wholeSheets;
  FillTwoSheets(whole, wholeSheets);
  FillRowsOf(*wholeSheets[0], whole, 0, 40);
  FillRowsOf(*wholeSheets[1], whole, 0, 12);
  whole.SaveToFile(dir / "whole.xlsx");

  TLmExcelWorkbook streamed(metrics);
  std::vector<TLmExcelSheet*> sheets;
  FillTwoSheets(streamed, sheets);
  // Filled and flushed a few rows at a time, as an export does.
  for (int y = 0; y < 40; y += 3) {
    FillRowsOf(*sheets[0], streamed, y, std::min(y + 3, 40));
    sheets[0]->FlushRows(y + 1);
  }
  EXPECT_EQ(sheets[0]->WrittenRows(), 40);
  EXPECT_EQ(sheets[0]->RowCount(), 0);
  EXPECT_EQ(sheets[0]->FindRow(10), nullptr);
  // A flushed row can no longer be reached.
  EXPECT_THROW(sheets[0]->GetCell(0, 10), std::logic_error);
  FillRowsOf(*sheets[1], streamed, 0, 12);
  // Flushing the second sheet closes the first, so even rows past those written are refused there.
  sheets[1]->FlushRows(6);  // closes the first sheet
  EXPECT_THROW(sheets[0]->GetCell(0, 45), std::logic_error);
  EXPECT_EQ(sheets[0]->RowCount(), 0);
  streamed.SaveToFile(dir / "streamed.xlsx");

  const auto expected = test::ReadZipEntries(dir / "whole.xlsx");
  const auto written = test::ReadZipEntries(dir / "streamed.xlsx");
  // Ten entries for two sheets, compared part by part.
  ASSERT_EQ(expected.size(), 10u);
  for (const auto& [name, text] : expected) EXPECT_EQ(written.at(name), text) << name;
  // The merges stay known after their rows were flushed.
  EXPECT_EQ(sheets[0]->MergeCells(), wholeSheets[0]->MergeCells());

  // Saving again gives the same package; the flushed rows are not needed for it.
  streamed.SaveToFile(dir / "again.xlsx");
  EXPECT_EQ(test::ReadZipEntries(dir / "again.xlsx"), written);
}

TEST(LmExcelStreamTest, TemporaryDataThatCannotBeWrittenFailsTheSave) {
  test::TestDir dir;
  const std::string target = dir.WriteFile("list.xlsx", "the previous export");
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string keep = oldTmp ? oldTmp : "";
  setenv("TMPDIR", (dir / "missing").c_str(), 1);
  TLmExcelWorkbook book(std::make_shared<FixedMetrics>());
  FillRows(book, 20);
  TLmExcelSheet& sheet = book.Sheets[0];
  // The temporary data can't be created while TMPDIR names a missing folder.
  EXPECT_THROW(sheet.FlushRows(10), TLmExcelSaveError);
  // Restored at once so the later steps and other tests see the original setting.
  if (oldTmp) setenv("TMPDIR", keep.c_str(), 1);
  else unsetenv("TMPDIR");
  // Once failed, rows are dropped unseen and the save reports the same failure.
  EXPECT_NO_THROW(sheet.FlushRows(15));
  // After the failure rows are dropped without writing: of 20 rows, 15 to 19 remain.
  EXPECT_EQ(sheet.RowCount(), 5);
  try {
    book.SaveToFile(target);
    ADD_FAILURE() << "saved";
  } catch (const TLmExcelSaveError& e) {
    EXPECT_EQ(e.FileName(), target);
    // The save reports the earlier failure, ENOENT, under the target's path.
    EXPECT_EQ(e.SystemError(), ENOENT);
  }
  // The old file is kept and nothing is left beside it.
  EXPECT_EQ(dir.ReadFile("list.xlsx"), "the previous export");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"list.xlsx"});
}

}  // namespace
}  // namespace lw
