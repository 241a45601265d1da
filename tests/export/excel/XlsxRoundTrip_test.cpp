// Written workbooks read back by real spreadsheet readers: openpyxl (values, number cells,
// merged ranges, column widths) and LibreOffice (the whole workbook converted to CSV).

#include "export/excel/LmExcel.h"
#include "platform/TextMetrics.h"

#include "XlsxTestSupport.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include "support/Tools.h"

namespace lw {
namespace {

// Writes one sample workbook and has external readers check it. One test runs a Python script
// built on openpyxl and compares the lines it prints; the other converts the workbook to CSV with
// LibreOffice and compares the text. FillSample builds the same model for both tests, so both
// readers get the same input. SplitLines breaks the script output into lines without their newline
// characters and returns nothing for empty text. When a needed program or module is absent, each
// test goes through LW_MISSING_TOOL before checking anything.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Values of every kind, texts that XML cannot carry as they are, a text over the cell
/// limit, a date with its number format, merged ranges across columns and rows.
void FillSample(TLmExcelWorkbook& book) {
  // Both number styles are derived from base. The nfDateTime style has no mask and reads back with
  // format m/d/yy h:mm; the user style has mask 0.0.
  TLmExcelStyle& base = book.Styles.Add();
  TLmExcelStyle& dateTime = book.Styles.GetNumStyle(base, nfDateTime, "");
  TLmExcelStyle& oneDecimal = book.Styles.GetNumStyle(base, nfUser, "0.0");
  TLmExcelSheet& sheet = book.Sheets.Add();
  sheet.Caption = "Liste";
  // Column A is 8.43 wide and columns B and C share width 20. openpyxl reports the width for A and
  // for B.
  TLmExcelColGroup& first = sheet.ColGroups.emplace_back();
  first.ColMin = 1;
  first.WidthCW = 8.43;
  TLmExcelColGroup& next = sheet.ColGroups.emplace_back();
  next.ColMin = 2;
  next.ColMax = 3;
  next.WidthCW = 20;

  sheet.GetCell(0, 0).SetValue("Name");
  // 42 and 1e15 have no fraction and read back from openpyxl as int, while -1.5 and 0.1 read back
  // as float.
  sheet.GetCell(1, 0).SetValue(42);
  sheet.GetCell(2, 0).SetValue(-1.5);
  sheet.GetCell(2, 0).Style = &oneDecimal;
  sheet.GetCell(3, 0).SetValue(true);
  sheet.GetCell(4, 0).SetValue("Grüße ✓ \U0001F600");
  // Control characters 0x01 and 0x1F can't appear in XML text, and openpyxl shows them as _xHHHH_
  // escapes. B2 already looks like such an escape and must read back literally in both readers.
  sheet.GetCell(0, 1).SetValue(std::string("a\x01" "b\x1F" "c"));
  sheet.GetCell(1, 1).SetValue("_x0041_ stays");
  sheet.GetCell(2, 1).SetValue("line1\r\nline2");
  // 0xFF is not valid UTF-8, and both readers return it as U+FFFD.
  sheet.GetCell(3, 1).SetValue("bad\xFF" "byte");
  // 40000 characters is over the cell limit. The text is cut to 32767 characters, and this one
  // cell is what TruncatedTextCount reports.
  sheet.GetCell(4, 1).SetValue(std::string(40000, 'x'));
  sheet.GetCell(0, 2).SetValue(1e15);
  sheet.GetCell(1, 2).SetValue(0.1);
  // With the date-time style, the .5 fraction reads back as 12:00.
  sheet.GetCell(2, 2).SetValue(45000.5);
  sheet.GetCell(2, 2).Style = &dateTime;
  sheet.GetCell(3, 2).SetValue("<&>\"'");
  // A5 spans three columns and A6 spans two rows, so the readers report the merges A5:C5 and
  // A6:A7.
  TLmExcelCell& across = sheet.GetCell(0, 4);
  across.SetValue("across");
  across.ColSpan = 3;
  TLmExcelCell& down = sheet.GetCell(0, 5);
  down.SetValue("down");
  down.RowSpan = 2;
}

TEST(XlsxRoundTripTest, OpenpyxlReadsValuesMergesAndWidths) {
  const std::string python = test::FindProgram({"/usr/bin/python3"});
  // python3 is looked for only at the given path.
  if (python.empty()) LW_MISSING_TOOL("python3", "python3-openpyxl");
  test::TestDir dir;
  TLmExcelWorkbook book(CreateApproximateTextMetrics());
  FillSample(book);
  book.SaveToFile(dir / "sample.xlsx");
  // The count is checked right after saving, and only E2 was cut.
  EXPECT_EQ(book.TruncatedTextCount(), 1);

  const std::string script = test::SourceDir() + "/tests/fixtures/excel/read_xlsx.py";
  // The script reads sample.xlsx and writes the lines compared below to seen.txt. Its console
  // output goes to log.txt.
  const int rc = test::RunProgram({python, script, dir / "sample.xlsx", dir / "seen.txt"}, dir / "log.txt");
  const std::string log = dir.ReadFile("log.txt");
  // A failure caused by the missing module is told apart from a real failure by its message in the
  // log.
  if (rc != 0 && log.find("No module named 'openpyxl'") != std::string::npos)
    LW_MISSING_TOOL("openpyxl", "python3-openpyxl");
  ASSERT_EQ(rc, 0) << log;
  EXPECT_EQ(SplitLines(dir.ReadFile("seen.txt")),
            (std::vector<std::string>{
                "cell Liste A1 str 'Name'",
                "cell Liste B1 int 42",
                "cell Liste C1 float -1.5",
                "format Liste C1 0.0",
                "cell Liste D1 bool True",
                "cell Liste E1 str 'Grüße ✓ \U0001F600'",
                // openpyxl leaves the escape of a control character undecoded; the package
                // itself is valid and other readers decode it (see the LibreOffice check).
                "cell Liste A2 str 'a_x0001_b_x001F_c'",
                "cell Liste B2 str '_x0041_ stays'",
                "cell Liste C2 str 'line1\\nline2'",
                "cell Liste D2 str 'bad\uFFFDbyte'",
                "cell Liste E2 str len=32767",
                "cell Liste A3 int 1000000000000000",
                "cell Liste B3 float 0.1",
                "cell Liste C3 datetime datetime.datetime(2023, 3, 15, 12, 0)",
                "format Liste C3 m/d/yy h:mm",
                "cell Liste D3 str '<&>\"\\''",
                "cell Liste A5 str 'across'",
                "cell Liste A6 str 'down'",
                "merged Liste A5:C5",
                "merged Liste A6:A7",
                "width Liste A 8.43",
                "width Liste B 20.0",
            }));
}

TEST(XlsxRoundTripTest, LibreOfficeConvertsTheWorkbook) {
  const std::string office = test::FindProgram({"/usr/bin/soffice", "/usr/bin/libreoffice", "/usr/lib/libreoffice/program/soffice"});
  if (office.empty())
    LW_MISSING_TOOL("LibreOffice (soffice)", "libreoffice-calc-nogui");
  test::TestDir dir;
  TLmExcelWorkbook book(CreateApproximateTextMetrics());
  FillSample(book);
  book.SaveToFile(dir / "sample.xlsx");
  // The run gets its own profile inside the test directory. The filter options string sets the CSV
  // layout that the expected text assumes.
  const int rc = test::RunProgram({office, "-env:UserInstallation=file://" + dir.Path() + "/profile", "--headless",
                                   "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                                   dir / "out", dir / "sample.xlsx"},
                                  dir / "log.txt");
  ASSERT_EQ(rc, 0) << dir.ReadFile("log.txt");
  std::string csv = dir.ReadFile("out/sample.csv");
  // Only CR is removed, so every line and the quoted line break in C2 compare as \n. Row 4 has no
  // cells but appears as empty fields, and quotes inside a field are doubled.
  std::erase(csv, '\r');
  // LibreOffice decodes the escapes of control characters and of a literal "_x0041_".
  EXPECT_EQ(csv, "Name,42,-1.5,TRUE,Grüße ✓ \U0001F600\n"
                 "a\x01" "b\x1F" "c,_x0041_ stays,\"line1\nline2\",bad\uFFFDbyte," + std::string(32767, 'x') + "\n"
                 "1000000000000000,0.1,3/15/2023 12:00,\"<&>\"\"'\",\n"
                 ",,,,\n"
                 "across,,,,\n"
                 "down,,,,\n")
      << dir.ReadFile("log.txt");
}

}  // namespace
}  // namespace lw
