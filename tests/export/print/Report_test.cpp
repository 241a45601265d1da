// The banded report as a user meets it: a listing long enough for several pages written as a
// PDF and read back with poppler's tools, a protected PDF checked with qpdf, page images with
// their names and sizes, and the layout rules (bands split, captions once, footer last) on the
// drawing lists themselves.
#include "export/print/Report.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <filesystem>

#include "export/ExportFixture.h"
#include "export/print/CellPictures.h"
#include "export/print/EmfWriter.h"
#include "export/print/ImageOutput.h"
#include "export/print/LmPrintTool.h"
#include "foundation/LmIni.h"
#include "foundation/LmMemIniFile.h"
#include "platform/Printers.h"
#include "platform/TextMetrics.h"
#include "platform/Process.h"
#include "support/Tools.h"

namespace lw::test {
namespace {

/// Keeps the text of every page.
class TextSink : public IPageSink {
 public:
  // One plain-text string per page, in the order the report hands the pages over, so layout tests
  // can count words page by page.
  std::vector<std::string> Pages;
  // Always returns true.
  bool AddPage(const PageDrawing& page) override {
    Pages.push_back(page.PlainText());
    return true;
  }
};

// Runs a tool with a 60 second limit and returns its standard output. When the run does not
// succeed it returns the marker "<failed>", so a test can compare against that marker (as the
// password check does) instead of handling errors.
std::string RunTool(const std::string& tool, std::vector<std::string> args) {
  ProcessOptions options;
  options.Timeout = std::chrono::seconds(60);
  const ProcessResult r = RunProcess(tool, args, options);
  return r.Succeeded() ? r.Output : std::string("<failed>");
}

// Overlapping hits count too, because each search restarts one character after the last hit: "aaa"
// holds "aa" twice. Callers rely on the character that follows a name: "Datei_1.txt" is not found
// inside "Datei_11.txt".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

/// An RTF document holding a metafile page as its picture (half the page's size, on a page
/// without margins), the way LibreOffice Writer opens metafiles; WMF goes without its
/// placeable header.
std::string MetafileInRtf(const std::string& meta, bool emf) {
  // Each byte is written as two uppercase hex characters, high nibble first; for example byte 200
  // becomes "C8".
  static const char* digits = "0123456789ABCDEF";
  // The page is A4 in twips (11906 x 16838) with all margins at zero. The picture's goal size is
  // half of that in each direction: 11906 / 2 = 5953 and 16838 / 2 = 8419.
  std::string rtf = std::string("{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl0\\margr0\\margt0\\margb0"
                                "{\\pict") + (emf ? "\\emfblip" : "\\wmetafile8") +
                    "\\picw21000\\pich29700\\picwgoal5953\\pichgoal8419 ";
  // Apart from the blip keyword, the start index is the only difference between the two payload
  // kinds; every byte from there on is hex-encoded.
  for (std::size_t i = emf ? 0 : 22; i < meta.size(); ++i) {
    rtf += digits[static_cast<unsigned char>(meta[i]) >> 4];
    rtf += digits[static_cast<unsigned char>(meta[i]) & 15];
  }
  // Closes the \pict group first, then the document group.
  return rtf + "}}";
}

/// Converts `file` in `folder` to PDF with LibreOffice; the PDF's path, or the tool's output
/// when it made none.
std::string ConvertToPdf(const std::string& soffice, const TestDir& folder, const std::string& file,
                         std::string& output) {
  // The PDF keeps the input's name with a .pdf extension in the same folder, matching --outdir
  // below; for example meta.rtf becomes meta.pdf.
  const std::filesystem::path pdf = std::filesystem::path(folder / file).replace_extension(".pdf");
  // Success is judged only by the file existing, so a file left by an earlier conversion must not
  // pass for a new one.
  std::filesystem::remove(pdf);
  ProcessOptions options;
  options.Timeout = std::chrono::seconds(120);
  // LibreOffice keeps its user profile under HOME, so the run works inside the test folder; PATH
  // is limited to the system folders.
  options.Environment = {"HOME=" + folder.Path(), "PATH=/usr/bin:/bin"};
  const ProcessResult converted =
      RunProcess(soffice, {"--headless", "--convert-to", "pdf", "--outdir", folder.Path(), folder / file}, options);
  // Both output streams are kept so a failing assertion can show what soffice reported.
  output = converted.Output + converted.ErrorOutput;
  return std::filesystem::exists(pdf) ? pdf.string() : std::string();
}

// A listing of 150 records with a name field and an integer size field, plus a footer line.
// Printing goes to a fake printer system, and the page head caption carries the <Seite>
// placeholder that the tests expect to be replaced by the page number.
class ReportFixture : public ExportFixture {
 protected:
  ReportFixture() {
    // The fake printer system collects jobs instead of printing them; the printing test reads
    // those jobs back.
    tool.SetPrinterSystem(&printers);
    AttachPrintTool(services, tool);
    AddField("Name", "Dateiname", 30);
    AddField("Size", "Größe", 10, ctInteger);
    // Record N is "Datei_N.txt" with size N*1000, so record 12 reads Datei_12.txt and 12000. That
    // is enough rows for the PDF test to demand at least three A4 pages.
    for (int i = 1; i <= 150; ++i)
      listing.Rows.push_back(Data({"Datei_" + std::to_string(i) + ".txt", std::to_string(i * 1000)}));
    listing.Footer = "150 Dateien insgesamt";
    tool.PageHead.Caption = "Seite <Seite>";
  }

  FakePrinterSystem printers;
  TLmPrintTool tool;
};

TEST_F(ReportFixture, PdfOfSeveralA4PagesReadsBackPageByPage) {
  LW_FIND_TOOL(pdfinfo, "pdfinfo");
  LW_FIND_TOOL(pdftotext, "pdftotext");
  ExportToFile(efPDF, "Liste.pdf");
  ASSERT_TRUE(result.Exported) << testing::PrintToString(messages.Texts());
  const std::string pdf = dir / "Liste.pdf";
  const std::string info = RunTool(pdfinfo, {"--", pdf});
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  // The page count comes from pdfinfo's "Pages:" line: +6 skips the label, and std::stoi skips the
  // spaces before the number.
  const int pages = std::stoi(info.substr(info.find("Pages:") + 6));
  ASSERT_GE(pages, 3);
  std::string all;
  // Giving pdftotext the same page for -f and -l extracts just that page. This lets the test
  // check, page by page, the substituted page number and that the column caption appears on page 1
  // only.
  for (int n = 1; n <= pages; ++n) {
    const std::string text =
        RunTool(pdftotext, {"-layout", "-f", std::to_string(n), "-l", std::to_string(n), "--", pdf, "-"});
    EXPECT_NE(text.find("Seite " + std::to_string(n)), std::string::npos) << "page " << n;
    EXPECT_EQ(Count(text, "Dateiname"), n == 1 ? 1 : 0) << "page " << n;
    all += text;
  }
  // Each name must occur exactly once across all pages, so no record is lost or repeated at a page
  // break.
  for (int i = 1; i <= 150; ++i)
    EXPECT_EQ(Count(all, "Datei_" + std::to_string(i) + ".txt"), 1) << i;
  EXPECT_GT(all.find("150 Dateien insgesamt"), all.find("Datei_150.txt"));
  // Sizes are right-aligned in their column: the shorter number ends where the longer does.
  const std::string page1 = RunTool(pdftotext, {"-layout", "-f", "1", "-l", "1", "--", pdf, "-"});
  // Returns the whole line holding `name`. rfind finds the preceding newline and +1 steps past it;
  // a hit on the first line gets npos + 1, which is 0.
  auto lineOf = [&](const std::string& name) {
    const std::size_t at = page1.find(name);
    const std::size_t start = page1.rfind('\n', at) + 1;
    return page1.substr(start, page1.find('\n', at) - start);
  };
  const std::string l1 = lineOf("Datei_1.txt"), l10 = lineOf("Datei_10.txt");
  // On Datei_1's line the size is 1000. Its last non-space character is the final 0, three places
  // after the start of "1000", so the number closes the line.
  EXPECT_EQ(l1.find_last_not_of(' ') - l1.find("1000") , 3u);
  // Datei_10's size, 10000, is one digit longer. Equal end columns therefore mean the column is
  // right-aligned.
  EXPECT_EQ(l1.find_last_not_of(' '), l10.find_last_not_of(' ')) << l1 << "|" << l10;
}

TEST_F(ReportFixture, ProtectedPdfHasAes128ThePermissionsAndOpensOnlyWithItsPassword) {
  LW_FIND_TOOL(qpdf, "qpdf");
  LW_FIND_TOOL(pdfinfo, "pdfinfo");
  TPdfOptionValues& o = tool.PdfOptions.Values;
  o.ProtectionEnabled = true;
  o.UserPassword = "geheim";
  o.OwnerPassword = "chef";
  o.AllowPrint = false;
  o.AllowModify = false;
  o.Title = "Übersicht Größen";
  o.Author = "Jörg";
  // Compression is set here while the later link test reads objects from the default output as
  // plain text.
  o.Compression = 1;
  // Batch and window runs alike take the options from the tool.
  ExportToFile(efPDF, "geschuetzt.pdf");
  ASSERT_TRUE(result.Exported);
  const std::string pdf = dir / "geschuetzt.pdf";
  // The owner password lets qpdf list the encryption. Revision 4 with AESv2 is how qpdf reports
  // AES-128.
  const std::string enc = RunTool(qpdf, {"--show-encryption", "--password=chef", "--", pdf});
  EXPECT_NE(enc.find("R = 4"), std::string::npos) << enc;
  EXPECT_NE(enc.find("AESv2"), std::string::npos) << enc;
  // AllowPrint = false has to deny both print resolutions, and AllowModify = false has to deny
  // "modify other". Extraction was not switched off here, so it must stay allowed.
  EXPECT_NE(enc.find("print low resolution: not allowed"), std::string::npos) << enc;
  EXPECT_NE(enc.find("print high resolution: not allowed"), std::string::npos) << enc;
  EXPECT_NE(enc.find("modify other: not allowed"), std::string::npos) << enc;
  EXPECT_NE(enc.find("extract for any purpose: allowed"), std::string::npos) << enc;
  // Without the user password pdfinfo fails, and RunTool turns that failure into the "<failed>"
  // marker.
  EXPECT_EQ(RunTool(pdfinfo, {"--", pdf}), "<failed>");
  const std::string info = RunTool(pdfinfo, {"-upw", "geheim", "--", pdf});
  // Title and author must survive with their umlauts, and no creation date may be written.
  EXPECT_NE(info.find("Übersicht Größen"), std::string::npos) << info;
  EXPECT_NE(info.find("Jörg"), std::string::npos) << info;
  EXPECT_EQ(info.find("CreationDate"), std::string::npos) << info;
}

TEST_F(ReportFixture, FileLinksOfTheRecordsBecomeLinkAnnotations) {
  // Shrinking the listing leaves three records, so exactly three link annotations are expected.
  listing.Rows.resize(3, Data({"a.txt", "1"}));
  // The fixture's handler is copied into the new lambda and called first, so every cell keeps its
  // normal value; only field 0 also gets a link target.
  auto values = assi.OnGetValue;
  assi.OnGetValue = [values](TExportAssi& sender, TExpField& field, TExpCellValue& cell) {
    values(sender, field, cell);
    if (field.Index == 0) cell.Command = "file:///tmp/a%20b.txt";
  };
  const std::string pdf = ExportToFile(efPDF, "links.pdf");  // uncompressed: readable objects
  ASSERT_TRUE(result.Exported);
  // One link annotation and one URI per record, with the URI kept in its percent-encoded form.
  EXPECT_EQ(Count(pdf, "/Subtype /Link"), 3);
  EXPECT_EQ(Count(pdf, "/URI (file:///tmp/a%20b.txt)"), 3);
}

TEST_F(ReportFixture, FailedRunLeavesTheOldFileAndReportsFailure) {
  dir.WriteFile("Liste.pdf", "alt");
  // The run fails part way through the 150 records. The export throws, and the file written
  // beforehand must still hold "alt".
  listing.FailAtRecord = 120;
  EXPECT_THROW(ExportToFile(efPDF, "Liste.pdf"), std::runtime_error);
  EXPECT_EQ(dir.ReadFile("Liste.pdf"), "alt");
  // An unreadable stored password never gives a PDF protected with an empty password.
  listing.FailAtRecord = -1;
  tool.PdfOptions.Values.ProtectionEnabled = true;
  // With protection on and the stored password unreadable, the run must report failure instead of
  // writing a file. The file keeps "alt", and the last message starts with the PDF error text;
  // rfind(prefix, 0) == 0 is a starts-with test.
  tool.PdfOptions.PasswordUnreadable = true;
  ExportToFile(efPDF, "Liste.pdf");
  EXPECT_FALSE(result.Exported);
  EXPECT_EQ(dir.ReadFile("Liste.pdf"), "alt");
  ASSERT_FALSE(messages.Texts().empty());
  EXPECT_EQ(messages.Texts().back().rfind("Fehler beim Erstellen der PDF-Datei: ", 0), 0u);
}

TEST_F(ReportFixture, PageImagesAreNamedByPageAndMeasuredAt96Dpi) {
  // Growing the listing to 560 records fills the new rows with "x" and 1. That gives at least ten
  // pages, so the page numbers in the file names get two digits.
  listing.Rows.resize(560, Data({"x", "1"}));
  settings.ImageFormatIndex = ImageFormatListIndex(ifPNG);
  ExportToFile(efImage, "Liste.png");
  ASSERT_TRUE(result.Exported) << testing::PrintToString(messages.Texts());
  std::vector<std::string> names;
  // The test folder holds only the page images, so its sorted listing starts with the first page.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 10u);
  EXPECT_EQ(names.front(), "Liste 01.png");
  QImageReader reader(QString::fromStdString(dir / "Liste 01.png"));
  // A4 at 96 dpi: 210 / 25.4 * 96 = 793.7, which rounds to 794, and 297 / 25.4 * 96 = 1122.5,
  // which rounds to 1123.
  EXPECT_EQ(reader.size(), QSize(794, 1123));
  // The file to open after export is the first page's image.
  EXPECT_EQ(result.FileToOpen, dir / "Liste 01.png");
}

TEST(ImageNamesTest, NamesAndExtensions) {
  // The page number is zero-padded to the digit count of the page total: 12 pages give "01", 100
  // give "003". A single page keeps the plain name. Without an extension, the format supplies one,
  // and the dot in "/d.x" is not taken as an extension.
  EXPECT_EQ(PageImageFileName("/d/Liste.png", 1, 12, ifPNG), "/d/Liste 01.png");
  EXPECT_EQ(PageImageFileName("/d/Liste.png", 12, 12, ifPNG), "/d/Liste 12.png");
  EXPECT_EQ(PageImageFileName("/d/Liste.png", 1, 1, ifPNG), "/d/Liste.png");
  EXPECT_EQ(PageImageFileName("/d/Liste.jpeg", 1, 1, ifJPG), "/d/Liste.jpeg");
  EXPECT_EQ(PageImageFileName("/d/Liste.jpeg", 2, 3, ifJPG), "/d/Liste 2.jpeg");
  EXPECT_EQ(PageImageFileName("/d.x/Liste", 3, 100, ifGIF), "/d.x/Liste 003.gif");
}

TEST(ImageOverwriteTest, NoToAllWritesNewNamesAndAbortStops) {
  TestDir dir;
  dir.WriteFile("a.png", "1");
  dir.WriteFile("b.png", "1");
  ScriptedMessages messages;
  // Only one answer is scripted. NoToAll holds for every later check on the same object, so b.png
  // is renamed without a second question, and the record count stays at 1.
  messages.Answers = {mbNoToAll};
  ImageOverwriteCheck check(messages, true);
  EXPECT_EQ(check.Check(dir / "a.png"), dir / "a_1.png");
  EXPECT_EQ(check.Check(dir / "b.png"), dir / "b_1.png");  // no second question
  EXPECT_EQ(messages.Records.size(), 1u);
  // With prompting off, the existing name is returned unchanged, meaning the file will be
  // overwritten. An Abort answer yields an empty name.
  ImageOverwriteCheck quiet(messages, false);
  EXPECT_EQ(quiet.Check(dir / "a.png"), dir / "a.png");
  messages.Answers = {mbAbort};
  ImageOverwriteCheck abort(messages, true);
  EXPECT_EQ(abort.Check(dir / "a.png"), "");
}

TEST_F(ReportFixture, GifJpegBmpAndRtfImageOpenAsWhatTheyClaim) {
  // Shrinking to ten records keeps each image run to a single page.
  listing.Rows.resize(10);
  struct Case {
    TImageFormat format;
    const char* name;
    const char* reads;
  } cases[] = {{ifGIF, "g.gif", "gif"}, {ifJPG, "j.jpg", "jpeg"}, {ifBMP, "b.bmp", "bmp"}};
  for (const Case& c : cases) {
    settings.ImageFormatIndex = ImageFormatListIndex(c.format);
    ExportToFile(efImage, c.name);
    ASSERT_TRUE(result.Exported) << c.name;
    QImageReader reader(QString::fromStdString(dir / c.name));
    EXPECT_EQ(reader.format().toStdString(), c.reads);
    EXPECT_EQ(reader.size(), QSize(794, 1123));
  }
  // In landscape the RTF paper width and height swap to 16838 x 11906 twips, and \landscape is
  // added.
  tool.SetLandscape(true);
  const std::string rtf = ExportToFile(efRTFImage, "bild.rtf");
  ASSERT_TRUE(result.Exported);
  // The RTF starts with its fixed header and uses CRLF line ends throughout.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deff0\\deftab720\r\n", 0), 0u);
  EXPECT_NE(rtf.find("\\f0\\fs20\r\n\\paperw16838\\paperh11906\\landscape\\margl0\\margr0\\margt0\\margb0\r\n"),
            std::string::npos);
  // The page is embedded as JPEG. Its hex data starts with FFD8, the start-of-image marker every
  // JPEG begins with.
  EXPECT_NE(rtf.find("\\jpegblip\r\nFFD8"), std::string::npos);
  // The last 8 characters are exactly "\pard", CR, LF and the closing brace.
  EXPECT_EQ(rtf.substr(rtf.size() - 8), "\\pard\r\n}");
}

TEST_F(ReportFixture, MetafilePagesAskBeforeOverwritingAndOpenInLibreOffice) {
  // Twenty records, so the last one is Datei_20.txt with size 20000, which the text check looks
  // for.
  listing.Rows.resize(20);
  struct Case {
    TImageFormat format;
    const char* name;
    const char* blip;  // the RTF picture kind LibreOffice reads it as
    std::size_t skip;  // WMF in RTF goes without its placeable header
  } cases[] = {{ifEMF, "Liste.emf", "\\emfblip", 0}, {ifWMF, "Liste.wmf", "\\wmetafile8", 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.WriteFile(c.name, "alt");
    settings.ImageFormatIndex = ImageFormatListIndex(c.format);
    tool.ImageOverwritePrompt = true;
    // Answering No to the overwrite question keeps the old file and writes under a new name with
    // "_1".
    messages.Answers = {mbNo};
    ExportToFile(efImage, c.name);
    ASSERT_TRUE(result.Exported) << testing::PrintToString(messages.Texts());
    EXPECT_EQ(dir.ReadFile(c.name), "alt");
    // Inserting "_1" at index 5 turns "Liste.emf" into "Liste_1.emf".
    const std::string renamed = std::string(c.name).insert(5, "_1");
    const std::string meta = dir.ReadFile(renamed);
    // The file must be long enough for the signature read below and to be more than a bare header.
    ASSERT_GT(meta.size(), 88u);
    const std::string signature = c.format == ifEMF ? meta.substr(40, 4) : meta.substr(0, 4);
    EXPECT_EQ(signature, c.format == ifEMF ? " EMF" : "\xD7\xCD\xC6\x9A");
    // LibreOffice reads the metafile as a picture of a text document and prints its texts.
    LW_FIND_TOOL(soffice, "soffice");
    LW_FIND_TOOL(pdftotext, "pdftotext");
    // The metafile goes into an RTF document as a picture, so LibreOffice can turn it into a PDF
    // whose text pdftotext can read.
    dir.WriteFile("meta.rtf", MetafileInRtf(meta, c.format == ifEMF));
    std::string output;
    ASSERT_FALSE(ConvertToPdf(soffice, dir, "meta.rtf", output).empty()) << output;
    const std::string text = RunTool(pdftotext, {"-layout", "--", dir / "meta.pdf", "-"});
    EXPECT_NE(text.find("Dateiname"), std::string::npos) << text;
    EXPECT_NE(text.find("Größe"), std::string::npos) << text;
    EXPECT_NE(text.find("20000"), std::string::npos) << text;
    EXPECT_NE(text.find("Seite 1"), std::string::npos) << text;
    EXPECT_NE(text.find("150 Dateien insgesamt"), std::string::npos) << text;
  }
}

TEST_F(ReportFixture, PrintingSendsOnePdfJobWithCopiesSidesAndMedia) {
  // One printer named "Buero" with one tray; the job below must go to it.
  printers.Printers.push_back({"Buero", {{{"Fach 1", 0}}, true, 0}});
  TLmMemIniFile ini("");
  tool.LoadFromIni(ini, "S.Print");
  // Duplex choice 1 is made through the control and then announced with DuplexChanged, and the job
  // must carry Duplex 1.
  tool.DuplexCtrl.ItemIndex = 1;
  tool.DuplexChanged();
  settings.Copies = 3;
  settings.ExpFormat = efPrint;
  result = RunExport(assi, settings, false, services);
  EXPECT_TRUE(result.Exported);
  // Three copies still make one job, with the copy count carried inside it.
  ASSERT_EQ(printers.Jobs.size(), 1u);
  EXPECT_EQ(printers.Jobs[0].Printer, "Buero");
  EXPECT_EQ(printers.Jobs[0].Copies, 3);
  EXPECT_EQ(printers.Jobs[0].Duplex, 1);
  // The media is given by its PWG self-describing name for A4.
  EXPECT_EQ(printers.Jobs[0].Media, "iso_a4_210x297mm");
  // Without a printer nothing is sent.
  printers.Printers.clear();
  // The tool is reloaded after the printer list is cleared; the run then fails with the no-printer
  // message and adds no job.
  tool.LoadFromIni(ini, "S.Print");
  result = RunExport(assi, settings, false, services);
  EXPECT_FALSE(result.Exported);
  EXPECT_EQ(messages.Texts().back(), "Es ist kein Drucker vorhanden.");
  EXPECT_EQ(printers.Jobs.size(), 1u);
}

TEST_F(ReportFixture, PreviewOfAPageFormatIsItsFirstPageInThePreviewFile) {
  // A preview of the PDF format renders the first page as a BMP preview file and writes no PDF.
  Preview(efPDF);
  ASSERT_EQ(result.Preview, PreviewKind::Image);
  QImageReader reader(QString::fromStdString(result.PreviewFile));
  EXPECT_EQ(reader.format().toStdString(), "bmp");
  EXPECT_EQ(reader.size(), QSize(794, 1123));
  EXPECT_TRUE(std::filesystem::exists(result.PreviewFile));
  EXPECT_FALSE(std::filesystem::exists(dir / "Liste.pdf"));
}

TEST_F(ReportFixture, ClipboardGetsTheFirstPageAndReportsSuccess) {
  settings.ExpFormat = efImage;
  settings.CopyToClipBoard = true;
  result = RunExport(assi, settings, false, services);
  EXPECT_TRUE(result.Exported);
  ASSERT_TRUE(clipboard.Content.PngImage.has_value());
  // A PNG file's bytes 1 to 3 spell "PNG", so this shows the clipboard holds PNG data.
  EXPECT_EQ(clipboard.Content.PngImage->substr(1, 3), "PNG");
}

TEST_F(ReportFixture, HeaderAndFooterReachTheMarkupAndWorkbookWritersEscaped) {
  // The caption's "&" must become "&amp;" in HTML and in the workbook's XML, while RTF keeps it as
  // it is.
  tool.PageHead.Caption = "Liste A & B";
  listing.Rows.resize(2);
  EXPECT_NE(ExportToFile(efHTML, "l.html").find(">Liste A &amp; B</div>"), std::string::npos);
  EXPECT_NE(ExportToFile(efRTF, "l.rtf").find("Liste A & B"), std::string::npos);
  ExportToFile(efExcel, "l.xlsx");
  LW_FIND_TOOL(unzip, "unzip");
  // unzip -p prints the workbook's shared-strings part, where the header and footer texts end up.
  const std::string strings = RunTool(unzip, {"-p", dir / "l.xlsx", "xl/sharedStrings.xml"});
  EXPECT_NE(strings.find("Liste A &amp; B"), std::string::npos) << strings;
}

// ------------------------------------------------------------------------------ layout

class LayoutTest : public ReportFixture {
 protected:
  // Runs the banded report straight into a TextSink instead of a file writer. Fields are chosen
  // for PDF and fitted with FitFieldsToPage(out, 190, 0). The listing is attached after the test
  // has set its rows, and OnFirstRecord is called before the report runs, as an export does.
  std::vector<std::string> Layout() {
    OutputFields out;
    ChooseOutputFields(assi.Fields, true, efPDF, out);
    FitFieldsToPage(out, 190, 0);
    ReportSettings rs = MakeReportSettings(tool, settings, 0.4, false);
    auto metrics = CreateScreenTextMetrics();
    TextSink sink;
    listing.Attach(assi);
    bool doIt = true;
    assi.OnFirstRecord(assi, efPDF, doIt);
    RunBandedReport(assi, out, rs, *metrics, sink);
    return sink.Pages;
  }
};

TEST_F(LayoutTest, CaptionsOnceFooterLastAndBandsTallerThanAPageAreSplit) {
  std::string tall;
  // 300 lines in one cell make a record band taller than a page, which the report has to split.
  for (int i = 0; i < 300; ++i) tall += "Zeile " + std::to_string(i) + "\r\n";
  listing.Rows = {Data({"vorher", "1"}), Data({tall, "2"}), Data({"nachher", "3"})};
  const std::vector<std::string> pages = Layout();
  ASSERT_GE(pages.size(), 3u);
  std::string all;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(Count(pages[i], "Dateiname"), i == 0 ? 1 : 0);
    EXPECT_NE(pages[i].find("Seite " + std::to_string(i + 1)), std::string::npos);
    all += pages[i];
  }
  // The trailing "\n" keeps "Zeile 1" from matching "Zeile 10". Each line appearing exactly once
  // means the split neither loses nor repeats lines.
  for (int i = 0; i < 300; ++i) EXPECT_EQ(Count(all, "Zeile " + std::to_string(i) + "\n"), 1) << i;
  EXPECT_LT(all.find("vorher"), all.find("Zeile 0\n"));
  EXPECT_GT(all.find("nachher"), all.find("Zeile 299\n"));
  // The fixture's footer comes after the last record, even after a split band.
  EXPECT_GT(all.find("150 Dateien insgesamt"), all.find("nachher"));
}

TEST_F(LayoutTest, GroupHeadersShowTheirCellsAndKeepTheirRecord) {
  // A group header with two cells that keeps its record. Its cells are expected to print on one
  // line, joined by ", ".
  FakeRow header = Group({"/daten", "3 Dateien"});
  header.KeepRecord = true;
  // The header built with false must not print at all.
  listing.Rows = {header, Data({"eins.txt", "1"}), Group({"/leer"}, false), Data({"zwei.txt", "2"})};
  listing.Rows[2].Values = {"drei.txt", "3"};
  const std::vector<std::string> pages = Layout();
  ASSERT_EQ(pages.size(), 1u);
  const std::string& text = pages[0];
  EXPECT_NE(text.find("/daten, 3 Dateien\n"), std::string::npos) << text;
  EXPECT_LT(text.find("/daten"), text.find("eins.txt"));
  EXPECT_EQ(text.find("/leer"), std::string::npos) << "a header that does not print";
  EXPECT_EQ(Count(text, "eins.txt"), 1);
}

TEST_F(LayoutTest, MarginsLargerThanThePageStillEnd) {
  // Together the top and bottom margins leave no room for the body; the layout must still finish
  // with fewer than 200 pages.
  tool.SetMarginTop(200);
  tool.SetMarginBottom(200);
  listing.Rows.resize(5, Data({"x", "1"}));
  const std::vector<std::string> pages = Layout();
  EXPECT_FALSE(pages.empty());
  EXPECT_LT(pages.size(), 200u);
}

}  // namespace
}  // namespace lw::test

namespace lw::test {
namespace {

/// A batch run with a PDF template: the template's page setup and PDF options apply.
TEST_F(ReportFixture, BatchRunWithAPdfTemplateAppliesItsPageSetupAndProtection) {
  LW_FIND_TOOL(qpdf, "qpdf");
  LW_FIND_TOOL(pdftotext, "pdftotext");
  // The caption is cleared so that the page text found later can only come from the template.
  tool.PageHead.Caption.clear();  // everything comes from the template
  assi.FieldsAllowHide = false;
  {
    TLmIni ini(assi.IniFileName);
    // The key enciphers the user password, which the template stores under "UserPassword2".
    const std::string key = PasswordKeyFromSettings(ini, true);
    TExportSettings state;
    // The saved state says TXT and profile 2 says PDF, so a PDF result shows that the profile was
    // applied.
    state.ExpFormat = efTXT;
    state.Save(ini, "ExportSettings", 0);
    TExportSettings profile;
    profile.ExpFormat = efPDF;
    profile.OpenAfterExport = false;
    profile.OverwritePrompt = false;
    profile.Save(ini, "ExportProfile2", 0);
    ini.WriteString("ExportProfile2", "Name", "Druckliste");
    ini.WriteInteger("ExportProfile", "MaxID", 2);
    // The placeholder is written in upper case here, yet the test expects it replaced by the page
    // number, as "Vorlage Seite 1".
    ini.WriteString("ExportProfile2.Print.PageHead", "Caption", "Vorlage Seite <SEITE>");
    ini.WriteBool("ExportProfile2.Page", "OrientationPortrait", false);
    ini.WriteBool("ExportProfile2.PDF", "ProtectionEnabled", true);
    ini.WriteString("ExportProfile2.PDF", "UserPassword2", EncipherPassword("lesen", key));
    ini.WriteBool("ExportProfile2.PDF", "AllowCopy", false);
  }
  EXPECT_TRUE(RunBatchExport(assi, "Druckliste", dir / "Liste.pdf", services))
      << testing::PrintToString(messages.Texts());
  const std::string pdf = dir / "Liste.pdf";
  const std::string enc = RunTool(qpdf, {"--show-encryption", "--password=lesen", "--", pdf});
  EXPECT_NE(enc.find("R = 4"), std::string::npos) << enc;
  // AllowCopy = false appears in qpdf's report as extraction not allowed.
  EXPECT_NE(enc.find("extract for any purpose: not allowed"), std::string::npos) << enc;
  const std::string text = RunTool(pdftotext, {"-upw", "lesen", "-f", "1", "-l", "1", "--", pdf, "-"});
  EXPECT_NE(text.find("Vorlage Seite 1"), std::string::npos) << text;
  LW_FIND_TOOL(pdfinfo, "pdfinfo");
  const std::string info = RunTool(pdfinfo, {"-upw", "lesen", "--", pdf});
  // A4 in points is 595 x 842, so 842 x 595 means landscape.
  EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;  // A4 landscape
}

}  // namespace
}  // namespace lw::test

namespace lw::test {
namespace {

/// Keeps the drawings of every page.
class DrawingSink : public IPageSink {
 public:
  // Keeps full copies of the page drawings, so tests can inspect each drawing operation.
  std::vector<PageDrawing> Pages;
  bool AddPage(const PageDrawing& page) override {
    Pages.push_back(page);
    return true;
  }
};

TEST_F(ReportFixture, FooterBordersAndOddLineBackgrounds) {
  struct Case {
    THeadFootBorder border;
    int lines;
  } cases[] = {{hfbAll, 4}, {hfbBottom, 1}, {hfbTopBottom, 2}, {hfbNone, 0}};
  for (const Case& c : cases) {
    tool.PageHead.Caption.clear();
    tool.PageFoot.Caption = "Fuß";
    tool.PageFoot.Border = c.border;
    settings.UseLinesOdd = true;
    // An opaque odd-line background makes each odd line a fill operation that can be counted.
    settings.FontLinesOdd.BackgroundTransparent = false;
    settings.FontLinesOdd.BackgroundColor = RGBColor(0xEE, 0xEE, 0xFF);
    OutputFields out;
    ChooseOutputFields(assi.Fields, true, efPDF, out);
    FitFieldsToPage(out, 190, 0);
    const ReportSettings rs = MakeReportSettings(tool, settings, 0.4, false);
    auto metrics = CreateScreenTextMetrics();
    DrawingSink sink;
    bool doIt = true;
    assi.OnFirstRecord(assi, efPDF, doIt);
    RunBandedReport(assi, out, rs, *metrics, sink);
    ASSERT_GE(sink.Pages.size(), 2u);
    // Page 2 is checked so the first page's extra content does not enter the counts.
    const PageDrawing& second = sink.Pages[1];  // no title band here
    int lines = 0, fills = 0, records = 0;
    for (const DrawOp& op : second.Ops) {
      lines += std::holds_alternative<DrawLine>(op);
      fills += std::holds_alternative<DrawFill>(op);
      // A record is counted as a text run starting with "Datei_"; rfind(..., 0) == 0 is a
      // starts-with test.
      if (const auto* t = std::get_if<DrawTextRun>(&op)) records += t->Text.rfind("Datei_", 0) == 0;
    }
    EXPECT_EQ(lines, c.lines) << HeadFootBorderToStr(c.border);
    // About every second record gets a fill. A tolerance of 1 allows for an odd record count on
    // the page and for either parity at its start.
    EXPECT_NEAR(fills, records / 2, 1) << "every other record has the odd-line background";
  }
}

/// Cell pictures: a large one shrunk into its cell (aspect kept, stored at 1.25 times the
/// resolution it is shown at), a small one at its own size, the text beside the picture, the
/// row as high as its picture; page images and metafiles draw them.
TEST_F(ReportFixture, CellPicturesAreFittedIntoTheirCellsAndDrawnByEveryOutput) {
  tool.PageHead.Caption.clear();
  listing.Rows.resize(4, Data({"Name", "1"}));
  listing.Rows[1].Values = {"klein", "2"};
  // A third column holding pictures.
  AddField("Bild", "Bild", 20, ctImageFileName).HasImage = true;
  std::vector<int> boxes;
  auto inner = assi.OnGetValue;
  // `boxes` is captured by reference so the test can read the reported image box of each of the
  // four records. Record 0 gets a 600 x 300 red picture, record 1 a 16 x 16 blue picture plus
  // text, and records 2 and 3 get no picture.
  assi.OnGetValue = [&, inner](TExportAssi& a, TExpField& field, TExpCellValue& cell) {
    inner(a, field, cell);
    if (field.Name != "Bild") return;
    boxes.push_back(cell.ImageBox);
    QImage picture(a.RecNo == 0 ? 600 : 16, a.RecNo == 0 ? 300 : 16, QImage::Format_ARGB32);
    picture.fill(a.RecNo == 0 ? QColor(Qt::red) : QColor(Qt::blue));
    if (a.RecNo <= 1) cell.Image = std::make_unique<TPictureCellImage>(picture);
    if (a.RecNo == 1) cell.Value = "Text neben dem Bild";
  };
  OutputFields out;
  ChooseOutputFields(assi.Fields, true, efPDF, out);
  FitFieldsToPage(out, 190, 0);
  const ReportSettings rs = MakeReportSettings(tool, settings, 0.4, false);
  auto metrics = CreateScreenTextMetrics();
  DrawingSink sink;
  bool doIt = true;
  assi.OnFirstRecord(assi, efPDF, doIt);
  RunBandedReport(assi, out, rs, *metrics, sink);
  ASSERT_EQ(sink.Pages.size(), 1u);
  const PageDrawing& page = sink.Pages[0];

  const double columnW = MMToUnits(out.Fields[2]->CalcedWidthInMM);
  ASSERT_EQ(boxes.size(), 4u);
  // The box asked for is 1.25 times the column width, rounded: a 200-unit column asks for 250.
  EXPECT_EQ(boxes[0], static_cast<int>(std::nearbyint(1.25 * columnW)));
  std::vector<DrawImage> images;
  double textBesideX = -1, textBesideY = -1, nextRowY = -1;
  for (const DrawOp& op : page.Ops) {
    if (const auto* image = std::get_if<DrawImage>(&op)) images.push_back(*image);
    if (const auto* text = std::get_if<DrawTextRun>(&op)) {
      if (text->Text == "Text neben dem Bild") textBesideX = text->Box.X, textBesideY = text->Box.Y;
      if (text->Text == "klein") nextRowY = text->Box.Y;
    }
  }
  ASSERT_EQ(images.size(), 2u);
  const DrawImage& large = images[0];
  EXPECT_NEAR(large.Box.W, columnW, 1.0);
  // 600 x 300 is 2:1, so with the aspect kept the drawn height is half the width.
  EXPECT_NEAR(large.Box.H, large.Box.W / 2, 1.0);
  // The stored width is 1.25 times the whole-unit column width, rounded: for a column of 200.6
  // units that is 1.25 * 200 = 250.
  EXPECT_EQ(large.Image->width(), static_cast<int>(std::nearbyint(1.25 * std::floor(columnW))));
  EXPECT_GE(nextRowY, large.Box.Bottom()) << "the row is as high as its picture";
  const DrawImage& small = images[1];
  // The small picture is drawn at its own 16 x 16 size, neither scaled up nor resampled.
  EXPECT_EQ(small.Box.W, 16);
  EXPECT_EQ(small.Box.H, 16);
  EXPECT_EQ(small.Image->size(), QSize(16, 16));
  EXPECT_GE(textBesideX, small.Box.Right()) << "the text starts right of its picture";
  // The text's top lines up with the picture's top within half a unit.
  EXPECT_NEAR(textBesideY, small.Box.Y, 0.5);

  // The page image shows both pictures where the drawing put them.
  const QImage rendered = RenderPage(page);
  // The pixel at the centre of each box must have the picture's pure colour.
  EXPECT_EQ(rendered.pixel(static_cast<int>(large.Box.X + large.Box.W / 2), static_cast<int>(large.Box.Y + large.Box.H / 2)),
            qRgb(255, 0, 0));
  EXPECT_EQ(rendered.pixel(static_cast<int>(small.Box.X + 8), static_cast<int>(small.Box.Y + 8)), qRgb(0, 0, 255));

  // Metafiles carry them as bitmaps: LibreOffice draws both colours.
  LW_FIND_TOOL(soffice, "soffice");
  LW_FIND_TOOL(pdftoppm, "pdftoppm");
  // Each metafile kind is embedded in RTF, converted to PDF by LibreOffice and rasterized at 96
  // dpi by pdftoppm.
  for (const bool emf : {true, false}) {
    SCOPED_TRACE(emf ? "EMF" : "WMF");
    dir.WriteFile("bild.rtf", MetafileInRtf(emf ? PageToEmf(page) : PageToWmf(page), emf));
    std::string output;
    const std::string pdf = ConvertToPdf(soffice, dir, "bild.rtf", output);
    ASSERT_FALSE(pdf.empty()) << output;
    // The old first-page image is removed so an earlier run's image cannot stand in for this one.
    std::filesystem::remove(dir / "bild-1.png");
    RunTool(pdftoppm, {"-png", "-r", "96", "-f", "1", "-l", "1", "--", pdf, dir / "bild"});
    QImage shown(QString::fromStdString(dir / "bild-1.png"));
    ASSERT_FALSE(shown.isNull());
    shown = shown.convertToFormat(QImage::Format_RGB32);
    int red = 0, blue = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb p = shown.pixel(x, y);
        // Only strongly red or strongly blue pixels count. The small picture covers few pixels in
        // the half-size picture, so a single blue pixel is enough.
        red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
        blue += qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
      }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 0);
  }
}

/// A picture taller than the space of a page is cut at the page's end: the part that fits,
/// not the whole picture squeezed, and the layout ends.
TEST_F(ReportFixture, PictureTallerThanAPageIsCutNotSqueezed) {
  tool.PageHead.Caption.clear();
  // Each margin is 125 mm of the 297 mm page, leaving a 47 mm body. A square 1000 x 1000 picture
  // spanning the column width is taller than that.
  tool.SetMarginTop(125);
  tool.SetMarginBottom(125);
  listing.Rows.resize(2, Data({"Name", "1"}));
  AddField("Bild", "Bild", 20, ctImageFileName).HasImage = true;
  auto inner = assi.OnGetValue;
  assi.OnGetValue = [inner](TExportAssi& a, TExpField& field, TExpCellValue& cell) {
    inner(a, field, cell);
    if (field.Name != "Bild") return;
    QImage picture(1000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::red);
    cell.Image = std::make_unique<TPictureCellImage>(picture);
  };
  OutputFields out;
  ChooseOutputFields(assi.Fields, true, efPDF, out);
  FitFieldsToPage(out, 190, 0);
  const ReportSettings rs = MakeReportSettings(tool, settings, 0.4, false);
  auto metrics = CreateScreenTextMetrics();
  DrawingSink sink;
  bool doIt = true;
  assi.OnFirstRecord(assi, efPDF, doIt);
  RunBandedReport(assi, out, rs, *metrics, sink);
  ASSERT_GE(sink.Pages.size(), 2u);
  ASSERT_LT(sink.Pages.size(), 10u);
  // The body height is 297 - 250 = 47 mm, converted to drawing units.
  const double body = MMToUnits(297 - 250);
  int pictures = 0;
  for (const PageDrawing& page : sink.Pages)
    for (const DrawOp& op : page.Ops)
      if (const auto* image = std::get_if<DrawImage>(&op)) {
        ++pictures;
        // One unit of tolerance for rounding.
        EXPECT_LE(image->Box.H, body + 1);
        // The scale across and down stays the same: cut, not squeezed.
        EXPECT_NEAR(image->Image->width() / image->Box.W, image->Image->height() / image->Box.H, 0.05);
        // A square source shown shorter than it is wide means only its upper part is kept.
        EXPECT_LT(image->Image->height(), image->Image->width()) << "the lower part is cut off";
      }
  // Two records give two pictures; a cut picture does not continue on the next page.
  EXPECT_EQ(pictures, 2);
}

}  // namespace
}  // namespace lw::test

namespace lw::test {
namespace {

TEST(PageImageTest, CroppingKeepsOnlyWhatIsNotWhite) {
  // An A4 drawing with a single blue 50 x 20 fill at (100, 200).
  PageDrawing page(MMToUnits(210), MMToUnits(297));
  page.Fill({100, 200, 50, 20}, RGBColor(0, 0, 0xFF));
  const QImage full = RenderPage(page);
  EXPECT_EQ(full.size(), QSize(794, 1123));
  const QImage cropped = CropToContent(full);
  // The cropped image is exactly the fill, 50 x 20, so here one drawing unit is one pixel.
  EXPECT_EQ(cropped.size(), QSize(50, 20));
  const QImage blank = RenderPage(PageDrawing(100, 100));
  // A white page has no content box to crop to, so the image comes back at its full size.
  EXPECT_EQ(CropToContent(blank).size(), blank.size());  // nothing to cut to
}

}  // namespace
}  // namespace lw::test
