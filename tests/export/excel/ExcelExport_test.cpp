// The Excel export: whole runs through the fake listing into a workbook, read back by a
// spreadsheet reader (openpyxl, LibreOffice when installed) and by a small reader of the
// package's sheet and style parts here.

#include "export/excel/ExcelExport.h"

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <sstream>

#include "XlsxTestSupport.h"
#include "export/ExportFixture.h"
#include "platform/TextMetrics.h"
#include "support/Tools.h"


namespace lw {
namespace {

using test::Data;
using test::Group;

// Splits at each '\n' with getline, so a final newline adds no empty entry and an empty text gives
// no lines; a '\r' before a newline stays part of its line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// What the package says about one cell style.
struct StyleSeen {
  // Built by PackageReader::Style from the font name, a space and the size, then " b", " i", " u"
  // and " strike" for each of those elements the font has, always in that order.
  std::string Font;  // name, size and flags: "Arial 11 b i u s"
  // The font colour's rgb attribute exactly as written, such as "FF0000FF"; empty when the font
  // has no colour element.
  std::string Color;
  std::string Fill;  // "none" or the solid colour
  std::string HAlign;
  std::string VAlign;
  bool Wrap = false;
  // Each side's style attribute in the order left, right, top, bottom, joined by single spaces; a
  // side without a style adds an empty word, so the string always holds three spaces, e.g. "none
  // none thin thin".
  std::string Borders;  // left right top bottom
  // The xf's numFmtId, 0 when the attribute is absent; the tests expect 3 for integer cells and 14
  // for date cells.
  int NumFmtId = 0;
};

/// The cells and styles of the first sheet of a written package.
class PackageReader {
 public:
  // A part missing from the archive comes back from the entry map as an empty string, so its
  // document stays empty and every lookup in it yields pugixml's null node, whose attributes read
  // as "" or the given default; Ok only tells whether the archive had any entry at all.
  explicit PackageReader(const std::string& path) {
    auto entries = test::ReadZipEntries(path);
    Ok = !entries.empty();
    FStrings.load_string(entries["xl/sharedStrings.xml"].c_str());
    FStyles.load_string(entries["xl/styles.xml"].c_str());
    FSheet.load_string(entries["xl/worksheets/sheet1.xml"].c_str());
    // Shared strings keep their order, so the number in a cell's v element is a position in
    // Strings; only each item's direct t child is read.
    for (auto si : FStrings.child("sst").children("si")) Strings.push_back(si.child("t").text().get());
  }

  bool Ok = false;
  std::vector<std::string> Strings;

  // find_node walks the whole sheetData subtree and returns the first c element whose r matches,
  // or a null node, which Has reports as false and the other accessors turn into empty or default
  // values.
  pugi::xml_node CellNode(const std::string& ref) const {
    return FSheet.child("worksheet").child("sheetData").find_node(
        [&](pugi::xml_node n) { return std::string(n.name()) == "c" && ref == n.attribute("r").value(); });
  }
  bool Has(const std::string& ref) const { return bool(CellNode(ref)); }
  /// The cell's text (shared strings resolved), "" for a blank cell.
  std::string Text(const std::string& ref) const {
    const pugi::xml_node c = CellNode(ref);
    const std::string v = c.child("v").text().get();
    // A cell of type "s" holds a position in Strings; at() throws when that position lies past the
    // table. A blank cell has no v and gives "".
    if (std::string(c.attribute("t").value()) == "s" && !v.empty()) return Strings.at(std::stoul(v));
    return v;
  }
  /// "s" for text, "n" for a number.
  std::string Type(const std::string& ref) const {
    // In the package format a cell without t holds a number, so the absent attribute is reported
    // as "n"; any other type comes back as written.
    const std::string t = CellNode(ref).attribute("t").value();
    return t.empty() ? "n" : t;
  }
  // -1 when the cell or its s attribute is missing.
  int StyleIndex(const std::string& ref) const { return CellNode(ref).attribute("s").as_int(-1); }
  // The count attribute as written, not the number of xf children actually present.
  int StyleCount() const { return FStyles.child("styleSheet").child("cellXfs").attribute("count").as_int(); }

  // The xf is found by its position in cellXfs; its fontId, fillId and borderId then pick entries
  // of the other lists by position through Nth, and an absent id reads as 0 and so picks the first
  // entry.
  StyleSeen Style(int index) const {
    StyleSeen s;
    const pugi::xml_node sheet = FStyles.child("styleSheet");
    const pugi::xml_node xf = Nth(sheet.child("cellXfs"), "xf", index);
    const pugi::xml_node font = Nth(sheet.child("fonts"), "font", xf.attribute("fontId").as_int());
    s.Font = std::string(font.child("name").attribute("val").value()) + " " +
             font.child("sz").attribute("val").value();
    for (const char* flag : {"b", "i", "u", "strike"})
      if (font.child(flag)) s.Font += std::string(" ") + flag;
    s.Color = font.child("color").attribute("rgb").value();
    const pugi::xml_node fill =
        Nth(sheet.child("fills"), "fill", xf.attribute("fillId").as_int()).child("patternFill");
    // A patternFill of type "none" gives "none"; any other type gives its foreground rgb, e.g.
    // "FFC0C0C0" for the silver caption fill tested below.
    s.Fill = std::string(fill.attribute("patternType").value()) == "none"
                 ? "none"
                 : fill.child("fgColor").attribute("rgb").value();
    const pugi::xml_node align = xf.child("alignment");
    s.HAlign = align.attribute("horizontal").value();
    s.VAlign = align.attribute("vertical").value();
    // Only a wrapText value that reads as the integer 1 counts as wrapped.
    s.Wrap = align.attribute("wrapText").as_int() == 1;
    const pugi::xml_node border = Nth(sheet.child("borders"), "border", xf.attribute("borderId").as_int());
    for (const char* side : {"left", "right", "top", "bottom"}) {
      if (!s.Borders.empty()) s.Borders += ' ';
      s.Borders += border.child(side).attribute("style").value();
    }
    s.NumFmtId = xf.attribute("numFmtId").as_int();
    return s;
  }
  StyleSeen StyleOf(const std::string& ref) const { return Style(StyleIndex(ref)); }

  /// Style index of the column range of a 1-based column.
  int ColumnStyle(int column) const {
    // Only a col range starting at the given column is found; a column lying inside a wider range,
    // or in no range, gives -1.
    for (auto col : FSheet.child("worksheet").child("cols").children("col"))
      if (col.attribute("min").as_int() == column) return col.attribute("style").as_int(-1);
    return -1;
  }
  std::vector<std::string> Merges() const {
    std::vector<std::string> out;
    // References in the order the sheet lists them, which the merge expectations compare against.
    for (auto m : FSheet.child("worksheet").child("mergeCells").children("mergeCell"))
      out.push_back(m.attribute("ref").value());
    return out;
  }

 private:
  // The zero-based index-th child called name, or a null node when there are fewer; for an index
  // of zero or below the loop does not run and the first such child is returned.
  static pugi::xml_node Nth(pugi::xml_node parent, const char* name, int index) {
    pugi::xml_node node = parent.child(name);
    for (int i = 0; i < index && node; ++i) node = node.next_sibling(name);
    return node;
  }

  pugi::xml_document FStrings, FStyles, FSheet;
};

class ExcelExportTest : public test::ExportFixture {
 protected:
  // The factory answers only the Excel format; every other format gets no writer from it.
  ExcelExportTest() {
    services.WriterFactory = [this](TExpFormat format, const TExportSettings& s,
                                    TExportAssi& a) -> std::unique_ptr<ExportWriter> {
      if (format != efExcel) return nullptr;
      // The lambda reads headFoot and maxRowsPerSheet through this when the export calls it, so a
      // test that changes them before Export gets the new values.
      ExcelWriterSettings ws = MakeExcelWriterSettings(s, a, {headFoot, {}});
      ws.Metrics = CreateApproximateTextMetrics();
      // With these settings "1.234" reads as 1234 and "1,5" as 1.5, the form the listings' texts
      // use here.
      ws.Format = FormatSettings::German();
      ws.MaxRowsPerSheet = maxRowsPerSheet;
      return std::make_unique<ExcelWriter>(std::move(ws));
    };
  }

  /// Exports to "out.xlsx" and returns its path.
  std::string Export() {
    // The file lands in the fixture's folder; dir / name yields its full path as a string.
    ExportToFile(efExcel, "out.xlsx");
    return dir / "out.xlsx";
  }

  TPageHeadFoot headFoot;
  // The row limit of one sheet in the package format, so by default a listing stays on a single
  // sheet.
  int maxRowsPerSheet = 1048576;
};

TEST_F(ExcelExportTest, AListingLongerThanASheetGoesOnOnFurtherSheets) {
  const std::string python = test::FindProgram({"/usr/bin/python3"});
  if (python.empty()) LW_MISSING_TOOL("python3", "python3-openpyxl");
  // Four rows per sheet with the captions repeated on each: seven records give sheets of 3, 3 and
  // 1 records, named "Tabelle 1" to "Tabelle 3".
  maxRowsPerSheet = 4;  // the caption row and three records
  AddField("Name", "Name", 20);
  for (int i = 1; i <= 7; ++i) listing.Rows.push_back(Data({"f" + std::to_string(i)}));
  const std::string path = Export();
  ASSERT_TRUE(result.Exported);
  EXPECT_EQ(result.RecordsWritten, 7);
  const std::string script = test::SourceDir() + "/tests/fixtures/excel/read_xlsx.py";
  // The script writes what openpyxl reads into seen.txt; the program's own output goes to log.txt
  // for the failure message.
  const int rc = test::RunProgram({python, script, path, dir / "seen.txt"}, dir / "log.txt");
  const std::string log = dir.ReadFile("log.txt");
  // A missing openpyxl module is told apart from a real failure of the script by its error text.
  if (rc != 0 && log.find("No module named 'openpyxl'") != std::string::npos)
    LW_MISSING_TOOL("openpyxl", "python3-openpyxl");
  ASSERT_EQ(rc, 0) << log;
  std::vector<std::string> cells = SplitLines(dir.ReadFile("seen.txt"));
  // Only the cell lines matter here; format, merge and width lines are dropped.
  std::erase_if(cells, [](const std::string& line) { return !line.starts_with("cell "); });
  EXPECT_EQ(cells,
            (std::vector<std::string>{
                "cell Tabelle 1 A1 str 'Name'", "cell Tabelle 1 A2 str 'f1'",
                "cell Tabelle 1 A3 str 'f2'", "cell Tabelle 1 A4 str 'f3'",
                "cell Tabelle 2 A1 str 'Name'", "cell Tabelle 2 A2 str 'f4'",
                "cell Tabelle 2 A3 str 'f5'", "cell Tabelle 2 A4 str 'f6'",
                "cell Tabelle 3 A1 str 'Name'", "cell Tabelle 3 A2 str 'f7'"}));
}

// The expected widths fit (pixels − 5) / 8 rounded to two places, with millimetres turned into
// whole pixels at 96 per inch: 25 mm ≈ 94 px gives 11.13, 10 mm ≈ 38 px gives 4.13, 5 mm ≈ 19 px
// gives 1.75.
TEST_F(ExcelExportTest, OpenpyxlReadsValuesNumbersMergedRowsAndWidths) {
  const std::string python = test::FindProgram({"/usr/bin/python3"});
  if (python.empty()) LW_MISSING_TOOL("python3", "python3-openpyxl");
  AddField("Name", "Name", 20).WidthInMM = 50;
  AddField("Size", "Größe", 10, ctInteger).WidthInMM = 25;
  AddField("Date", "Datum", 10, ctDate).WidthInMM = 25;
  AddField("Ratio", "Anteil", 5, ctFloat).WidthInMM = 10;
  // The field asks for 2 mm, yet column E is expected at 1.75 characters, the 5 mm value.
  AddField("Flag", "Schreibgeschützt", 3, ctBool).WidthInMM = 2;  // corrected to 5 mm
  // A group's texts are joined by a line break into one merged cell ("/home/a\n2 Dateien"). The
  // values exercise number reading: "1.234" becomes 1234, " -0,25 " loses its blanks, "1.2.3,4"
  // drops every thousands point to 123.4, "12 KB" stays text but keeps the integer format, "Ja"
  // stays text, and empty values leave no cell.
  listing.Rows = {Group({"/home/a", "2 Dateien"}),
                  Data({"a.txt", "1.234", "05.03.2024", "1,5", "Ja"}),
                  Data({"b.txt", "12 KB", "", " -0,25 ", "Nein"}),
                  Group({"/home/b"}),
                  Data({"c.txt", "0", "01.01.2000", "1.2.3,4", ""})};
  listing.Footer = "3 Dateien";
  headFoot.HeaderText = "Liste";
  headFoot.FooterText = "Seite 1";
  // The fake launcher must receive exactly the written path, once.
  settings.OpenAfterExport = true;
  const std::string path = Export();
  ASSERT_TRUE(result.Exported) << (messages.Records.empty() ? "" : messages.Records[0].text);
  EXPECT_EQ(result.RecordsWritten, 3);
  EXPECT_EQ(launcher.Opened, std::vector<std::string>{path});
  // Nothing besides the workbook, such as a temporary file, may remain in the folder.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.xlsx"});

  const std::string script = test::SourceDir() + "/tests/fixtures/excel/read_xlsx.py";
  const int rc = test::RunProgram({python, script, path, dir / "seen.txt"}, dir / "log.txt");
  const std::string log = dir.ReadFile("log.txt");
  if (rc != 0 && log.find("No module named 'openpyxl'") != std::string::npos)
    LW_MISSING_TOOL("openpyxl", "python3-openpyxl");
  ASSERT_EQ(rc, 0) << log;
  // The number formats as the script reports them: integer and date columns carry the built-in ids
  // 3 and 14 (checked directly in the style test), the float column its own format.
  const std::string kInt = "#,##0";
  const std::string kFloat = "#,##0.00_);(#,##0.00)";
  const std::string kDate = "mm-dd-yy";
  // Rows: page header 1, empty 2, captions 3, group 4, data 5 and 6, group 7, data 8, footer 9,
  // empty 10, page footer 11; dates stay text under a date format, and every one-text row merges
  // across all five columns.
  EXPECT_EQ(SplitLines(dir.ReadFile("seen.txt")),
            (std::vector<std::string>{
                "cell Tabelle 1 A1 str 'Liste'",
                "cell Tabelle 1 A3 str 'Name'",
                "cell Tabelle 1 B3 str 'Größe'",
                "cell Tabelle 1 C3 str 'Datum'",
                "cell Tabelle 1 D3 str 'Anteil'",
                "cell Tabelle 1 E3 str 'Schreibgeschützt'",
                "cell Tabelle 1 A4 str '/home/a\\n2 Dateien'",
                "cell Tabelle 1 A5 str 'a.txt'",
                "cell Tabelle 1 B5 int 1234",
                "format Tabelle 1 B5 " + kInt,
                "cell Tabelle 1 C5 str '05.03.2024'",
                "format Tabelle 1 C5 " + kDate,
                "cell Tabelle 1 D5 float 1.5",
                "format Tabelle 1 D5 " + kFloat,
                "cell Tabelle 1 E5 str 'Ja'",
                "cell Tabelle 1 A6 str 'b.txt'",
                "cell Tabelle 1 B6 str '12 KB'",
                "format Tabelle 1 B6 " + kInt,
                "cell Tabelle 1 D6 float -0.25",
                "format Tabelle 1 D6 " + kFloat,
                "cell Tabelle 1 E6 str 'Nein'",
                "cell Tabelle 1 A7 str '/home/b'",
                "cell Tabelle 1 A8 str 'c.txt'",
                "cell Tabelle 1 B8 int 0",
                "format Tabelle 1 B8 " + kInt,
                "cell Tabelle 1 C8 str '01.01.2000'",
                "format Tabelle 1 C8 " + kDate,
                "cell Tabelle 1 D8 float 123.4",
                "format Tabelle 1 D8 " + kFloat,
                "cell Tabelle 1 A9 str '3 Dateien'",
                "cell Tabelle 1 A11 str 'Seite 1'",
                "merged Tabelle 1 A11:E11",
                "merged Tabelle 1 A1:E1",
                "merged Tabelle 1 A4:E4",
                "merged Tabelle 1 A7:E7",
                "merged Tabelle 1 A9:E9",
                // Arial 11 measures 8 pixels per digit here: 50 mm = 189 px = 23 characters.
                "width Tabelle 1 A 23.0",
                "width Tabelle 1 B 11.13",
                "width Tabelle 1 C 11.13",
                "width Tabelle 1 D 4.13",
                "width Tabelle 1 E 1.75",
            }));
}

TEST_F(ExcelExportTest, StylesFollowTheFontPickersAlignmentsAndParity) {
  AddField("Name", "Name", 20);
  AddField("Size", "Größe", 10, ctInteger);
  AddField("Date", "Datum", 10, ctDate);
  settings.UseLinesOdd = true;
  // Judged by the expectations, the values are name, size, bold, italic, underline, strike and
  // colour, then a flag: true leaves the cell unfilled, false fills it with the last colour.
  settings.FontLinesEven = {"Times New Roman", 9, false, true, false, false, RGBColor(0, 0, 255), true, clWhite};
  settings.FontLinesOdd = {"Arial", 10, true, false, false, false, clWindowText, false, RGBColor(255, 255, 0)};
  settings.FontHeader = {"Arial", 12, true, false, true, false, RGBColor(255, 0, 0), false, RGBColor(0xC0, 0xC0, 0xC0)};
  settings.FontGroupHeader = {"Courier New", 10, false, false, false, true, RGBColor(0, 128, 0), true, clWhite};
  settings.PageHeader = {"Arial", 14, true, false, false, false, clBlack, true, clWhite};
  settings.PageFooter = {"Arial", 8, false, true, false, false, clBlack, true, clWhite};
  // Texts, alignments and borders of page header and footer: top and bottom lines for the header,
  // all four sides for the footer, as the expected borders below show.
  headFoot = {"Kopf", "Fuß", taCenter, taRightJustify, hfbTopBottom, hfbAll};
  // With highlighting the listing footer takes the group header's style, checked at A8.
  listing.Highlight = true;
  listing.Rows = {Data({"a", "1", "01.01.2024"}), Data({"b", "2", "02.01.2024"}),
                  Group({"/x"}), Data({"c", "3", "03.01.2024"})};
  listing.Footer = "Summe";
  const PackageReader book(Export());
  ASSERT_TRUE(book.Ok);

  // Style 0: the even-line font, plain and black, without fill; the columns' styles derive
  // from it with the fields' alignments.
  const StyleSeen base = book.Style(0);
  EXPECT_EQ(base.Font, "Times New Roman 9");
  EXPECT_EQ(base.Color, "FF000000");
  EXPECT_EQ(base.Fill, "none");
  // ColumnStyle counts from 1: column 2 holds the integer field "Größe", aligned right; column 3
  // the date field, centred.
  const StyleSeen sizeColumn = book.Style(book.ColumnStyle(2));
  EXPECT_EQ(sizeColumn.HAlign, "right");
  EXPECT_EQ(sizeColumn.Font, "Times New Roman 9");
  EXPECT_EQ(book.Style(book.ColumnStyle(3)).HAlign, "center");

  // Rows: page header 1, empty 2, captions 3, data 4 (even) and 5 (odd), group 6, data 7
  // (odd: the counter restarts at the group header), footer 8, empty 9, page footer 10.
  struct Expect {
    const char* Ref;
    const char* Font;
    const char* Color;
    const char* Fill;
    const char* HAlign;
    bool Wrap;
    int NumFmtId;
  };
  // Captions wrap and data lines don't; the number formats 3 and 14 come only with the integer and
  // date data cells, never with the captions above them.
  const Expect cases[] = {
      {"A3", "Arial 12 b u", "FFFF0000", "FFC0C0C0", "left", true, 0},
      {"B3", "Arial 12 b u", "FFFF0000", "FFC0C0C0", "right", true, 0},
      {"C3", "Arial 12 b u", "FFFF0000", "FFC0C0C0", "center", true, 0},
      {"A4", "Times New Roman 9 i", "FF0000FF", "none", "left", false, 0},
      {"B4", "Times New Roman 9 i", "FF0000FF", "none", "right", false, 3},
      {"C4", "Times New Roman 9 i", "FF0000FF", "none", "center", false, 14},
      {"A5", "Arial 10 b", "FF000000", "FFFFFF00", "left", false, 0},
      {"B5", "Arial 10 b", "FF000000", "FFFFFF00", "right", false, 3},
      {"A6", "Courier New 10 strike", "FF008000", "none", "left", true, 0},
      {"A7", "Arial 10 b", "FF000000", "FFFFFF00", "left", false, 0},
  };
  for (const Expect& e : cases) {
    SCOPED_TRACE(e.Ref);
    const StyleSeen s = book.StyleOf(e.Ref);
    EXPECT_EQ(s.Font, e.Font);
    EXPECT_EQ(s.Color, e.Color);
    EXPECT_EQ(s.Fill, e.Fill);
    EXPECT_EQ(s.HAlign, e.HAlign);
    EXPECT_EQ(s.Wrap, e.Wrap);
    EXPECT_EQ(s.NumFmtId, e.NumFmtId);
    EXPECT_EQ(s.Borders, "none none none none");
  }
  // Both odd lines of a field share one style.
  EXPECT_EQ(book.StyleIndex("A5"), book.StyleIndex("A7"));

  // Footer row 8: wrapped and aligned to the top.
  const StyleSeen footer = book.StyleOf("A8");
  EXPECT_EQ(book.Text("A8"), "Summe");
  EXPECT_EQ(footer.Font, "Courier New 10 strike");  // group-header style when highlighted
  EXPECT_TRUE(footer.Wrap);
  EXPECT_EQ(footer.VAlign, "top");

  const StyleSeen pageHeader = book.StyleOf("A1");
  EXPECT_EQ(book.Text("A1"), "Kopf");
  EXPECT_EQ(pageHeader.Font, "Arial 14 b");
  EXPECT_EQ(pageHeader.HAlign, "center");
  EXPECT_TRUE(pageHeader.Wrap);
  EXPECT_EQ(pageHeader.Borders, "none none thin thin");
  const StyleSeen pageFooter = book.StyleOf("A10");
  EXPECT_EQ(book.Text("A10"), "Fuß");
  EXPECT_EQ(pageFooter.HAlign, "right");
  EXPECT_EQ(pageFooter.Borders, "thin thin thin thin");
  // Only the one-text rows merge, each across the three fields; captions and data rows stay
  // unmerged.
  EXPECT_EQ(book.Merges(), (std::vector<std::string>{"A1:C1", "A6:C6", "A8:C8", "A10:C10"}));
}

TEST_F(ExcelExportTest, GroupHeaderAndFooterWithoutHighlightingTakeTheLineStyles) {
  AddField("Name", "Name", 20);
  settings.UseLinesOdd = true;
  // Only the names are set, so the fonts keep their default size, read back as 11.
  settings.FontLinesEven.Name = "Even";
  settings.FontLinesOdd.Name = "Odd";
  settings.FontGroupHeader.Name = "Group";
  listing.Rows = {Group({"/x", "a"}), Data({"a"})};
  listing.Footer = "Summe";
  const PackageReader book(Export());
  // Group header right after the counter's reset: even; data line odd; footer on the line
  // after it: even again, wrapped and at the top.
  EXPECT_EQ(book.StyleOf("A2").Font, "Even 11");
  EXPECT_FALSE(book.StyleOf("A2").Wrap);
  EXPECT_EQ(book.StyleOf("A3").Font, "Odd 11");
  EXPECT_EQ(book.StyleOf("A4").Font, "Even 11");
  EXPECT_TRUE(book.StyleOf("A4").Wrap);
  EXPECT_EQ(book.StyleOf("A4").VAlign, "top");
}

TEST_F(ExcelExportTest, HostColouredCellsReuseOneStylePerColourAndParity) {
  AddField("Name", "Name", 20);
  AddField("Size", "Größe", 10, ctInteger);
  settings.UseLinesOdd = true;
  // Captions take row 1, so record RecNo lands in row RecNo + 2: the red records 3, 5, 7 and 6 are
  // A5, A7, A9 and A8, and A3 is record 1.
  for (int i = 0; i < 8; ++i) listing.Rows.push_back(Data({"f" + std::to_string(i), "1"}));
  // Lines 1, 3, 5, 7 are odd; the host colours the names of 3, 5 and 7 red, of 6 (even) too.
  auto plain = assi.OnGetValue;
  // Chains the fixture's value callback so the listing still supplies each text, then only adds a
  // font colour; plain is copied into the lambda because assi.OnGetValue is replaced by it.
  assi.OnGetValue = [plain](TExportAssi& a, TExpField& field, TExpCellValue& cell) {
    plain(a, field, cell);
    if (field.Name == "Name" && (a.RecNo == 3 || a.RecNo == 5 || a.RecNo == 6 || a.RecNo == 7))
      a.CellFontColor = RGBColor(255, 0, 0);
  };
  const PackageReader book(Export());
  EXPECT_NE(book.StyleIndex("A3"), book.StyleIndex("A5"));  // odd: plain vs. red
  EXPECT_EQ(book.StyleIndex("A5"), book.StyleIndex("A7"));
  EXPECT_EQ(book.StyleIndex("A5"), book.StyleIndex("A9"));
  EXPECT_EQ(book.StyleOf("A5").Color, "FFFF0000");
  EXPECT_EQ(book.StyleOf("A3").Color, book.StyleOf("A2").Color);
  EXPECT_EQ(book.StyleOf("A8").Color, "FFFF0000");  // even and red: a style of its own
  EXPECT_NE(book.StyleIndex("A8"), book.StyleIndex("A5"));
  EXPECT_EQ(book.StyleOf("A8").Fill, book.StyleOf("A2").Fill);
  // The uncoloured column shares one style per parity; red copies keep the number format.
  EXPECT_EQ(book.StyleIndex("B3"), book.StyleIndex("B9"));
  EXPECT_EQ(book.StyleIndex("B2"), book.StyleIndex("B8"));
  // Style 0, 2 column styles, 12 named, 2 number styles (odd, even), 2 red copies (odd, even).
  EXPECT_EQ(book.StyleCount(), 1 + 2 + 12 + 2 + 2);
}

TEST_F(ExcelExportTest, PageHeaderAndFirstLineModeDecideWhereTheCaptionsGo) {
  struct Case {
    const char* HeaderText;
    TFieldNamesDisplayType Mode;
    bool ForceHideHeader;
    const char* Captions;  // where "Größe" stands, "" for nowhere
    const char* FirstData;
  };
  // A page header moves the captions down two rows, below it and an empty row; fndNone drops the
  // caption row, and ForceHideHeader hides it even in caption mode.
  const Case cases[] = {
      {"", fndCaption, false, "A1", "A2"},
      {"Kopf", fndCaption, false, "A3", "A4"},
      {"Kopf", fndNames, false, "A3", "A4"},
      {"Kopf", fndNone, false, "", "A3"},
      {"", fndCaption, true, "", "A1"},
  };
  AddField("Size", "Größe", 10);
  listing.Rows = {Data({"x"})};
  // The fixture's state carries over between iterations and each run overwrites out.xlsx, so every
  // case sets all three settings again.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.HeaderText) + " " + FieldNamesDisplayTypeToStr(c.Mode) +
                 (c.ForceHideHeader ? " hidden" : ""));
    headFoot.HeaderText = c.HeaderText;
    settings.FieldNamesDisplayType = c.Mode;
    assi.ForceHideHeader = c.ForceHideHeader;
    const PackageReader book(Export());
    ASSERT_TRUE(result.Exported);
    if (*c.Captions) {
      // fndNames shows the field's name "Size" instead of its caption.
      EXPECT_EQ(book.Text(c.Captions), c.Mode == fndNames ? "Size" : "Größe");
    } else {
      // Without a caption row neither text may appear in the first three rows.
      for (const char* ref : {"A1", "A2", "A3"})
        EXPECT_TRUE(book.Text(ref) != "Größe" && book.Text(ref) != "Size") << ref;
    }
    EXPECT_EQ(book.Text(c.FirstData), "x");
  }
}

TEST_F(ExcelExportTest, EmptyPassesLeaveEmptyRowsAndEmptyValuesBlankCells) {
  AddField("Name", "Name", 20);
  AddField("Size", "Größe", 10, ctInteger);
  // A group header that is not printed still takes its row.
  listing.Rows = {Group({"/x"}, false), Data({"a", ""}), Data({"", "5"})};
  const PackageReader book(Export());
  EXPECT_FALSE(book.Has("A2"));
  EXPECT_EQ(book.Text("A3"), "a");
  EXPECT_TRUE(book.Has("B3"));  // styled, but without a value
  EXPECT_EQ(book.Text("B3"), "");
  EXPECT_EQ(book.Text("B4"), "5");
  // A number cell carries no t attribute, which Type reports as "n".
  EXPECT_EQ(book.Type("B4"), "n");
}

TEST(ExcelNumberTest, DisplayTextsReadAsNumbersWithTheUsersSeparators) {
  const FormatSettings german = FormatSettings::German();
  FormatSettings english = german;
  english.DecimalSeparator = ".";
  english.ThousandSeparator = ",";
  FormatSettings french = german;
  // The separator is a multi-byte UTF-8 string, not a single character.
  french.ThousandSeparator = "\u202F";  // narrow no-break space
  struct Case {
    const char* Text;
    const FormatSettings* Format;
    std::optional<double> Expected;
  };
  // Surrounding blanks, a sign and an exponent are accepted; trailing words, two decimal
  // separators, two signs, a bare separator or sign, a dangling exponent, overflow and infinity
  // all give nullopt.
  const Case cases[] = {
      {"1.234", &german, 1234},
      {"1.234.567,89", &german, 1234567.89},
      {"-0,5", &german, -0.5},
      {"+7", &german, 7},
      {" 42 ", &german, 42},
      {"1,5E3", &german, 1500},
      {"1,234", &english, 1234},
      {"1,234.5", &english, 1234.5},
      {"1\u202F234,5", &french, 1234.5},
      {"12 KB", &german, std::nullopt},
      {"1.5 MB", &english, std::nullopt},
      {"abc", &german, std::nullopt},
      {"", &german, std::nullopt},
      {".", &german, std::nullopt},
      {"-", &german, std::nullopt},
      {"1e", &german, std::nullopt},
      {"+-1", &german, std::nullopt},
      {"1,2,3", &german, std::nullopt},
      {"1e999", &german, std::nullopt},
      {"inf", &german, std::nullopt},
      {"1.5", &english, 1.5},
      {"1.5", &german, 15},  // the thousands point is dropped, as the user's settings say
  };
  for (const Case& c : cases) {
    // Exact comparison of optionals: nullopt must match nullopt, and a parsed value must be the
    // very double of its literal, e.g. 1234567.89.
    EXPECT_EQ(ParseDisplayNumber(c.Text, *c.Format), c.Expected) << c.Text;
  }
}

TEST(ExcelStyleTest, PageBordersMapToThinLines) {
  const std::pair<THeadFootBorder, const char*> cases[] = {
      {hfbNone, "...."}, {hfbTop, "..T."}, {hfbBottom, "...B"}, {hfbTopBottom, "..TB"}, {hfbAll, "LRTB"}};
  for (const auto& [border, expected] : cases) {
    TLmExcelStyle style;
    style.Border.Left.Style = ebsDouble;  // every side is set, not only the drawn ones
    HeadFootBorderToExcelStyle(border, style);
    std::string seen;
    for (auto [side, letter] : {std::pair{style.Border.Left, 'L'}, {style.Border.Right, 'R'},
                                {style.Border.Top, 'T'}, {style.Border.Bottom, 'B'}}) {
      // Only none and thin may result on any side.
      EXPECT_TRUE(side.Style == ebsNone || side.Style == ebsThin);
      // A letter for a thin side, '.' otherwise, in the order left, right, top, bottom.
      seen += side.Style == ebsThin ? letter : '.';
    }
    EXPECT_EQ(seen, expected) << int(border);
  }
}

TEST_F(ExcelExportTest, PreviewWritesTheTemporaryWorkbookWithTheLimitNote) {
  AddField("Name", "Name", 20);
  for (int i = 0; i < 25; ++i) listing.Rows.push_back(Data({"f" + std::to_string(i)}));
  int progressCalls = 0;
  services.OnProgressStart = [&](int) { ++progressCalls; };
  Preview(efExcel);
  ASSERT_EQ(result.Preview, PreviewKind::Document);
  ASSERT_TRUE(std::filesystem::exists(result.PreviewFile));
  EXPECT_EQ(std::filesystem::path(result.PreviewFile).extension(), ".xlsx");
  const PackageReader book(result.PreviewFile);
  // With captions in row 1, the 20 kept records f0 to f19 fill rows 2 to 21 and the note follows
  // in row 22.
  EXPECT_EQ(book.Text("A21"), "f19");
  EXPECT_EQ(book.Text("A22"), "In dieser Vorschau werden nur die ersten 20 Zeilen ausgegeben.");
  // A preview must not start a progress display.
  EXPECT_EQ(progressCalls, 0);
  // The preview goes to its temporary file, so the export folder stays empty.
  EXPECT_TRUE(FolderEntries().empty());
}

/// What happens to the destination between the check and the save.
enum class Sabotage { FolderRemoved, DestinationBecomesFolder, FileSizeLimit, TemporaryFolderMissing };

class ExcelSaveFailureTest : public ExcelExportTest,
                             public ::testing::WithParamInterface<Sabotage> {};

TEST_P(ExcelSaveFailureTest, FailedSaveIsReportedAndKeepsTheOldFile) {
  AddField("Name", "Name", 20);
  for (int i = 0; i < 50; ++i) listing.Rows.push_back(Data({"Datei " + std::to_string(i)}));
  // The destination sits in its own subfolder beside an old file, so a sabotage can remove or
  // replace it without touching the fixture's folder.
  std::filesystem::create_directory(dir / "sub");
  dir.WriteFile("sub/out.xlsx", "old contents");
  const std::string destination = dir / "sub/out.xlsx";
  settings.OpenAfterExport = true;

  // The old limit is kept for restoring; with SIGXFSZ ignored, a write past the size limit fails
  // with an error instead of ending the process.
  struct rlimit oldLimit {};
  getrlimit(RLIMIT_FSIZE, &oldLimit);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  auto first = assi.OnFirstRecord;
  // OnFirstRecord runs after the destination check passed (CheckPassed is expected true) and
  // before the save, so each sabotage strikes in between; the fixture's callback is copied and
  // still runs first.
  assi.OnFirstRecord = [&, first](TExportAssi& a, TExpFormat f, bool& doIt) {
    first(a, f, doIt);
    switch (GetParam()) {
      case Sabotage::FolderRemoved:
        std::filesystem::remove_all(dir / "sub");
        break;
      case Sabotage::DestinationBecomesFolder:
        std::filesystem::remove(destination);
        std::filesystem::create_directory(destination);
        dir.WriteFile("sub/out.xlsx/inside", "kept");
        break;
      case Sabotage::FileSizeLimit: {
        struct rlimit small = oldLimit;
        // A 512-byte soft limit that this 50-row workbook exceeds, so writing it fails.
        small.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &small);
        break;
      }
      case Sabotage::TemporaryFolderMissing:
        // The rows written during the run have nowhere to go.
        setenv("TMPDIR", (dir / "no-such-folder").c_str(), 1);
        break;
    }
  };
  // Read before the run and copied, because the setenv inside the callback may invalidate the
  // pointer getenv returned.
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string keptTmp = oldTmp ? oldTmp : "";
  settings.ExpFormat = efExcel;
  settings.Destination = destination;
  // RunExport is called directly so the destination can point into the subfolder.
  result = RunExport(assi, settings, false, services);
  // Limit, handler and TMPDIR are restored before any assertion, since a failing ASSERT returns at
  // once and would leave them changed for later tests.
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  signal(SIGXFSZ, oldHandler);
  if (oldTmp) setenv("TMPDIR", keptTmp.c_str(), 1);
  else unsetenv("TMPDIR");

  EXPECT_TRUE(result.CheckPassed);
  EXPECT_FALSE(result.Exported);
  EXPECT_TRUE(launcher.Opened.empty());
  ASSERT_EQ(messages.Records.size(), 1u);
  EXPECT_EQ(messages.Records[0].kind, MsgKind::Error);
  EXPECT_TRUE(messages.Records[0].text.starts_with("Die Zieldatei konnte nicht erstellt werden.\n\n"))
      << messages.Records[0].text;
  switch (GetParam()) {
    case Sabotage::FolderRemoved:
      EXPECT_FALSE(std::filesystem::exists(dir / "sub"));
      break;
    case Sabotage::DestinationBecomesFolder:
      EXPECT_EQ(dir.ReadFile("sub/out.xlsx/inside"), "kept");
      // The subfolder holds nothing but that folder.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"), {}), 1);
      break;
    case Sabotage::FileSizeLimit:
    case Sabotage::TemporaryFolderMissing:
      EXPECT_EQ(dir.ReadFile("sub/out.xlsx"), "old contents");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"), {}), 1)
          << "a temporary file was left behind";
      if (GetParam() == Sabotage::TemporaryFolderMissing) {
        // The message names the missing temporary folder and the system's reason.
        EXPECT_NE(messages.Records[0].text.find("Temporäre Datei in \"" + (dir / "no-such-folder") +
                                                "\": Datei oder Ordner nicht vorhanden"),
                  std::string::npos)
            << messages.Records[0].text;
      }
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Destinations, ExcelSaveFailureTest,
                         ::testing::Values(Sabotage::FolderRemoved, Sabotage::DestinationBecomesFolder,
                                           Sabotage::FileSizeLimit, Sabotage::TemporaryFolderMissing));

TEST_F(ExcelExportTest, InstalledFactoryWritesExcelReportsProgressAndKeepsOtherFormats) {
  services.WriterFactory = nullptr;
  // Replaces the fixture's factory with the installed one, whose callback supplies the page
  // settings, here only a header "Kopf".
  AddExcelWriterFactory(services, [] {
    TPageSettings page;
    page.HeadFoot.HeaderText = "Kopf";
    return page;
  });
  std::vector<int> starts, positions;
  services.OnProgressStart = [&](int maximum) { starts.push_back(maximum); };
  services.OnProgress = [&](int position) { positions.push_back(position); };
  AddField("Name", "Name", 20);
  listing.Rows = {Data({"a"}), Data({"b"})};
  const PackageReader book(Export());
  ASSERT_TRUE(result.Exported);
  // Header in row 1, empty row 2, captions row 3, first record in row 4.
  EXPECT_EQ(book.Text("A1"), "Kopf");
  EXPECT_EQ(book.Text("A4"), "a");
  // The run's start, then the save's: two steps for each row the run had not written yet
  // (a row is written once the next line begins; only the last one is left).
  ASSERT_EQ(starts.size(), 2u);
  // Only b's row was left when the save began: 1 row × 2 steps = 2.
  EXPECT_EQ(starts.back(), 2);
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), 2);

  // The installed factory leaves HTML to its own writer, which still produces table cells.
  const std::string html = ExportToFile(efHTML, "out.htm");
  EXPECT_TRUE(result.Exported);
  EXPECT_NE(html.find("<td"), std::string::npos);
}

TEST_F(ExcelExportTest, LibreOfficeReadsNumbersAsNumbers) {
  const std::string office = test::FindProgram(
      {"/usr/bin/soffice", "/usr/bin/libreoffice", "/usr/lib/libreoffice/program/soffice"});
  if (office.empty())
    LW_MISSING_TOOL("LibreOffice (soffice)", "libreoffice-calc-nogui");
  AddField("Name", "Name", 20);
  AddField("Size", "Größe", 10, ctInteger);
  AddField("Ratio", "Anteil", 5, ctFloat);
  listing.Rows = {Data({"a.txt", "1.234.567", "2,5"}), Data({"b.txt", "12 KB", "x"})};
  const std::string path = Export();
  ASSERT_TRUE(result.Exported);
  // The conversion's profile is kept inside the test folder; 44 and 34 are the ASCII codes of the
  // comma and the double quote, used as field separator and text delimiter.
  const int rc = test::RunProgram({office, "-env:UserInstallation=file://" + dir.Path() + "/profile",
                                   "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                                   "--outdir", dir / "csv", path},
                                  dir / "log.txt");
  ASSERT_EQ(rc, 0) << dir.ReadFile("log.txt");
  std::string csv = dir.ReadFile("csv/out.csv");
  // Removing '\r' keeps the comparison independent of line ends.
  std::erase(csv, '\r');
  // Numbers appear in the cells' number formats: thousands groups, two decimals.
  EXPECT_EQ(csv, "Name,Größe,Anteil\n"
                 "a.txt,\"1,234,567\",2.50 \n"
                 "b.txt,12 KB,x\n")
      << dir.ReadFile("log.txt");
}

}  // namespace
}  // namespace lw
