// Golden tests of the text and CSV output: a small listing exported through a whole run to a
// file, compared byte for byte.
#include "export/TextWriters.h"

#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "export/Escape.h"

namespace lw::test {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

// Padding counts characters, not bytes, and a value longer than the width is written whole.
// Centring puts the odd space on the right, so "ab" in 7 gets 2 spaces before and 3 after.
TEST(AppendPaddedTest, PadsByAlignmentAndNeverCuts) {
  struct Case {
    std::string value;
    int width;
    TAlignment alignment;
    std::string expected;
  } cases[] = {
      {"x", 4, taRightJustify, "   x"},
      {"x", 4, taLeftJustify, "x   "},
      {"ab", 7, taCenter, "  ab   "},
      {"Größe", 6, taRightJustify, " Größe"},  // widths count characters, not bytes
      {"toolong", 3, taLeftJustify, "toolong"},
      {"", 3, taLeftJustify, "   "},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendPadded(out, {}, c.value, {}, c.width, c.alignment);
    EXPECT_EQ(out, c.expected) << c.value << " in " << c.width;
  }
  std::string out;
  // Prefix and suffix count toward the width: "[v]" is 3 characters, so 2 spaces go before it to
  // reach 5.
  AppendPadded(out, "[", "v", "]", 5, taRightJustify);
  EXPECT_EQ(out, "  [v]");
}

TEST(CsvCellTest, AByteThatNeedsQuotesIsFoundAtEveryPlaceOfTheCell) {
  // The writer looks at a cell's bytes several at a time (up to sixteen); whatever the cell's
  // length and wherever the byte, the cell comes out as the quoting rule makes it.
  CsvWriterSettings settings;
  // Line breaks are kept, so CR and LF must lead to quoting just as the separator and the quote
  // do.
  settings.ReplaceLineBreaks = false;
  CsvWriter writer(settings);
  TExportAssi assi;
  OutputFields output;
  ExportRunState run(assi, output);
  TExpField field;
  TExpField* fields[] = {&field};
  // Lengths 0 to 40 cover cells shorter than a sixteen-byte group, exactly one group and several
  // groups, with the special byte at every position. Length 0 runs once with the empty value, and
  // 'x' is a byte that needs no quotes.
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char special : {';', '"', '\r', '\n', 'x'}) {
      for (std::size_t at = 0; at < std::max<std::size_t>(length, 1); ++at) {
        std::string value(length, 'a');
        if (length > 0) value[at] = special;
        const std::string_view texts[] = {value};
        std::string line;
        writer.TextCells(run, line, fields, texts);
        EXPECT_EQ(line, StrToCSV(value, ";", "\"")) << length << " " << at << " " << int(special);
      }
    }
  }
}

using TxtExport = ExportFixture;

TEST_F(TxtExport, FixedWidthTableWithCaptionsBorderAndFooter) {
  AddField("Name", "Name", 10);
  AddField("Size", "Größe", 6, ctInteger);  // right
  AddField("Date", "Datum", 10, ctDate);    // centred
  listing.Rows = {Data({"a.txt", "12", "01.02.2024"}),
                  Data({"long-file-name.txt", "1234567", "x"}),
                  Data({"", "", ""}),  // no values: dropped
                  Data({"b", "", ""})};
  listing.Footer = "3 Dateien\r\nGesamtgröße: 1 KB";
  const std::string bytes = ExportToFile(efTXT, "list.txt");
  // Widths are 10, 6 and 10 with a blank between columns, 28 in all, which is also the border's
  // length. Integers are right-aligned and dates centred ("Datum" in 10 gets 2 spaces before and 3
  // after), and an overlong value pushes later columns right instead of being cut.
  EXPECT_EQ(bytes, kBom +
                       "Name        Größe   Datum   \r\n"
                       "----------------------------\r\n"
                       "a.txt          12 01.02.2024\r\n"
                       "long-file-name.txt 1234567     x     \r\n"
                       "b                           \r\n"
                       "3 Dateien\r\nGesamtgröße: 1 KB\r\n");
  EXPECT_TRUE(result.Exported);
  // The record without values is dropped from the text yet counted: 4 records written for three
  // data lines.
  EXPECT_EQ(result.RecordsWritten, 4);
}

TEST_F(TxtExport, FirstLineNothingStillWritesBlankCaptionsAndBorder) {
  AddField("Name", "Name", 4);
  AddField("Ext", "Ext", 3);
  settings.FieldNamesDisplayType = fndNone;
  settings.TxtBlankBetweenCols = false;
  listing.Rows = {Data({"a", "txt"})};
  // Even with no captions, the caption line is written as blanks, 4 + 3 = 7 wide with no gap,
  // followed by the border.
  EXPECT_EQ(ExportToFile(efTXT, "list.txt"), kBom + "       \r\n-------\r\na   txt\r\n");
}

TEST_F(TxtExport, HighlightedGroupHeadersAreFramedByTheBorder) {
  AddField("Name", "Name", 6);
  listing.Highlight = true;
  listing.Rows = {Group({"D:/Daten"}), Data({"a"}), Group({"Briefe", "2 Dateien"}),
                  Data({"b"})};
  listing.Footer = "Summe";
  // With highlighting, each group header gets a border line above and below it, and the footer
  // gets one above it.
  EXPECT_EQ(ExportToFile(efTXT, "list.txt"),
            kBom +
                "Name  \r\n------\r\n"
                "D:/Daten\r\n------\r\n"  // first header: the border above is already there
                "a     \r\n"
                "------\r\nBriefe, 2 Dateien\r\n------\r\n"
                "b     \r\n"
                "------\r\nSumme\r\n");
}

TEST_F(TxtExport, PlainGroupHeadersAndFieldNamesAsCaptions) {
  AddField("FileName", "Dateiname", 8).IdPrefix = "Col";
  settings.FieldNamesDisplayType = fndNames;
  listing.Rows = {Group({"D:/Daten"}), Data({"a"})};
  // A name used as caption is joined to its IdPrefix with "."; the 12-character caption sets the
  // border's length, while the data stays padded to the field's width of 8.
  EXPECT_EQ(ExportToFile(efTXT, "list.txt"),
            kBom + "Col.FileName\r\n------------\r\nD:/Daten\r\na       \r\n");
}

using CsvExport = ExportFixture;

TEST_F(CsvExport, QuotingLineBreaksGroupColumnsAndFooter) {
  AddField("Name", "Name", 10);
  AddField("Info", "Info", 10);
  assi.FieldsHeader.Add(MakeField("Dir", "Ordner", 0, 10));
  assi.FieldsHeader.Add(MakeField("Count", "Anzahl", 1, 5));
  listing.Rows = {Group({"D:/Daten"}),
                  Data({"a;b", "say \"hi\""}),
                  Data({"x\r\ny", "z"}),
                  Data({"", ""}),
                  Data({"only", ""})};
  listing.Footer = "Summe\r\n2 Dateien";
  // The group's header fields come first as two columns, filled by a group row and left empty by
  // data rows. Cells holding the separator or a quote are quoted, with quotes doubled. CR LF in a
  // data cell becomes ", ", while the footer keeps its break and is quoted.
  EXPECT_EQ(ExportToFile(efCSV, "list.csv"),
            kBom +
                "Ordner;Anzahl;Name;Info\r\n"
                "D:/Daten;\r\n"  // one cell and one empty cell under two header columns
                ";;\"a;b\";\"say \"\"hi\"\"\"\r\n"
                ";;x, y;z\r\n"
                ";;only;\r\n"
                "\"Summe\r\n2 Dateien\";;\r\n");  // one cell more than output fields
}

TEST_F(CsvExport, SeparatorsAndLineBreakOptions) {
  struct Case {
    const char* sepField;
    const char* sepText;
    bool replace;
    std::string replacement;
    std::string value;
    std::string expected;
  } cases[] = {
      {",", "\"", true, ", ", "a;b", "a;b,x"},  // a semicolon under a comma stays bare
      {",", "\"", true, ", ", "a,b", "\"a,b\",x"},
      {";", "'", true, ", ", "it's", "'it''s';x"},
      {";", "\"", false, ", ", "x\r\ny", "\"x\r\ny\";x"},  // kept break, quoted
      {";", "\"", true, " / ", "x\r\ny", "x / y;x"},
      {";", "\"", true, ", ", "lone\nLF", "\"lone\nLF\";x"},
      {"TAB", "\"", true, ", ", "a\tb", "\"a\tb\"\tx"},
      {"", "", true, ", ", "a;b", "\"a;b\";x"},  // empty separators: ";" and '"'
  };
  AddField("A", "A", 5);
  AddField("B", "B", 5);
  settings.FieldNamesDisplayType = fndNone;
  for (const auto& c : cases) {
    // Each case runs a whole export with the new separators and line-break options, and "TAB" as
    // field separator stands for a tab character.
    settings.CsvFile.EditSepField(c.sepField);
    settings.CsvFile.EditSepText(c.sepText);
    settings.CsvReplaceLB = c.replace;
    settings.CsvReplaceLbWith = c.replacement;
    listing.Rows = {Data({c.value, "x"})};
    // As the cases show, only CR LF is replaced; a lone LF is kept and forces quotes.
    EXPECT_EQ(ExportToFile(efCSV, "list.csv"), kBom + c.expected + "\r\n") << c.value;
  }
}

TEST_F(CsvExport, GroupHeaderWithLineBreaksFillsTheColumns) {
  AddField("Name", "Name", 10);
  AddField("Size", "Size", 10);
  assi.FieldsHeader.Add(MakeField("Dir", "Ordner", 0, 10));
  assi.FieldsHeader.Add(MakeField("Count", "Anzahl", 1, 5));
  settings.FieldNamesDisplayType = fndNone;
  listing.Rows = {Group({"D:/Daten\r\nBriefe", "12"}), Data({"a", "1"}),
                  Group({"E:/\r\n"}), Data({"b", "2"})};
  // The part of a group text before its break fills a line padded to all four columns, and the
  // rest and the further group texts follow on the next line.
  EXPECT_EQ(ExportToFile(efCSV, "list.csv"),
            kBom +
                "D:/Daten;;;\r\nBriefe;12\r\n"  // the broken part spans all four columns
                ";;a;1\r\n"
                "E:/;;;\r\n;\r\n"  // nothing after the last break: no further cell
                ";;b;2\r\n");
}

TEST_F(CsvExport, EncodingsDecideTheMarkAndTheBytes) {
  AddField("Name", "Name", 10);
  settings.FieldNamesDisplayType = fndNone;
  listing.Rows = {Data({"Größe €"})};
  struct Case {
    CsvEncoding encoding;
    std::string expected;
  } cases[] = {
      {CsvEncoding::Utf8, kBom + "Größe €\r\n"},
      {CsvEncoding::Utf8NoBom, "Größe €\r\n"},
      {CsvEncoding::Ansi, "Gr\xF6\xDF" "e \x80\r\n"},
  };
  for (const auto& c : cases) {
    settings.Encoding = c.encoding;
    // Utf8 writes the byte order mark and Utf8NoBom the same bytes without it, while Ansi writes
    // one byte per character and no mark.
    EXPECT_EQ(ExportToFile(efCSV, "list.csv"), c.expected) << CsvEncodingToStr(c.encoding);
  }
}

TEST_F(CsvExport, ClipboardUsesItsOwnFrameAndUnicodeText) {
  AddField("Name", "Name", 10);
  AddField("Note", "Notiz", 10);
  listing.Rows = {Data({"a\tb", "c"})};
  settings.ExpFormat = efCSV;
  settings.CopyToClipBoard = true;
  result = RunExport(assi, settings, false, services);
  ASSERT_TRUE(result.Exported);
  ASSERT_TRUE(clipboard.Content.UnicodeText);
  // On the clipboard the separator is a tab and there is no byte order mark, so the cell holding a
  // tab is quoted. Only Unicode text is offered, no HTML or rich text.
  EXPECT_EQ(*clipboard.Content.UnicodeText, "Name\tNotiz\r\n\"a\tb\"\tc\r\n");
  EXPECT_FALSE(clipboard.Content.HtmlFormat);
  EXPECT_FALSE(clipboard.Content.RichText);
}

}  // namespace
}  // namespace lw::test
