// The exact lines of every part of a written workbook package.

#include "export/excel/LmExcel.h"
#include "platform/TextMetrics.h"

#include "XlsxTestSupport.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

using test::CrLfLines;

// Builds one workbook that uses every kind of output line, saves it with SaveToFile, reads each
// zip entry back into a map keyed by entry name, and compares each part with its full expected
// text. Expected parts are built as vectors of lines and joined by CrLfLines, so every expected
// line ends in CR LF. The small helpers build the repeated style blocks with their exact tab
// indentation. SetUp runs before each test, so every test sees a freshly saved package, and the
// last fixture test saves the same model a second time. A separate test checks that one empty
// sheet still produces every part.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
// The two XML declarations differ. The expected workbook, relationship and content-types parts
// start with kD1, while the styles, worksheet and shared-strings parts start with kD2.
const std::string kD1 = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const std::string kD2 = R"(<?xml version="1.0" encoding="utf-8"?>)";

// Expected lines of one font entry: the size, then the flag elements in the order given, then the
// name and the color. The name and color lines end with a space after the closing slash. The color
// gets a fixed FF prefix ahead of the six hex digits passed as rgb. The name must already be
// XML-escaped, as in the second call in StylesPart.
std::vector<std::string> FontBlock(const std::string& size, const std::vector<std::string>& flags,
                                   const std::string& name, const std::string& rgb) {
  std::vector<std::string> lines{"\t\t<font>", "\t\t\t<sz val=\"" + size + "\" />"};
  for (const auto& f : flags) lines.push_back("\t\t\t" + f);
  lines.push_back("\t\t\t<name val=\"" + name + "\" /> ");
  lines.push_back("\t\t\t<color rgb=\"FF" + rgb + "\" /> ");
  lines.push_back("\t\t</font>");
  return lines;
}

// A fill with no pattern. The expected styles part has one in each of the first two slots and one
// for each style without a background color.
std::vector<std::string> PlainFill() {
  return {"\t\t<fill>", "\t\t\t<patternFill patternType=\"none\">", "\t\t\t</patternFill>", "\t\t</fill>"};
}

// Expected lines of one border entry. sides must hold four style/color pairs, which are read in
// the fixed order left, right, top, bottom.
std::vector<std::string> BorderBlock(const std::vector<std::pair<std::string, std::string>>& sides) {
  static const char* kNames[] = {"left", "right", "top", "bottom"};
  std::vector<std::string> lines{"\t\t<border>"};
  for (int i = 0; i < 4; ++i) {
    const std::string n = kNames[i];
    lines.push_back("\t\t\t<" + n + " style=\"" + sides[static_cast<std::size_t>(i)].first + "\">");
    lines.push_back("\t\t\t\t<color rgb=\"FF" + sides[static_cast<std::size_t>(i)].second + "\" />");
    lines.push_back("\t\t\t</" + n + ">");
  }
  lines.push_back("\t\t</border>");
  return lines;
}

std::vector<std::string> PlainBorder() {
  // All four sides have style none and color 000000. This is the entry expected for a style that
  // sets no border.
  return BorderBlock({{"none", "000000"}, {"none", "000000"}, {"none", "000000"}, {"none", "000000"}});
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

/// A workbook that touches every kind of line: styles with every font flag, fill, borders,
/// alignments and a shared user format; column ranges of the three width kinds; text,
/// number, Boolean, empty-text and unset cells; a merge; print titles; an unnamed sheet.
class XlsxPackageTest : public ::testing::Test {
 protected:
  // Builds three styles. s0 keeps its defaults. s1 sets every font flag, a red background, left
  // and top borders, both alignments, word wrap and the mask 0.0. s2 is derived from s0 by
  // GetNumStyle with the same mask, so s1 and s2 share numFmtId 1000 and the styles part holds a
  // single numFmt.
  void SetUp() override {
    TLmExcelStyle& s0 = Book.Styles.Add();
    TLmExcelStyle& s1 = Book.Styles.Add();
    // The ampersand and quotes test escaping of the font name, which is expected as A&amp;B
    // &quot;Sans&quot;.
    s1.Font.Name = "A&B \"Sans\"";
    s1.Font.Size = 12;
    s1.Font.Color = ExcelRGB(0x12, 0x34, 0x56);
    s1.Font.Bold = s1.Font.Italic = s1.Font.Underline = s1.Font.StrikeOut = true;
    s1.BackgroundColor = ExcelRGB(255, 0, 0);
    s1.Border.Left = {ebsThin, ExcelRGB(255, 0, 0)};
    s1.Border.Top = {ebsDouble, ExcelColorBlack};
    s1.HAlignment = haCenter;
    s1.HAlignmentUse = true;
    s1.VAlignment = vaTop;
    s1.VAlignmentUse = true;
    s1.WordWrap = true;
    s1.SetNumFmtMask("0.0");
    // s2 follows s0 and s1, so the expected cellXfs place it at index 2 and cell B1 is written
    // with s="2".
    TLmExcelStyle& s2 = Book.Styles.GetNumStyle(s0, nfUser, "0.0");

    TLmExcelSheet& sheet = Book.Sheets.Add();
    // The ampersand must be escaped in the sheet name, and again inside the quotes of the
    // print-title reference.
    sheet.Caption = "A&B";
    // Rows 1 to 2 become the defined name _xlnm.Print_Titles with the reference $1:$2 and
    // localSheetId 0.
    sheet.PrintTileRowStart = 1;
    sheet.PrintTileRowEnd = 2;
    sheet.ActiveCell = "B2";
    sheet.TabSelected = true;
    sheet.PageOrientation = poeLandscape;
    // One group for each width kind. The first is a fixed width of 8.43 with a style. The second
    // has WidthCW -1 and is written with only min and max. The third uses BestFitNumbers and is
    // expected to write width 3 with bestFit for column 4.
    TLmExcelColGroup& c1 = sheet.ColGroups.emplace_back();
    c1.ColMin = 1;
    c1.WidthCW = 8.43;
    c1.Style = &s0;
    TLmExcelColGroup& c2 = sheet.ColGroups.emplace_back();
    c2.ColMin = 2;
    c2.ColMax = 3;
    c2.WidthCW = -1;
    TLmExcelColGroup& c3 = sheet.ColGroups.emplace_back();
    c3.ColMin = 4;
    c3.BestFitNumbers = true;

    // GetCell takes the column first, then the zero-based row: (1, 0) is B1, (26, 0) is AA1 and
    // (0, 4) is A5.
    sheet.GetCell(0, 0).SetValue("Name");
    sheet.GetCell(0, 0).Style = &s0;
    sheet.GetCell(1, 0).SetValue(-1.5);
    sheet.GetCell(1, 0).Style = &s2;
    sheet.GetCell(2, 0).SetValue(true);
    sheet.GetCell(3, 0).SetValue(1.0 / 3.0);
    sheet.GetCell(3, 0).Style = &s0;
    // The empty text is still stored as a shared string. It is expected as index 0, the empty
    // entry that every expected shared-strings part starts with.
    sheet.GetCell(26, 0).SetValue("");
    // Because row 2 has s1 as its row style, its row element gets s="1" and the taller 12 pt
    // height. A2 has a style but no value, so it is expected as a self-closing t="s" cell with no
    // value element.
    sheet.GetRow(1).Style = &s1;
    sheet.GetCell(0, 1).Style = &s1;  // value never set
    TLmExcelCell& merged = sheet.GetCell(0, 4);
    merged.SetValue("Merged");
    merged.Style = &s0;
    // ColSpan 3 on A5 yields the merge A5:C5. B5 and C5 are written as empty cells that carry A5's
    // style.
    merged.ColSpan = 3;

    // This sheet has no caption, and the workbook part names it Tabelle 2 after its position.
    Book.Sheets.Add();  // no caption
    Path = Dir / "book.xlsx";
    // Parts is read back from the file on disk, so the tests check what was written and not the
    // model.
    Book.SaveToFile(Path);
    Parts = test::ReadZipEntries(Path);
  }

  // The expected row heights and the best-fit width of column 4 depend on these approximate text
  // metrics.
  TLmExcelWorkbook Book{std::shared_ptr<TextMetrics>(CreateApproximateTextMetrics())};
  test::TestDir Dir;
  std::string Path;
  std::map<std::string, std::string> Parts;
};

TEST_F(XlsxPackageTest, HoldsExactlyTheParts) {
  std::vector<std::string> names;
  for (const auto& [name, data] : Parts) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels",
                       "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml",
                       "xl/worksheets/_rels/sheet1.xml.rels", "xl/worksheets/_rels/sheet2.xml.rels",
                       "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));
}

// Sheets get sheetId and r:id numbered from 1 in sheet order. The print-title reference wraps the
// caption in &apos; and escapes the ampersand inside it.
TEST_F(XlsxPackageTest, WorkbookPart) {
  EXPECT_EQ(Parts["xl/workbook.xml"],
            CrLfLines({kD1, "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">",
                       "\t<workbookPr date1904=\"0\"/>", "\t<bookViews>",
                       "\t\t<workbookView activeTab=\"0\" showHorizontalScroll=\"1\" "
                       "showVerticalScroll=\"1\" showSheetTabs=\"1\"/>",
                       "\t</bookViews>", "\t<sheets>",
                       "\t\t<sheet name=\"A&amp;B\" sheetId=\"1\" r:id=\"rId1\"/>",
                       "\t\t<sheet name=\"Tabelle 2\" sheetId=\"2\" r:id=\"rId2\"/>", "\t</sheets>",
                       "\t<definedNames>",
                       "\t\t<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">"
                       "&apos;A&amp;B&apos;!$1:$2</definedName>",
                       "\t</definedNames>", "\t<calcPr refMode=\"A1\"/>", "</workbook>"}));
}

// Each of the three styles gets its own font, fill and border entry, so the two identical Arial 10
// fonts both stay. Fills and borders start with two plain entries, so style n uses fontId n and
// fillId and borderId n + 2. Only s1 sets alignments and gets applyAlignment; s0 and s2 write an
// empty alignment element.
TEST_F(XlsxPackageTest, StylesPart) {
  std::vector<std::string> lines{kD2, "<styleSheet xmlns=\"" + kMain + "\">", "\t<numFmts count=\"1\">",
                                 "\t\t<numFmt numFmtId=\"1000\" formatCode=\"0.0\" />", "\t</numFmts>",
                                 "\t<fonts count=\"3\">"};
  Append(lines, FontBlock("10", {}, "Arial", "000000"));
  Append(lines, FontBlock("12", {"<b/>", "<i/>", "<u/>", "<strike/>"}, "A&amp;B &quot;Sans&quot;", "123456"));
  Append(lines, FontBlock("10", {}, "Arial", "000000"));
  lines.push_back("\t</fonts>");
  lines.push_back("\t<fills count=\"5\">");
  Append(lines, PlainFill());
  Append(lines, PlainFill());
  Append(lines, PlainFill());
  Append(lines, {"\t\t<fill>", "\t\t\t<patternFill patternType=\"solid\">", "\t\t\t<fgColor rgb=\"FFFF0000\" />",
                 "\t\t\t</patternFill>", "\t\t</fill>"});
  Append(lines, PlainFill());
  lines.push_back("\t</fills>");
  lines.push_back("\t<borders count=\"5\">");
  Append(lines, PlainBorder());
  Append(lines, PlainBorder());
  Append(lines, PlainBorder());
  Append(lines, BorderBlock({{"thin", "FF0000"}, {"none", "000000"}, {"double", "000000"}, {"none", "000000"}}));
  Append(lines, PlainBorder());
  Append(lines, {"\t</borders>", "\t<cellStyleXfs count=\"1\">",
                 "\t\t<xf borderId=\"0\" fillId=\"0\" fontId=\"0\" numFmtId=\"0\" />", "\t</cellStyleXfs>",
                 "\t<cellXfs count=\"3\">", "\t\t<xf fontId=\"0\" fillId=\"2\" borderId=\"2\" numFmtId=\"0\">",
                 "\t\t\t<alignment />", "\t\t</xf>",
                 "\t\t<xf fontId=\"1\" fillId=\"3\" borderId=\"3\" numFmtId=\"1000\" applyAlignment=\"1\">",
                 "\t\t\t<alignment horizontal=\"center\" vertical=\"top\" wrapText=\"1\" />",
                 "\t\t</xf>", "\t\t<xf fontId=\"2\" fillId=\"4\" borderId=\"4\" numFmtId=\"1000\">",
                 "\t\t\t<alignment />", "\t\t</xf>", "\t</cellXfs>", "</styleSheet>"});
  EXPECT_EQ(Parts["xl/styles.xml"], CrLfLines(lines));
}

// Both worksheet parts share the root line and the view attributes, and only tabSelected differs
// between them.
TEST_F(XlsxPackageTest, WorksheetParts) {
  const std::string head = "<worksheet xmlns:r=\"" + kRel + "\" xmlns=\"" + kMain + "\">";
  const std::string view =
      "\" showZeros=\"true\" showFormulas=\"false\" showGridLines=\"true\" showRowColHeaders=\"true\">";
  // Heights: the estimated metrics give Arial 10 a 15 px line (11.25 pt) and the 12 pt font
  // an 18 px line (13.5 pt), times 1.13.
  EXPECT_EQ(Parts["xl/worksheets/sheet1.xml"],
            CrLfLines({kD2, head, "\t<sheetViews>", "\t\t<sheetView workbookViewId=\"0\" tabSelected=\"true" + view,
                       "\t\t\t<selection sqref=\"B2\" activeCell=\"B2\" />", "\t\t</sheetView>", "\t</sheetViews>",
                       "\t<sheetFormatPr  baseColWidth=\"10\" customHeight=\"false\" defaultRowHeight=\"15\" />",
                       "\t<cols>", "\t\t<col min=\"1\" max=\"1\" width=\"8.43\" customWidth=\"true\" style=\"0\" />",
                       "\t\t<col min=\"2\" max=\"3\" />",
                       "\t\t<col min=\"4\" max=\"4\" width=\"3\" bestFit=\"true\" customWidth=\"true\" />", "\t</cols>",
                       "\t<sheetData>",
                       "\t\t<row r=\"1\" customHeight=\"true\" ht=\"12.7125\" customFormat=\"true\">",
                       "\t\t\t<c r=\"A1\" s=\"0\" t=\"s\">", "\t\t\t\t<v>1</v>", "\t\t\t</c>",
                       "\t\t\t<c r=\"B1\" s=\"2\">", "\t\t\t\t<v>-1.5</v>", "\t\t\t</c>",
                       "\t\t\t<c r=\"C1\" t=\"b\">", "\t\t\t\t<v>1</v>", "\t\t\t</c>",
                       "\t\t\t<c r=\"D1\" s=\"0\">", "\t\t\t\t<v>0.333333333333333</v>", "\t\t\t</c>",
                       "\t\t\t<c r=\"AA1\" t=\"s\">", "\t\t\t\t<v>0</v>", "\t\t\t</c>", "\t\t</row>",
                       "\t\t<row r=\"2\" customHeight=\"true\" ht=\"15.255\" customFormat=\"true\" s=\"1\">",
                       "\t\t\t<c r=\"A2\" s=\"1\" t=\"s\" />", "\t\t</row>",
                       "\t\t<row r=\"5\" customHeight=\"true\" ht=\"12.7125\" customFormat=\"true\">",
                       "\t\t\t<c r=\"A5\" s=\"0\" t=\"s\">", "\t\t\t\t<v>2</v>", "\t\t\t</c>",
                       "\t\t\t<c r=\"B5\" s=\"0\" />", "\t\t\t<c r=\"C5\" s=\"0\" />", "\t\t</row>",
                       "\t</sheetData>", "\t<mergeCells>", "\t\t<mergeCell ref=\"A5:C5\" />", "\t</mergeCells>",
                       "\t<pageSetup orientation=\"landscape\" fitToHeight=\"0\" fitToWidth=\"0\" />",
                       "</worksheet>"}));
  // The unnamed sheet has no cells, columns, merges or selection. Its sheetData is empty and its
  // orientation is written as default.
  EXPECT_EQ(Parts["xl/worksheets/sheet2.xml"],
            CrLfLines({kD2, head, "\t<sheetViews>", "\t\t<sheetView workbookViewId=\"0\" tabSelected=\"false" + view,
                       "\t\t</sheetView>", "\t</sheetViews>",
                       "\t<sheetFormatPr  baseColWidth=\"10\" customHeight=\"false\" defaultRowHeight=\"15\" />",
                       "\t<sheetData>", "\t</sheetData>",
                       "\t<pageSetup orientation=\"default\" fitToHeight=\"0\" fitToWidth=\"0\" />", "</worksheet>"}));
}

// The shared strings are the empty text at index 0, then Name and Merged, which match the values
// 0, 1 and 2 in sheet1. Both sheet relationship parts are empty self-closing elements.
TEST_F(XlsxPackageTest, SharedStringsAndPackageParts) {
  EXPECT_EQ(Parts["xl/sharedStrings.xml"],
            CrLfLines({kD2, "<sst xmlns=\"" + kMain + "\">", "\t<si>", "\t\t<t></t>", "\t</si>", "\t<si>",
                       "\t\t<t>Name</t>", "\t</si>", "\t<si>", "\t\t<t>Merged</t>", "\t</si>", "</sst>"}));
  const std::string relsHead = "<Relationships xmlns=\"" + kPkgRel + "\"";
  EXPECT_EQ(Parts["xl/worksheets/_rels/sheet1.xml.rels"], CrLfLines({kD1, relsHead + "/>"}));
  EXPECT_EQ(Parts["xl/worksheets/_rels/sheet2.xml.rels"], CrLfLines({kD1, relsHead + "/>"}));
  // The worksheets take the first ids, then styles and shared strings follow. With two sheets,
  // styles get rId3 and shared strings rId4.
  EXPECT_EQ(Parts["xl/_rels/workbook.xml.rels"],
            CrLfLines({kD1, relsHead + ">",
                       "\t<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>",
                       "\t<Relationship Id=\"rId2\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>",
                       "\t<Relationship Id=\"rId3\" Type=\"" + kRel + "/styles\" Target=\"styles.xml\"/>",
                       "\t<Relationship Id=\"rId4\" Type=\"" + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>",
                       "</Relationships>"}));
  EXPECT_EQ(Parts["_rels/.rels"],
            CrLfLines({kD1, relsHead + ">",
                       "\t<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/>",
                       "</Relationships>"}));
  const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  EXPECT_EQ(Parts["[Content_Types].xml"],
            CrLfLines({kD1, "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">",
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>",
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>",
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ct + "sheet.main+xml\"/>",
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + ct + "worksheet+xml\"/>",
                       "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + ct + "worksheet+xml\"/>",
                       "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + ct + "styles+xml\"/>",
                       "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + ct + "sharedStrings+xml\"/>",
                       "</Types>"}));
}

// Saving the same model again must give identical parts, so a save must not change the model in a
// way that alters later output.
TEST_F(XlsxPackageTest, SavingAgainGivesTheSameParts) {
  const std::string second = Dir / "again.xlsx";
  Book.SaveToFile(second);
  EXPECT_EQ(test::ReadZipEntries(second), Parts);
  // The merge filled B5 and C5 in the model, once.
  EXPECT_EQ(Book.Sheets[0].MergeCells(), std::vector<std::string>{"A5:C5"});
  EXPECT_EQ(Book.Sheets[0].FindRow(4)->CellCount(), 3);
}

// With one style and one empty sheet the package holds eight parts: the ten above minus the second
// worksheet and its relationships part.
TEST(XlsxEmptyWorkbookTest, OneSheetWithoutCellsStillHasEveryPart) {
  test::TestDir dir;
  TLmExcelWorkbook book(CreateApproximateTextMetrics());
  book.Styles.Add();
  book.Sheets.Add();
  book.SaveToFile(dir / "empty.xlsx");
  auto parts = test::ReadZipEntries(dir / "empty.xlsx");
  ASSERT_EQ(parts.size(), 8u);
  // Empty lists are still written as an opening and closing line pair instead of being left out.
  // This holds for sheetData, definedNames, and numFmts with count 0.
  EXPECT_NE(parts["xl/worksheets/sheet1.xml"].find("\t<sheetData>\r\n\t</sheetData>\r\n"), std::string::npos);
  EXPECT_NE(parts["xl/workbook.xml"].find("\t<definedNames>\r\n\t</definedNames>\r\n"), std::string::npos);
  EXPECT_NE(parts["xl/styles.xml"].find("\t<numFmts count=\"0\">\r\n\t</numFmts>\r\n"), std::string::npos);
  // Even with no text cells, the shared-strings part holds the single empty entry.
  EXPECT_EQ(parts["xl/sharedStrings.xml"],
            CrLfLines({kD2, "<sst xmlns=\"" + kMain + "\">", "\t<si>", "\t\t<t></t>", "\t</si>", "</sst>"}));
}

}  // namespace
}  // namespace lw
