// The HTML output: escaping, CSS fragments and template placeholders, a whole page compared
// byte for byte with a golden file, the host's markup hooks, and an HTML parser reading the
// written page.
#include "export/HtmlWriter.h"

#include <gtest/gtest.h>

#include <chrono>

#include "ExportFixture.h"
#include "export/Escape.h"
#include "export/MarkupWriters.h"
#include "platform/Process.h"
#include "support/Tools.h"

namespace lw::test {
namespace {

// Tests the HTML side of the export in two layers: the free helpers that escape text, build link
// URIs, CSS fragments and head and foot templates, and whole export runs through ExportFixture.
// For the runs, the fixture's writer factory builds a markup writer bound to the fixture's own
// page settings. Rows() then cuts away a fixed one-line head and foot so a test compares only the
// table markup. One run is compared with a golden file, and one is handed to xmllint to parse.
// kBom is the prefix the file writer puts before the page; the clipboard copy has none.
const std::string kBom = "\xEF\xBB\xBF";

/// A fixture file whose lines end in LF, with CR LF line ends as the writer makes them.
std::string GoldenFile(const std::string& relative) {
  // Each LF becomes CR LF, so the fixture must be stored with LF line ends; a fixture already
  // holding CR LF would turn into CR CR LF and never match.
  std::string bytes;
  ReadWholeFile(SourceDir() + "/tests/fixtures/export/" + relative, bytes);
  std::string out;
  for (const char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(HtmlEscapeTest, TextLeadingBlanksAndLinkTargets) {
  struct Case {
    std::string text;
    bool lineBreaks;
    std::string expected;
  } cases[] = {
      {"a<b>&\"c\"", false, "a&lt;b&gt;&amp;&quot;c&quot;"},
      {"&amp;", false, "&amp;amp;"},  // one pass: produced entities are not escaped again
      {"x\r\ny", true, "x<br>y"},
      {"x\r\ny", false, "x\r\ny"},
      {"lone\nLF\rCR", true, "lone\nLF\rCR"},
      {"tab\tbell\x07", false, "tab&#9;bell&#7;"},
      {"Größe ÿ", false, "Größe ÿ"},               // 32 to 255 stay as they are
      {"€ Ω 😀", false, "&#8364; &#937; &#128512;"},  // above 255: decimal references
      {"bad\xFF" "byte", false, "bad&#65533;byte"},     // not UTF-8: a visible mark
  };
  // Streaming c.text names the failing case, since all cases share one EXPECT line.
  for (const auto& c : cases) EXPECT_EQ(ToHTMLMin(c.text, c.lineBreaks), c.expected) << c.text;

  // Only a blank run that starts the text and is followed by other characters becomes &nbsp;; an
  // all-blank text, inner blanks and trailing blanks are returned unchanged.
  EXPECT_EQ(LeadingSpacesToHTML("  ab c"), "&nbsp;&nbsp;ab c");
  EXPECT_EQ(LeadingSpacesToHTML("   "), "   ");
  EXPECT_EQ(LeadingSpacesToHTML("a  "), "a  ");
  EXPECT_EQ(LeadingSpacesToHTML(""), "");
}

TEST(LinkTargetTest, FilePathsBecomeValidUris) {
  struct Case {
    std::string target, expected;
  } cases[] = {
      {"file:///home/a b/x.txt", "file:///home/a%20b/x.txt"},
      {"file:///D:/X/a.txt", "file:///D:/X/a.txt"},
      {"file:///t/\"><script>x</script>", "file:///t/%22%3E%3Cscript%3Ex%3C/script%3E"},
      {"file:///t/100%20#1?.txt", "file:///t/100%2520%231%3F.txt"},  // raw name, kept whole
      {"file:///t/Über", "file:///t/%C3%9Cber"},
      {"file:///t/raw\xFF", "file:///t/raw%FF"},  // raw bytes of a non-UTF-8 name
      {"file:///t/a\\b{c}'&", "file:///t/a%5Cb%7Bc%7D%27%26"},
      {"/home/a b", "file:///home/a%20b"},  // a bare path becomes a file URI
      {"FILE:///x y", "FILE:///x%20y"},
      {"https://example.org/a b?q=1&r=%41#f", "https://example.org/a%20b?q=1&r=%41#f"},
      {"https://example.org/100%", "https://example.org/100%25"},
  };
  // A file URI's path is escaped from the raw name, so an existing %20 becomes %2520. An https
  // target keeps its escapes, and only a % that starts no escape, as in "100%", becomes %25.
  for (const auto& c : cases) EXPECT_EQ(LinkTargetToUri(c.target), c.expected) << c.target;
}

TEST(HtmlCssTest, Fragments) {
  // The hex digits follow the red, green, blue order of RGBColor; clWindowText maps to black and
  // clNone yields an empty string, so no declaration is written.
  EXPECT_EQ(ColorToCss("color", RGBColor(0x1A, 0x0D, 0xAB)), "color: #1A0DAB;");
  EXPECT_EQ(ColorToCss("background-color", clWindowText), "background-color: #000000;");
  EXPECT_EQ(ColorToCss("color", clNone), "");

  TExportFont font;
  font.Name = "Liberation Sans";
  font.Size = 9;
  font.Color = RGBColor(255, 0, 0);
  // The colour declaration is left out when the colour is clNone. Underline and strike-out share
  // one text-decoration declaration, in that order.
  EXPECT_EQ(FontToCss(font), "font-family: Liberation Sans;font-size: 9pt;color: #FF0000;");
  font.Bold = font.Italic = font.Underline = font.StrikeOut = true;
  font.Color = clNone;
  EXPECT_EQ(FontToCss(font),
            "font-family: Liberation Sans;font-size: 9pt;font-weight: bold;"
            "font-style: italic;text-decoration: underline line-through;");
  font = TExportFont();
  font.StrikeOut = true;
  // A default TExportFont gives Arial, 11 pt and black, as this expectation shows.
  EXPECT_EQ(FontToCss(font),
            "font-family: Arial;font-size: 11pt;color: #000000;text-decoration: line-through;");
  // A font name cannot end the declaration or the style element.
  font.Name = "x;}</style><script>";
  // Characters that could end the declaration or the element are written as CSS hex escapes, each
  // closed by a space.
  EXPECT_TRUE(FontToCss(font).starts_with(
      "font-family: x\\3B \\7D \\3C \\2F style\\3E \\3C script\\3E ;font-size: 11pt;"))
      << FontToCss(font);

  EXPECT_EQ(AlignmentToCss(taLeftJustify), "text-align: left;");
  EXPECT_EQ(AlignmentToCss(taRightJustify), "text-align: right;");
  EXPECT_EQ(AlignmentToCss(taCenter), "text-align: center;");
  EXPECT_EQ(HeadFootBorderToCss(hfbNone), "");
  EXPECT_EQ(HeadFootBorderToCss(hfbTop), "border-top: solid 1px black;");
  EXPECT_EQ(HeadFootBorderToCss(hfbBottom), "border-bottom: solid 1px black;");
  EXPECT_EQ(HeadFootBorderToCss(hfbTopBottom),
            "border-top: solid 1px black; border-bottom: solid 1px black;");
  EXPECT_EQ(HeadFootBorderToCss(hfbAll), "border: solid 1px black;");
  EXPECT_STREQ(HtmlAlignmentClass(taRightJustify), "rj");
  EXPECT_STREQ(HtmlAlignmentClass(taCenter), "ct");
  EXPECT_STREQ(HtmlAlignmentClass(taLeftJustify), "lj");
}

TEST(HtmlTemplateTest, PlaceholdersIgnoreCaseAndAreReplacedOnce) {
  HtmlPageStyle style;
  style.HeadFoot.HeaderText = "A & B [LMST LinkCSS]";
  style.HeadFoot.FooterText = "<Ende>";
  style.LinkColor = RGBColor(0, 0x80, 0);
  // Matching ignores case and runs in one pass, so "[LMST LinkCSS]" inside the inserted header
  // text stays literal while each occurrence in the template is replaced. The head knows Header
  // and LinkCSS but not Footer, and unknown names stay.
  EXPECT_EQ(ExpandHtmlHead("x[lmst header]y[LMST LINKCSS][LMST LinkCSS][LMST Unknown]", style),
            "x<div class=\"lmexplist header\">A &amp; B [LMST LinkCSS]</div>y"
            "color: #008000;color: #008000;[LMST Unknown]");
  EXPECT_EQ(ExpandHtmlFoot("[LMST Footer]|[lmst footer]|[LMST Header]", style),
            "<div class=\"lmexplist footer\">&lt;Ende&gt;</div>|"
            "<div class=\"lmexplist footer\">&lt;Ende&gt;</div>|[LMST Header]");
  style.HeadFoot.FooterText.clear();  // the division is written also without text
  EXPECT_EQ(ExpandHtmlFoot("[LMST Footer]", style), "<div class=\"lmexplist footer\"></div>");
}

TEST(HtmlTemplateTest, DefaultsAndBlankTemplates) {
  const std::string table = DefaultHtmlHead(kHtmlTemplateTable);
  const std::string tree = DefaultHtmlHead(kHtmlTemplateTree);
  // 25 characters are "<!DOCTYPE HTML>" (15), CR LF, "<html>" (6) and CR LF.
  EXPECT_EQ(table.substr(0, 25), "<!DOCTYPE HTML>\r\n<html>\r\n");
  // 40 is "[LMST Header]" (13), CR LF and the 25-character table tag; the tree check's 36 uses the
  // 21-character div tag.
  EXPECT_EQ(table.substr(table.size() - 40), "[LMST Header]\r\n<table class=\"lmexplist\">");
  EXPECT_EQ(tree.substr(tree.size() - 36), "[LMST Header]\r\n<div class=\"dirtree\">");
  EXPECT_NE(tree.find("<!--\r\n\r\ndiv.dirtree{\r\n"), std::string::npos);
  EXPECT_EQ(DefaultHtmlFoot(kHtmlTemplateTable), "</table>\r\n[LMST Footer]\r\n</body>\r\n</html>");
  EXPECT_EQ(DefaultHtmlFoot(kHtmlTemplateTree), "</div>\r\n[LMST Footer]\r\n</body>\r\n</html>");

  // An empty list, or one whose lines are all blank, falls back to the default template. Otherwise
  // the lines are joined with CR LF and get no final line end.
  EXPECT_EQ(HtmlHeadText({}, kHtmlTemplateTree), tree);
  EXPECT_EQ(HtmlHeadText({" ", "\t", ""}, kHtmlTemplateTable), table);
  EXPECT_EQ(HtmlHeadText({"<p>", "x"}, kHtmlTemplateTable), "<p>\r\nx");
  EXPECT_EQ(HtmlFootText({"  "}, kHtmlTemplateTable), DefaultHtmlFoot(kHtmlTemplateTable));
}

class HtmlExport : public ExportFixture {
 protected:
  HtmlExport() {
    // The lambda captures this, so changes a test makes to page before the run still reach the
    // writer.
    services.WriterFactory = [this](TExpFormat format, const TExportSettings& s,
                                    TExportAssi& a) { return MakeMarkupWriter(format, s, a, page); };
  }

  /// The file name column links to its file below /daten.
  void LinkNames() {
    // The handler present at this call is wrapped, so OnGetValue must already hold the listing's
    // handler. Empty names get no Command and stay plain text.
    auto inner = assi.OnGetValue;
    assi.OnGetValue = [inner](TExportAssi& a, TExpField& field, TExpCellValue& cell) {
      inner(a, field, cell);
      if (field.Name == "Name" && !cell.Value.empty()) cell.Command = "file:///daten/" + cell.Value;
    };
  }

  /// Only the table rows of an export with a one-line custom head and foot.
  std::string Rows() {
    settings.HtmlHead = {"HEAD"};
    settings.HtmlFoot = {"FOOT"};
    const std::string bytes = ExportToFile(efHTML, "rows.htm");
    // The 9 front bytes are the 3-byte prefix plus "HEAD" and CR LF. The 6 bytes cut from the end
    // are "FOOT" and the CR LF the writer adds after the foot.
    EXPECT_EQ(bytes.substr(0, 3 + 6), kBom + "HEAD\r\n");
    return bytes.substr(9, bytes.size() - 9 - 6);
  }

  TPageSettings page;
};

TEST_F(HtmlExport, GroupedTableMatchesTheGoldenPage) {
  AddField("Name", "Name", 10);
  AddField("Size", "Größe", 6, ctInteger);
  AddField("Date", "Datum", 10, ctDate);
  settings.UseLinesOdd = true;
  settings.FontGroupHeader.Italic = true;
  settings.FontLinesOdd.BackgroundTransparent = false;
  settings.FontLinesOdd.BackgroundColor = RGBColor(0xEE, 0xEE, 0xEE);
  settings.PageFooter.Size = 8;
  settings.PageFooter.Color = RGBColor(0x80, 0, 0);
  page.HeadFoot.HeaderText = "Liste & Co";
  page.HeadFoot.HeaderAlignment = taCenter;
  page.HeadFoot.HeaderBorder = hfbBottom;
  page.HeadFoot.FooterText = "Seite";
  page.HeadFoot.FooterBorder = hfbAll;
  listing.Highlight = true;
  listing.Rows = {Group({"/daten"}),
                  Data({"a<b.txt", "12", "01.02.2024"}),
                  Data({"  zwei", "1.234", ""}),
                  Group({"/daten/Briefe\r\n2 Dateien"}),
                  Data({"Brief \"1\".txt", "", ""}),
                  Data({"", "", ""}),  // no values: no row
                  Data({"ü", "0", ""})};
  listing.Footer = "3 Dateien\r\nGesamtgröße: 1.246 Bytes";
  LinkNames();

  // The page exercises the odd-line colour, the highlighted group headers with a CR LF inside, the
  // escaped and linked names, and the header and footer borders in one comparison.
  const std::string bytes = ExportToFile(efHTML, "liste.htm");
  EXPECT_TRUE(result.Exported);
  EXPECT_EQ(bytes, kBom + GoldenFile("html/grouped_table.htm"));
}

TEST_F(HtmlExport, CaptionRowFollowsTheFirstLineModeAndForceHideHeader) {
  AddField("Name", "Datei<name>", 10).IdPrefix = "F";
  listing.Rows = {Data({"a"})};
  const std::string row = "<tr class=\"even\">\r\n<td class=\"lj\">a</td>\r\n</tr>\r\n";

  settings.FieldNamesDisplayType = fndNames;
  // Each Rows() call is a complete new run, so the settings changed in between apply one at a
  // time. fndNames writes IdPrefix, a dot and Name; fndCaption escapes the caption.
  EXPECT_EQ(Rows(), "<tr>\r\n<th>F.Name</th>\r\n</tr>\r\n" + row);
  settings.FieldNamesDisplayType = fndCaption;
  EXPECT_EQ(Rows(), "<tr>\r\n<th>Datei&lt;name&gt;</th>\r\n</tr>\r\n" + row);
  settings.FieldNamesDisplayType = fndNone;
  EXPECT_EQ(Rows(), row);
  settings.FieldNamesDisplayType = fndCaption;
  // ForceHideHeader drops the caption row even though fndCaption asks for it.
  assi.ForceHideHeader = true;
  EXPECT_EQ(Rows(), row);
}

TEST_F(HtmlExport, CellsEscapeValuesPrefixesAndSuffixes) {
  AddField("Name", "Name", 10);
  settings.FieldNamesDisplayType = fndNone;
  assi.OnGetValue = [](TExportAssi&, TExpField&, TExpCellValue& cell) {
    cell.Prefix = "  [";
    cell.Value = "  a<b\r\nc & d";
    cell.Suffix = "]>";
  };
  listing.Rows = {Data({"x"})};
  // The leading blanks of the prefix and of the value both become &nbsp;, CR LF in the value
  // becomes <br>, and the suffix is escaped too.
  EXPECT_EQ(Rows(),
            "<tr class=\"even\">\r\n<td class=\"lj\">&nbsp;&nbsp;[&nbsp;&nbsp;a&lt;b<br>c &amp; "
            "d]&gt;</td>\r\n</tr>\r\n");
}

TEST_F(HtmlExport, GroupHeadersWithoutHighlightUseTheLineRowAndHeaderAlignment) {
  AddField("Name", "Name", 10);
  AddField("Size", "Größe", 6, ctInteger);
  // Without highlighting, the group row takes the odd/even class of a line row. Its first cell
  // takes the alignment of the first FieldsHeader field, which is right-aligned here because it is
  // an integer field.
  auto header = MakeField("Dir", "Ordner", 0, 10, ctInteger);  // right-aligned first column
  assi.FieldsHeader.Add(std::move(header));
  settings.FieldNamesDisplayType = fndNone;
  settings.UseLinesOdd = true;
  listing.Rows = {Data({"a", "1"}), Group({"/x", "3"}), Data({"b", "2"})};
  listing.Footer = "Summe";
  EXPECT_EQ(Rows(),
            "<tr class=\"even\">\r\n<td class=\"lj\">a</td>\r\n<td class=\"rj\">1</td>\r\n</tr>\r\n"
            // the odd/even test happens before the counter restarts for the header
            "<tr class=\"odd\">\r\n<td class=\"rj\" colspan=\"2\">/x</td>\r\n"
            "<td class=\"lj\" colspan=\"2\">3</td>\r\n</tr>\r\n"
            "<tr class=\"odd\">\r\n<td class=\"lj\">b</td>\r\n<td class=\"rj\">2</td>\r\n</tr>\r\n"
            "<tr class=\"even\">\r\n<td class=\"lj \" colspan=\"2\">Summe</td></tr>\r\n");
}

TEST_F(HtmlExport, HostHooksGetTheDefaultMarkupAndReplaceIt) {
  AddField("Name", "Name", 10);
  settings.FieldNamesDisplayType = fndNone;
  listing.Rows = {Data({"a"}), Data({"b"})};
  listing.Footer = "F";
  std::vector<std::string> seen;
  assi.OnGetHtmlCode = [&seen](TExportAssi& a, THtmlPart part, std::string& code) {
    seen.push_back(std::to_string(part) + "=" + code);
    switch (part) {
      case hcLineBegin:
      case hcLineEnd: code.clear(); break;
      case hcCellBegin: code = "<li><span>"; break;
      case hcCellEnd: code = "</span></li>"; break;
      case hcFooterBegin: code = "<p>"; break;
      case hcFooterEnd: code = "</p>"; break;
      case hcAfterLastRecord: code = "</ul>#" + std::to_string(a.RecNo); break;
    }
  };
  // Each row still ends in CR LF although both line codes are cleared, because the writer adds it
  // after the line-end code. The 2 is RecNo after two records.
  EXPECT_EQ(Rows(), "<li><span>a</span></li>\r\n<li><span>b</span></li>\r\n</ul>#2\r\n<p>F</p>\r\n");
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "0=<tr class=\"even\">\r\n", "2=<td class=\"lj\">", "3=</td>\r\n", "1=</tr>",
                      "0=<tr class=\"even\">\r\n", "2=<td class=\"lj\">", "3=</td>\r\n", "1=</tr>",
                      "6=",
                      "4=<tr class=\"even\">\r\n<td class=\"lj \" colspan=\"1\">", "5=</td></tr>"}));

  // Without records the hook after the last record is not asked.
  seen.clear();
  // With no rows and no footer, the rows section is empty and no hook part is asked at all.
  listing.Rows.clear();
  listing.Footer.clear();
  EXPECT_EQ(Rows(), "");
  EXPECT_TRUE(seen.empty());
}

TEST_F(HtmlExport, TreeTemplateAndClipboard) {
  AddField("Name", "Name", 10);
  assi.HtmlTemplateID = kHtmlTemplateTree;
  settings.FieldNamesDisplayType = fndNone;
  listing.Rows = {Data({"a"})};
  settings.ExpFormat = efHTML;
  settings.CopyToClipBoard = true;
  // The run copies to the clipboard, and the HTML source comes from the clipboard fake rather than
  // from a file.
  ASSERT_TRUE(RunExport(assi, settings, false, services).Exported);
  ASSERT_TRUE(clipboard.Content.HtmlSource);
  const std::string& html = *clipboard.Content.HtmlSource;
  EXPECT_EQ(html.substr(0, 15), "<!DOCTYPE HTML>");  // no byte-order mark on the clipboard
  EXPECT_NE(html.find("<div class=\"dirtree\">\r\n<tr class=\"even\">"), std::string::npos);
  // 20 bytes are CR LF, "</body>", CR LF, "</html>" and a final CR LF.
  EXPECT_EQ(html.substr(html.size() - 20), "\r\n</body>\r\n</html>\r\n");
  EXPECT_NE(html.find("</div>\r\n<div class=\"lmexplist footer\"></div>"), std::string::npos);
}

/// An HTML parser reads the page without errors, whatever the file names hold.
TEST_F(HtmlExport, HtmlParserReadsThePage) {
  const std::string xmllint = FindExecutable("xmllint");
  // Without xmllint on the path, the test is handed to LW_MISSING_TOOL with the package that
  // provides it.
  if (xmllint.empty()) LW_MISSING_TOOL("xmllint", "libxml2-utils");
  AddField("Name", "Name <b>", 10);
  AddField("Size", "Größe", 6, ctInteger);
  settings.UseLinesOdd = true;
  page.HeadFoot.HeaderText = "</div><script>alert(1)</script>";
  listing.Highlight = true;
  // The names hold quotes, markup, invalid bytes and non-ASCII text, and the header text tries to
  // close the division, so each escaping path feeds the parser.
  listing.Rows = {Group({"/d\"ir\r\n1 Datei"}), Data({"x\"><img src=y>", "1"}),
                  Data({"bad\xFE\x01name", "2"}), Data({"€ & ü", "3"})};
  listing.Footer = "1 Datei";
  LinkNames();
  ExportToFile(efHTML, "page.htm");
  ASSERT_TRUE(result.Exported);

  ProcessOptions options;
  options.Timeout = std::chrono::seconds(60);
  // The absolute path makes the result independent of the process's working directory; the timeout
  // bounds a hung parser.
  const ProcessResult run =
      RunProcess(xmllint, {"--html", "--noout", dir / "page.htm"}, options);  // absolute path
  EXPECT_TRUE(run.Succeeded()) << run.Output << run.ErrorOutput;
  // Success alone would allow warnings; an empty error stream means the parser reported nothing at
  // all.
  EXPECT_EQ(run.ErrorOutput, "");
  // Nothing from the data became an element.
  const std::string bytes = ReadIfExists(dir / "page.htm");
  // The raw file bytes are searched, so any unescaped "<img" or "<script" coming from the data or
  // the header text would show up here.
  EXPECT_EQ(bytes.find("<img"), std::string::npos);
  EXPECT_EQ(bytes.find("<script"), std::string::npos);
}

using MarkupRun = ExportFixture;

TEST_F(MarkupRun, RunMakesTheMarkupWritersWithoutAFactory) {
  AddField("Name", "Name", 10);
  listing.Rows = {Data({"a"})};
  // No factory is set in this fixture, so the run itself picks the writer for each format. The
  // preview kind follows the format.
  Preview(efHTML);
  EXPECT_EQ(result.Preview, PreviewKind::Html);
  EXPECT_TRUE(result.PreviewText.starts_with("<!DOCTYPE HTML>\r\n")) << result.PreviewText;
  Preview(efXML);
  EXPECT_EQ(result.Preview, PreviewKind::Xml);
  EXPECT_TRUE(result.PreviewText.starts_with("<?xml ")) << result.PreviewText;
  EXPECT_TRUE(ExportToFile(efRTF, "a.rtf").starts_with("{\\rtf1\\ansi"));
  // The HTML file keeps its prefix even when no factory is given.
  EXPECT_TRUE(ExportToFile(efHTML, "a.htm").starts_with(kBom + "<!DOCTYPE HTML>"));
}

}  // namespace
}  // namespace lw::test
