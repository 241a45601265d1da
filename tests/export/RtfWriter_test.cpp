// The RTF table: escaping and the control-word pieces, a whole document compared byte for
// byte with a golden file, column widths and row kinds, and a word processor reading the
// written file as a table.
#include "export/RtfWriter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>

#include "ExportFixture.h"
#include "export/Escape.h"
#include "export/MarkupWriters.h"
#include "platform/Process.h"
#include "support/Tools.h"

namespace lw::test {
namespace {

/// A fixture file whose lines end in LF, with CR LF line ends as the writer makes them.
std::string GoldenFile(const std::string& relative) {
  std::string bytes;
  ReadWholeFile(SourceDir() + "/tests/fixtures/export/" + relative, bytes);
  std::string out;
  // Each LF gets a CR in front of it, so a fixture that already held CR LF would come out with CR
  // CR LF and no longer match.
  for (const char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(RtfEscapeTest, ControlCharactersAndCodesAbove127) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"a\\b{c}", "a\\\\b\\{c\\}"},
      {"Größe", "Gr\\u246?\\u223?e"},
      {"ÿ€", "\\u255?\\u8364?"},
      {"\xEF\xBC\xA1", "\\u-223?"},             // U+FF21: RTF numbers are signed 16-bit
      {"😀", "\\u-10179?\\u-8704?"},             // beyond U+FFFF: the two UTF-16 halves
      {"two\r\nlines", "two\\par lines"},
      {"lone\nLF", "lone\nLF"},
      {"bad\xFF" "byte", "bad\\u-3?byte"},  // not UTF-8: U+FFFD
      {"~\x7F", "~\x7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToRTF(c.text), c.expected) << c.text;
}

// Twips are 1440 per inch, about 56.69 per mm, and are rounded: 1 mm is 57, 210 mm is 11905.5 and
// so 11906, and −10 mm gives −567 just as 10 mm gives 567.
TEST(RtfCodeTest, TwipsColoursFontsAndPage) {
  struct TwipsCase {
    int mm, twips;
  } twips[] = {{0, 0}, {1, 57}, {10, 567}, {20, 1134}, {210, 11906}, {297, 16838}, {-10, -567}};
  for (const auto& c : twips) EXPECT_EQ(MmToTwips(c.mm), c.twips) << c.mm;

  EXPECT_EQ(RtfColorEntry(RGBColor(1, 2, 3)), "\\red1\\green2\\blue3;");
  EXPECT_EQ(RtfColorEntry(clWindowText), "\\red0\\green0\\blue0;");
  EXPECT_EQ(RtfColorEntry(clNone), "\\red255\\green255\\blue255;");  // transparent: white

  TExportFont font;
  font.Size = 9;
  // Font size is in points and \fs in half-points, so size 9 gives \fs18.
  EXPECT_EQ(RtfFontCode(font, 3), "\\f3\\fs18");
  font.Bold = font.Italic = font.Underline = font.StrikeOut = true;
  EXPECT_EQ(RtfFontCode(font, 0), "\\f0\\fs18\\b\\i\\ul\\strike");

  // A default page comes out as 210 × 297 mm portrait with 10 mm margins. Landscape swaps paper
  // width and height and adds \landscape, and each margin is converted on its own: 20 mm becomes
  // 1134 and 0 becomes 0.
  TPageGeometry page;
  EXPECT_EQ(RTFPageCode(page), "\\paperw11906\\paperh16838\\margl567\\margr567\\margt567\\margb567");
  page.Landscape = true;
  page.MarginLeftMM = 20;
  page.MarginBottomMM = 0;
  EXPECT_EQ(RTFPageCode(page),
            "\\paperw16838\\paperh11906\\landscape\\margl1134\\margr567\\margt567\\margb0");
}

class RtfExport : public ExportFixture {
 protected:
  RtfExport() {
    services.WriterFactory = [this](TExpFormat format, const TExportSettings& s,
                                    TExportAssi& a) { return MakeMarkupWriter(format, s, a, page); };
  }

  /// Names ending in ".txt" link to their file below /daten.
  void LinkTextFiles() {
    // The handler already in place is copied before it is replaced, so each cell is still filled
    // by it before the link is added; call this after the fixture has set OnGetValue.
    auto inner = assi.OnGetValue;
    assi.OnGetValue = [inner](TExportAssi& a, TExpField& field, TExpCellValue& cell) {
      inner(a, field, cell);
      if (field.Name == "Name" && cell.Value.ends_with(".txt"))
        cell.Command = "file:///daten/" + cell.Value;
    };
  }

  TPageSettings page;
};

// The golden file pins down every byte for a group row, odd lines with their own font and shading,
// braces and a backslash in a name, a break inside a cell, a page header with braces, a footer and
// file links.
TEST_F(RtfExport, GroupedTableMatchesTheGoldenDocument) {
  AddField("Name", "Name", 10).WidthInMM = 40;
  AddField("Size", "Größe", 6, ctInteger).WidthInMM = 20;
  settings.UseLinesOdd = true;
  settings.FontLinesOdd.Italic = true;
  settings.FontLinesOdd.Color = RGBColor(0x80, 0, 0);
  settings.FontLinesOdd.BackgroundTransparent = false;
  settings.FontLinesOdd.BackgroundColor = RGBColor(0xEE, 0xEE, 0xEE);
  page.HeadFoot.HeaderText = "Kopf {1}";
  listing.Rows = {Group({"/daten"}), Data({"a{b}\\c.txt", "12"}), Data({"Größe\r\nzwei", "7"})};
  listing.Footer = "2 Dateien";
  LinkTextFiles();

  const std::string bytes = ExportToFile(efRTF, "liste.rtf");
  EXPECT_TRUE(result.Exported);
  EXPECT_EQ(bytes, GoldenFile("rtf/grouped_table.rtf"));
}

/// The writer alone, on fields whose widths are set after the list corrected them.
class RtfWriterRun : public ::testing::Test {
 protected:
  // Drives the writer in the order a run does: Begin, then the body's rows, then Footer with the
  // footer text, and returns all the lines the sink collected.
  std::string Run(const std::function<void(RtfWriter&, ExportRunState&)>& body) {
    ExportRunState run(assi, output);
    run.Sink = &sink;
    RtfWriter writer(settings);
    writer.Begin(run);
    body(writer, run);
    writer.Footer(run, footer);
    return sink.Text();
  }

  TExportAssi assi;
  OutputFields output;
  RtfWriterSettings settings;
  StringListSink sink;
  std::string footer;
};

TEST_F(RtfWriterRun, ColumnEdgesNoCaptionRowAndClosingBrace) {
  output.Fields.Add(MakeField("A", "A", 0, 5));
  output.Fields.Add(MakeField("B", "B", 1, 5));
  output.Fields[0]->WidthInMM = 0;  // no width: 20 mm
  output.Fields[1]->WidthInMM = 30;
  settings.FieldNamesDisplay = fndNone;
  // One data row of two "x" cells, built by hand the way a run builds it: LineBegin, a Cell per
  // field, LineEnd, then the line goes to the sink.
  const std::string text = Run([](RtfWriter& writer, ExportRunState& run) {
    std::string line;
    TExpCellValue cell;
    writer.LineBegin(run, line, false);
    cell.Value = "x";
    writer.Cell(run, line, *run.Output.Fields[0], cell);
    writer.Cell(run, line, *run.Output.Fields[1], cell);
    writer.LineEnd(run, line);
    run.Sink->OutputLn(line);
  });
  // The document goes straight from the page code to the first data row.
  const std::string rowStart =
      "\\trowd\\trgaph10\\trleft36\\trpaddl10\\trpaddr10\\trpaddfl3\\trpaddfr3";
  const std::size_t firstRow = text.find(rowStart + "\r\n\\clcbpat6");
  ASSERT_NE(firstRow, std::string::npos) << text;
  // With fndNone no caption row is written, and the test takes the absence of \clcbpat8 anywhere
  // in the text as the sign of that.
  EXPECT_EQ(text.find("\\clcbpat8"), std::string::npos);
  // Cell edges are cumulative twips from the table's left: the first cell ends at 20 mm (1134),
  // the second at 50 mm, 2834.6 rounded to 2835.
  EXPECT_NE(text.find("\\cellx1134\\clcbpat6"), std::string::npos);  // 20 mm
  EXPECT_NE(text.find("\\cellx2835\\pard"), std::string::npos);      // 20 + 30 mm
  // With an empty footer no footer row follows: the last data row closes with \row, a new row
  // definition starts, and the closing brace ends the document.
  EXPECT_TRUE(text.ends_with("\\cf0 x\\cf0\\cell\\cf0 x\\cf0\\cell\\b0\\i0\\ul0\\strike0\\row" +
                             rowStart + "\r\n}\r\n"));
}

TEST_F(RtfWriterRun, HighlightedGroupHeaderAndFooterSpanTheTable) {
  output.Fields.Add(MakeField("A", "A", 0, 5));
  output.Fields.Add(MakeField("B", "B", 1, 5));
  output.Fields[0]->WidthInMM = 10;
  output.Fields[1]->WidthInMM = 10;
  settings.FieldNamesDisplay = fndNone;
  settings.FontGroupHeader.Size = 12;
  settings.FontGroupHeader.Bold = true;
  footer = "3 Dateien\r\nGesamt";
  const std::string text = Run([](RtfWriter& writer, ExportRunState& run) {
    // A highlighted group header becomes one cell spanning the whole table, with its own shading
    // and a border on all four sides.
    run.HighlightGroupHeader = true;
    std::string line;
    writer.LineBegin(run, line, true);
    writer.GroupHeader(run, line, {"/a", "2", "{x}"});
    writer.LineEnd(run, line);
    run.Sink->OutputLn(line);
  });
  // Both fields are 10 mm, so the spanning cell's single edge at 1134 twips is the full 20 mm
  // width. Size 12 gives \fs24, and bold gives \b.
  const std::string span =
      "\\clcbpat9\\clbrdrl\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs"
      "\\clbrdrb\\brdrw15\\brdrs \\cellx1134\\pard\\intbl\\nowidctlpar\\li30\\ri30\\f3\\fs24\\b ";
  // The three group texts are joined with ", " and escaped. The footer below uses the same
  // spanning cell, and its CR LF becomes \par.
  EXPECT_NE(text.find("\r\n" + span + "/a, 2, \\{x\\}\\cf0\\cell\\b0"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n" + span + "3 Dateien\\par Gesamt\\cf0\\cell\\b0"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\\row\\trowd\\trgaph10\\trleft36\\trpaddl10\\trpaddr10\\trpaddfl3"
                             "\\trpaddfr3\r\n}\r\n"));
}

TEST_F(RtfExport, FileIsSevenBitAndClipboardGetsRichTextOnly) {
  AddField("Name", "Näme", 10);
  listing.Rows = {Data({"€ ü 😀 \xFF"})};
  const std::string bytes = ExportToFile(efRTF, "ascii.rtf");
  ASSERT_TRUE(result.Exported);
  for (const char c : bytes) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << bytes;
  EXPECT_NE(bytes.find("\\cf0 \\u8364? \\u252? \\u-10179?\\u-8704? \\u-3?\\cf0\\cell"),
            std::string::npos);

  settings.ExpFormat = efRTF;
  settings.CopyToClipBoard = true;
  // A second run copies to the clipboard instead. The rich text there equals the file byte for
  // byte, and no plain Unicode text is offered.
  ASSERT_TRUE(RunExport(assi, settings, false, services).Exported);
  ASSERT_TRUE(clipboard.Content.RichText);
  EXPECT_FALSE(clipboard.Content.UnicodeText);
  EXPECT_EQ(*clipboard.Content.RichText, bytes);
}

/// The text of each cell of each row of the document's tables, a spanning cell marked with
/// "*" + its span.
std::vector<std::vector<std::string>> TableCells(const pugi::xml_document& doc) {
  std::vector<std::vector<std::string>> rows;
  // Each table row of the converted document becomes one vector and each of its cells one string,
  // with the cell's paragraphs joined by '|' and all text nodes under them concatenated.
  for (const pugi::xpath_node& row : doc.select_nodes("//table:table-row")) {
    rows.emplace_back();
    for (const pugi::xml_node cell : row.node().children("table:table-cell")) {
      std::string text;
      for (const pugi::xpath_node& p : cell.select_nodes(".//text:p")) {
        if (!text.empty()) text += '|';
        for (const pugi::xpath_node& piece : p.node().select_nodes(".//text()"))
          text += piece.node().value();
      }
      if (const auto span = cell.attribute("table:number-columns-spanned"))
        text += "*" + std::string(span.value());
      rows.back().push_back(text);
    }
  }
  return rows;
}

/// A word processor opens the file as one table with the rows and cells that were written.
TEST_F(RtfExport, WordProcessorReadsOneTable) {
  const std::string soffice = FindExecutable("soffice");
  if (soffice.empty()) LW_MISSING_TOOL("LibreOffice (soffice)", "libreoffice-writer-nogui");
  // A profile directory of the test's own keeps the headless conversion off any existing
  // LibreOffice profile, and 180 s bounds a conversion that hangs.
  const std::string profile = "-env:UserInstallation=file://" + dir.MakeDir("profile");
  const std::string out = dir.MakeDir("out");
  ProcessOptions options;
  options.Timeout = std::chrono::seconds(180);
  auto convert = [&](const std::string& file) {
    return RunProcess(soffice,
                      {profile, "--headless", "--norestore", "--convert-to", "fodt", "--outdir",
                       out, file},
                      options);
  };
  // LibreOffice without its word processor cannot read any RTF file.
  dir.WriteFile("probe.rtf", "{\\rtf1\\ansi probe\\par}\r\n");
  // When even this minimal RTF does not convert to a non-empty file, the tool is reported missing,
  // so a word processor that is absent is not taken for a writer fault.
  if (!convert(dir / "probe.rtf").Succeeded() || ReadIfExists(out + "/probe.fodt").empty())
    LW_MISSING_TOOL("LibreOffice Writer", "libreoffice-writer-nogui");

  AddField("Name", "Name", 10).WidthInMM = 40;
  AddField("Size", "Größe", 6, ctInteger).WidthInMM = 20;
  settings.UseLinesOdd = true;
  page.HeadFoot.HeaderText = "Kopf {1}";
  // The second name holds a quote, closing and opening braces and a \fldrslt control word, all of
  // which must stay plain text of its cell and of its link.
  listing.Rows = {Group({"/daten\r\n2 Dateien"}), Data({"a{b}\\c.txt", "12"}),
                  Data({"x\" }}{\\fldrslt evil}.txt", "7"}), Data({"Größe € 😀", "0"})};
  listing.Footer = "3 Dateien";
  LinkTextFiles();
  ExportToFile(efRTF, "table.rtf");
  ASSERT_TRUE(result.Exported);

  const ProcessResult run = convert(dir / "table.rtf");
  ASSERT_TRUE(run.Succeeded()) << run.Output << run.ErrorOutput;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((out + "/table.fodt").c_str()));
  EXPECT_EQ(doc.select_nodes("//table:table").size(), 1u);
  // The caption row comes first, then the group header as one spanning cell of two paragraphs,
  // then the three data rows exactly as exported, then the footer spanning both columns.
  EXPECT_EQ(TableCells(doc), (std::vector<std::vector<std::string>>{
                                 {"Name", "Größe"},
                                 {"/daten|2 Dateien*2"},
                                 {"a{b}\\c.txt", "12"},
                                 {"x\" }}{\\fldrslt evil}.txt", "7"},
                                 {"Größe € 😀", "0"},
                                 {"3 Dateien*2"}}));
  // Both names are links to their files; the second one's quotes and braces stayed inside.
  const pugi::xpath_node_set links = doc.select_nodes("//text:a");
  ASSERT_EQ(links.size(), 2u);
  // Link targets end in the file names percent-encoded: { as %7B, } as %7D, backslash as %5C,
  // quote as %22 and space as %20.
  EXPECT_TRUE(std::string(links[0].node().attribute("xlink:href").value())
                  .ends_with("daten/a%7Bb%7D%5Cc.txt"));
  EXPECT_TRUE(std::string(links[1].node().attribute("xlink:href").value())
                  .ends_with("daten/x%22%20%7D%7D%7B%5Cfldrslt%20evil%7D.txt"));
  std::string header;
  for (const pugi::xpath_node& piece : doc.select_nodes("//style:header//text()"))
    header += piece.node().value();
  EXPECT_NE(header.find("Kopf {1}"), std::string::npos) << header;
}

}  // namespace
}  // namespace lw::test
