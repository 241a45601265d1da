// The export run: destination checks and their messages, the record loop's contract with the
// host, sinks and clipboard formats, the preview, and what follows a written file.
#include "export/ExportRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ExportFixture.h"
#include "foundation/LmIni.h"

namespace lw::test {
namespace {

// The byte order mark that file output starts with; the preview text expected in
// PreviewShowsTwentyLinesAndTheNote begins without it.
const std::string kBom = "\xEF\xBB\xBF";

// Every test here starts with one field, Name, four characters wide, and two data rows holding a
// and b.
class ExportRunTest : public ExportFixture {
 protected:
  ExportRunTest() {
    AddField("Name", "Name", 4);
    listing.Rows = {Data({"a"}), Data({"b"})};
  }
  // The TXT file for those two rows: mark, caption, one dash per character of width, each value
  // padded with blanks to four characters, and CRLF after every line including the last.
  static constexpr const char* kTwoLines = "\xEF\xBB\xBFName\r\n----\r\na   \r\nb   \r\n";
};

TEST_F(ExportRunTest, EmptyDestinationAsksToFillTheField) {
  settings.ExpFormat = efTXT;
  settings.Destination = "";
  result = RunExport(assi, settings, false, services);
  EXPECT_FALSE(result.CheckPassed);
  EXPECT_TRUE(result.FocusDestination);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte füllen Sie das Feld \"Datei\" aus."});
  EXPECT_TRUE(listing.Log.empty());  // the host was never asked
}

TEST_F(ExportRunTest, MissingExtensionIsPutInAndTheFileEndsWithALineBreak) {
  // The name list has no extension, so the run appends .txt and writes the corrected path back
  // into settings.Destination, which the next check reads.
  EXPECT_EQ(ExportToFile(efTXT, "list"), kTwoLines);
  EXPECT_EQ(settings.Destination, dir / "list.txt");
  // A trailing dot counts as no extension: other. becomes other.csv, not other..csv.
  settings.Destination = dir / "other.";
  settings.ExpFormat = efCSV;
  RunExport(assi, settings, false, services);
  EXPECT_EQ(settings.Destination, dir / "other.csv");
}

TEST_F(ExportRunTest, MissingFolderIsCreatedOnlyAfterConfirmation) {
  const std::string target = dir / "new/sub/list.txt";
  // Answering No to the folder question ends the check before anything is written, so the
  // read-back is empty and no part of new/sub exists.
  messages.Answers = {mbNo};
  EXPECT_EQ(ExportToFile(efTXT, "new/sub/list.txt"), "");
  EXPECT_FALSE(result.CheckPassed);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0],
            "Der Ordner \"" + dir / "new/sub" + "\" ist nicht vorhanden. Soll er erstellt werden?");
  EXPECT_FALSE(std::filesystem::exists(dir / "new"));

  // With Yes the same run creates both missing levels at once and writes the full file.
  messages.Answers = {mbYes};
  EXPECT_EQ(ExportToFile(efTXT, "new/sub/list.txt"), kTwoLines);
}

TEST_F(ExportRunTest, UnwritableFolderOffersRetryAndWritesNothing) {
  std::string folder = dir.MakeDir("locked");
  // Read and execute only, so the check must find that no file can be created here.
  chmod(folder.c_str(), 0555);
  if (CheckFolderWritable(folder)) folder = "/sys";  // privileged: use a folder nobody can write
  settings.ExpFormat = efTXT;
  settings.Destination = folder + "/list.txt";
  // Retry repeats the check, which fails again, so a second box appears and Cancel ends the run.
  messages.Answers = {mbRetry, mbCancel};
  result = RunExport(assi, settings, false, services);
  EXPECT_FALSE(result.CheckPassed);
  ASSERT_EQ(messages.Records.size(), 2u);  // asked again after Retry
  const auto& box = messages.Records[0];
  EXPECT_EQ(box.kind, MsgKind::Error);
  EXPECT_EQ(box.buttons, mbRetry | mbCancel);
  EXPECT_EQ(box.text,
            "Die Zieldatei konnte nicht erstellt werden.\n\nKeine Berechtigung. Geben Sie Ihrem "
            "Benutzerkonto Schreibrechte auf diesen Ordner und wiederholen den Vorgang.");
  EXPECT_FALSE(std::filesystem::exists(settings.Destination));
  chmod(dir.MakeDir("locked").c_str(), 0755);
}

TEST_F(ExportRunTest, FileHeldByAnotherProgramIsReported) {
  const std::string target = dir.WriteFile("list.txt", "old");
  // A lock file of this name next to the target marks list.txt as open in another program, and the
  // check refuses the file.
  dir.WriteFile(".~lock.list.txt#", "someone,host");
  settings.ExpFormat = efTXT;
  settings.Destination = target;
  result = RunExport(assi, settings, false, services);  // no answer: Cancel
  EXPECT_FALSE(result.CheckPassed);
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Die Zieldatei konnte nicht erstellt werden.\n\nDie Datei \"" +
                                     target +
                                     "\" ist in einem anderen Programm geöffnet. Schließen Sie "
                                     "die Datei, warten etwas und wiederholen den Vorgang."});
  // The refused run leaves the existing file as it was.
  EXPECT_EQ(dir.ReadFile("list.txt"), "old");
}

TEST_F(ExportRunTest, OverwritePromptKeepsTheOldFileOnNo) {
  // The fixture turns the prompt off; this test needs it on.
  settings.OverwritePrompt = true;
  dir.WriteFile("list.txt", "old");
  messages.Answers = {mbNo};
  // With No the file keeps its old bytes, and ExportToFile reads them back unchanged.
  EXPECT_EQ(ExportToFile(efTXT, "list.txt"), "old");
  ASSERT_EQ(messages.Records.size(), 1u);
  EXPECT_EQ(messages.Records[0].kind, MsgKind::Warning);
  EXPECT_EQ(messages.Records[0].text,
            "Die Zieldatei \"" + dir / "list.txt" + "\" existiert bereits. Überschreiben?");
  messages.Answers = {mbYes};
  EXPECT_EQ(ExportToFile(efTXT, "list.txt"), kTwoLines);
}

TEST_F(ExportRunTest, FailureDuringTheRunLeavesTheOldFileAndNoTemporaryFile) {
  dir.WriteFile("list.txt", "old contents");
  // The fake host fails at record 1, so the run stops midway with an exception.
  listing.FailAtRecord = 1;
  EXPECT_THROW(ExportToFile(efTXT, "list.txt"), std::runtime_error);
  EXPECT_EQ(dir.ReadFile("list.txt"), "old contents");
  // Listing the whole folder, not just list.txt, catches any temporary file the failed run left.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"list.txt"});
}

TEST_F(ExportRunTest, NoSelectedFieldStopsWithTheFieldsPageMessage) {
  // With every field unselected there is nothing to output.
  assi.Fields.SetSelected(false);
  const std::string text =
      "Export nicht möglich. Es sind keine Felder ausgewählt. Wählen Sie auf der "
      "Registerseite \"Felder\" mindestens ein Feld aus.";
  EXPECT_EQ(ExportToFile(efTXT, "list.txt"), "");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{text});
  EXPECT_FALSE(result.Exported);

  // Cleared so the check below sees only boxes the preview might show.
  messages.Records.clear();
  Preview(efTXT);  // a preview shows it in its own area
  EXPECT_TRUE(messages.Records.empty());
  EXPECT_EQ(result.Preview, PreviewKind::Message);
  EXPECT_EQ(result.PreviewText, text);

  assi.ConfigFields = false;  // unconfigured: every field is output
  EXPECT_EQ(ExportToFile(efTXT, "list.txt"), kTwoLines);
}

TEST_F(ExportRunTest, FirstRecordCanCancelBeforeAnythingIsWritten) {
  // The host refuses the first record: the log shows the run asked once, handing over the format,
  // and no file was created.
  listing.DoIt = false;
  EXPECT_EQ(ExportToFile(efTXT, "list.txt"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "list.txt"));
  EXPECT_FALSE(result.Exported);
  EXPECT_EQ(listing.Log, std::vector<std::string>{"first efTXT"});
}

TEST_F(ExportRunTest, HeaderPassThatKeepsItsRecordIsAskedAgain) {
  FakeRow header = Group({"Kopf"});
  // The header row keeps record 0 and carries its value, so the same record gets a second group
  // pass before next moves on.
  header.KeepRecord = true;
  header.Values = {"a"};
  listing.Rows = {header, Data({"b"})};
  EXPECT_EQ(ExportToFile(efTXT, "list.txt"),
            kBom + "Name\r\n----\r\nKopf\r\na   \r\nb   \r\n");
  EXPECT_EQ(listing.Log, (std::vector<std::string>{"first efTXT", "group 0", "group 0", "next 0",
                                                   "group 1", "next 1"}));
  // Two records were written though three lines follow the dashes: the header line is not a
  // record.
  EXPECT_EQ(assi.RecNo, 2);
  EXPECT_EQ(result.RecordsWritten, 2);
}

TEST_F(ExportRunTest, HiddenGroupPrintsNothingAndOddEvenRestartsAtEachHeader) {
  // Turns on odd and even lines so IsLineEven is kept during the run.
  settings.UseLinesOdd = true;
  std::vector<bool> evenAtValue;
  // The listing's own value handler is kept and called from the wrapper, which only notes
  // IsLineEven at each value; the cells still come from the fake.
  auto getValue = assi.OnGetValue;
  assi.OnGetValue = [&](TExportAssi& sender, TExpField& field, TExpCellValue& cell) {
    evenAtValue.push_back(sender.IsLineEven);
    getValue(sender, field, cell);
  };
  // The group made with false prints nothing; the header G does.
  listing.Rows = {Data({"a"}), Data({"b"}), Group({"leer"}, false), Group({"G"}), Data({"c"}),
                  Data({"d"})};
  EXPECT_EQ(ExportToFile(efTXT, "list.txt"),
            kBom + "Name\r\n----\r\na   \r\nb   \r\nG\r\nc   \r\nd   \r\n");
  // One entry per value: a and b give true and false; after the header G, c and d give false and
  // true, and the hidden group leaves no entry.
  EXPECT_EQ(evenAtValue, (std::vector<bool>{true, false, false, true}));
}

TEST_F(ExportRunTest, PreviewShowsTwentyLinesAndTheNote) {
  listing.Rows.clear();
  // Twenty-five one-field rows, five more than the preview shows.
  for (int i = 0; i < 25; ++i) listing.Rows.push_back(Data({std::to_string(i)}));
  listing.Footer = "25 Dateien";
  Preview(efTXT);
  EXPECT_EQ(result.Preview, PreviewKind::Text);
  std::string expected = "Name\r\n----\r\n";
  // Each number is padded to the field width of four: 7 becomes "7   ", and 12 is cut from "12   "
  // to "12  ".
  for (int i = 0; i < 20; ++i) expected += (std::to_string(i) + "   ").substr(0, 4) + "\r\n";
  expected +=
      "25 Dateien\r\nIn dieser Vorschau werden nur die ersten 20 Zeilen ausgegeben.\r\n";
  EXPECT_EQ(result.PreviewText, expected);
  // A preview run marks the component as a preview and adds nothing to the destination history.
  EXPECT_TRUE(assi.IsPreview);
  EXPECT_TRUE(settings.DestFileHistory.empty());

  // With exactly twenty rows the limit is not passed, so no note appears, here in CSV.
  listing.Rows.resize(20);  // all lines fit: no note
  listing.Footer.clear();
  Preview(efCSV);
  EXPECT_EQ(result.PreviewText.find("Vorschau"), std::string::npos);
}

TEST_F(ExportRunTest, WrittenFileGoesToTheHistoryAndIsOpenedOrPrinted) {
  settings.OpenAfterExport = true;
  settings.PrintAfterExport = true;
  // a.txt is second here; the written file moves to the front without leaving a duplicate.
  settings.DestFileHistory = {dir / "b.txt", dir / "a.txt"};
  ExportToFile(efTXT, "a.txt");
  EXPECT_EQ(settings.DestFileHistory, (std::vector<std::string>{dir / "a.txt", dir / "b.txt"}));
  EXPECT_EQ(launcher.Opened, std::vector<std::string>{dir / "a.txt"});
  EXPECT_EQ(launcher.Printed, std::vector<std::string>{dir / "a.txt"});

  // Thirty additions overflow the cap: the list holds kDestHistoryMax names with the newest, f29,
  // first.
  for (int i = 0; i < 30; ++i) settings.AddDestinationToHistory("f" + std::to_string(i));
  EXPECT_EQ(settings.DestFileHistory.size(), static_cast<std::size_t>(kDestHistoryMax));
  EXPECT_EQ(settings.DestFileHistory.front(), "f29");

  settings.CopyToClipBoard = true;  // nothing to open after a clipboard export
  settings.ExpFormat = efTXT;
  RunExport(assi, settings, false, services);
  // Opened still holds only the file export above.
  EXPECT_EQ(launcher.Opened.size(), 1u);
}

/// A writer that emits its cells in braces, for formats whose writers live elsewhere.
class BraceWriter : public ExportWriter {
 public:
  // Begin writes a line with a non-ASCII letter so each clipboard form's encoding shows; lines end
  // in CRLF, as the expected texts show.
  void Begin(ExportRunState& run) override { run.Sink->OutputLn("{Ä"); }
  // There is one field, so each record's line is its value alone.
  void Cell(ExportRunState&, std::string& line, TExpField&, const TExpCellValue& cell) override {
    line += cell.Value;
  }
  void Footer(ExportRunState& run, const std::string&) override { run.Sink->OutputLn("}"); }
};

TEST_F(ExportRunTest, ClipboardFormatsByWriterFormat) {
  // Every format now gets this writer, so only the clipboard forms differ between the three runs.
  services.WriterFactory = [](TExpFormat, const TExportSettings&, TExportAssi&) {
    return std::make_unique<BraceWriter>();
  };
  settings.CopyToClipBoard = true;

  settings.ExpFormat = efRTF;
  ASSERT_TRUE(RunExport(assi, settings, false, services).Exported);
  ASSERT_TRUE(clipboard.Content.RichText);  // rich text alone, in the system code page
  EXPECT_EQ(*clipboard.Content.RichText, "{\xC4\r\na\r\nb\r\n}\r\n");
  EXPECT_FALSE(clipboard.Content.UnicodeText);

  settings.ExpFormat = efHTML;
  ASSERT_TRUE(RunExport(assi, settings, false, services).Exported);
  const std::string html = "{Ä\r\na\r\nb\r\n}\r\n";
  EXPECT_EQ(clipboard.Content.UnicodeText, html);
  EXPECT_EQ(clipboard.Content.HtmlSource, html);
  // The HTML-format data is the source wrapped with the offset header checked in
  // HtmlClipboardDataTest.
  EXPECT_EQ(clipboard.Content.HtmlFormat, BuildHtmlClipboardData(html));

  settings.ExpFormat = efExcel;  // no clipboard: the run writes the file instead
  settings.Destination = dir / "book";
  RunExport(assi, settings, false, services);
  // Excel has no clipboard form: the run writes book.xlsx, adding the extension, with the mark
  // before the writer's text.
  EXPECT_EQ(dir.ReadFile("book.xlsx"), kBom + html);
}

TEST_F(ExportRunTest, ClipboardThatCannotBeFilledIsNotReportedAsExported) {
  // No clipboard service at all: the run reports it and Exported stays false.
  services.Clipboard = nullptr;
  settings.ExpFormat = efTXT;
  settings.CopyToClipBoard = true;
  EXPECT_FALSE(RunExport(assi, settings, false, services).Exported);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                  "Die Zwischenablage ist nicht verfügbar. Es wurde nichts "
                                  "exportiert."});
}

TEST(HtmlClipboardDataTest, HeaderCountsBytesOfTheWholeText) {
  const std::string html = "<table><tr><td>Größe</td></tr></table>";  // 40 bytes, 38 chars
  const std::string data = BuildHtmlClipboardData(html);
  const std::string header =
      "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:000081\r\nEndFragment:000123\r\n";
  ASSERT_EQ(header.size(), 81u);
  // A single NUL ends the data and is not counted in EndFragment.
  EXPECT_EQ(data, header + html + "\r\n" + std::string(1, '\0'));
  EXPECT_EQ(data.size() - 1, 123u);
}

TEST_F(ExportRunTest, ReportFormatsAreHandedToTheReport) {
  TExpFormat handedFormat = efTXT;
  TPrintExportFmt handedKind = pefPrint;
  int fields = 0;
  // Instead of rendering, the stub notes what it was handed and names the file it was given as the
  // file to open after the run.
  services.RunReport = [&](ReportRequest& request) {
    handedFormat = request.Format;
    handedKind = request.PrintFormat;
    fields = request.Output.Fields.Count();
    request.FileToOpen = request.FileName;
    return true;
  };
  settings.OpenAfterExport = true;
  // list gets .pdf before the report is asked, so the launcher opens list.pdf.
  ExportToFile(efPDF, "list");
  EXPECT_TRUE(result.Exported);
  EXPECT_EQ(handedFormat, efPDF);
  EXPECT_EQ(handedKind, pefPDF);
  EXPECT_EQ(fields, 1);
  EXPECT_EQ(launcher.Opened, std::vector<std::string>{dir / "list.pdf"});

  Preview(efPrint);  // previews become page images in a private folder
  // handedKind was pefPDF from the run above, so the change proves the preview asked for page
  // images.
  EXPECT_EQ(handedKind, pefImage);
  EXPECT_EQ(result.Preview, PreviewKind::Image);
  // The image name comes from PreviewFileName with .bmp, inside services.PreviewFolder, which the
  // fixture removes on teardown.
  EXPECT_EQ(result.PreviewFile, services.PreviewFolder + "/Preview.bmp");
}

TEST(PreviewFileNameTest, TakesTheFirstFreeName) {
  TestDir dir;
  // In an empty folder the plain name is free.
  EXPECT_EQ(PreviewFileName(dir.Path(), ".rtf"), dir / "Preview.rtf");
  dir.WriteFile("Preview.rtf");
  dir.WriteFile("Preview~0.tmp.rtf");
  // Preview.rtf and Preview~0.tmp.rtf are taken, so the numbered names go on with 1.
  EXPECT_EQ(PreviewFileName(dir.Path(), ".rtf"), dir / "Preview~1.tmp.rtf");
  // PDF previews are page images, so they get .bmp; Excel keeps its own extension.
  EXPECT_EQ(PreviewExtension(efPDF), ".bmp");
  EXPECT_EQ(PreviewExtension(efExcel), ".xlsx");
}

}  // namespace
}  // namespace lw::test

namespace lw::test {
namespace {

TEST(DestinationExtension, AddedToANameWithoutOneButNeverToAFolder) {
  const struct {
    const char* destination;
    const char* expected;
  } cases[] = {
      {"/tmp/liste", "/tmp/liste.csv"},
      {"/tmp/liste.", "/tmp/liste.csv"},
      {"/tmp/liste.txt", "/tmp/liste.txt"},
      {"/tmp/aus/", "/tmp/aus/"},  // a folder: the check refuses it, no hidden ".csv" inside
      {"", ""},
  };
  // An empty destination stays empty, so the empty-destination check still sees it.
  for (const auto& c : cases) EXPECT_EQ(DestinationWithExtension(c.destination, ".csv"), c.expected);
}

TEST_F(ExportRunTest, AFolderAsDestinationIsRefused) {
  settings.ExpFormat = efCSV;
  // Ends in a slash, so it names the folder itself; the run must refuse it and create no .csv file
  // there.
  settings.Destination = dir.Path() + "/";
  result = RunExport(assi, settings, false, services);
  EXPECT_FALSE(result.Exported);
  EXPECT_FALSE(std::filesystem::exists(dir / ".csv"));
  EXPECT_FALSE(messages.Records.empty());
}

}  // namespace
}  // namespace lw::test

namespace lw::test {
namespace {

// Batch mode and the export window load a template through the same loader: where only the
// even lines' colour can be picked (tree layout, page formats), the even lines take the odd
// lines' font in both.
TEST_F(ExportRunTest, ATemplateLoadsAsTheExportWindowLoadsIt) {
  {
    // The block closes the settings file before LoadExportProfile reads it.
    TLmIni ini(assi.IniFileName);
    TExportSettings stored;
    stored.ExpFormat = efPDF;
    stored.FontLinesOdd.Name = "Liberation Serif";
    stored.FontLinesOdd.Size = 9;
    stored.FontLinesEven.Name = "Arial";
    // Blue only on the even lines' font; its name Arial must give way to the odd lines' font.
    stored.FontLinesEven.Color = 0x0000FF;
    stored.Save(ini, "ExportProfile1", 0);
    // Name and ProfileID are written by hand beside the saved settings; the lookup below goes by
    // that name.
    ini.WriteString("ExportProfile1", "Name", "Baum");
    ini.WriteInteger("ExportProfile1", "ProfileID", 1);
  }
  // Marks the layout as one where only the even lines' colour can be chosen.
  assi.EvenLinesPickColorOnly = true;
  TExportSettings loaded;
  ASSERT_TRUE(LoadExportProfile(assi, "Baum", loaded, services));
  EXPECT_EQ(loaded.FontLinesEven.Name, "Liberation Serif");
  EXPECT_EQ(loaded.FontLinesEven.Size, 9);
  EXPECT_EQ(loaded.FontLinesEven.Color, 0x0000FF);  // the colour stays the even lines' own
}

// ------------------------------------------------------------ records read from a table

/// A listing that offers its rows as a table: the run reads their texts without the value
/// events and, for a table of many records that are all lines, renders the lines on two
/// threads. Its output must be that of the value events in every respect.
class TableExportTest : public ExportFixture {
 protected:
  TableExportTest() {
    AddField("Name", "Name", 6);
    // Size is an integer field, right-aligned, and Note centred, so padding and alignment are
    // compared in every format too.
    AddField("Size", "Größe", 5, ctInteger).Alignment = taRightJustify;
    AddField("Note", "Notiz", 4).Alignment = taCenter;
    settings.UseLinesOdd = true;
    // Progress positions are collected so both modes must report the same ones.
    services.OnProgress = [this](int position) { progress.push_back(position); };
  }

  /// `count` rows with odd texts now and then (quotes, separators, a line break, markup,
  /// bytes that are not UTF-8, text beyond ASCII) and one row without values.
  void FillRows(int count) {
    listing.Rows.clear();
    for (int i = 0; i < count; ++i) {
      std::string name = "f" + std::to_string(i);
      // Rows 5, 102, 199 and so on get quotes, separators, a line break and markup.
      if (i % 97 == 5) name += "\"q;\r\n<&>{}\\";
      // Rows 7, 96, 185 and so on get the byte run the comment above describes.
      if (i % 89 == 7) name += "\xff\xe4-\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x82";
      // Size is i*37 mod 100000, e.g. 39963 for row 19999; Note is x on every third row, starting
      // at row 0.
      listing.Rows.push_back(Data({name, std::to_string(i * 37 % 100000), i % 3 ? "" : "x"}));
    }
    // The middle row, 150 of 300 or 10000 of 20000, has no values at all.
    listing.Rows[static_cast<std::size_t>(count / 2)] = Data({"", "", ""});
  }

  /// Exports with the rows offered as a table or through the value events only; keeps the
  /// progress and the host's events (but the group-header passes, which a run of line
  /// records need not ask).
  std::string Run(TExpFormat format, bool asTable) {
    // The mode is set before Attach, and the listing is attached again each time it changes.
    listing.AsTable = asTable;
    listing.Attach(assi);
    listing.Log.clear();
    progress.clear();
    // Separate file names keep the two runs' outputs apart.
    std::string bytes = ExportToFile(format, asTable ? "table" : "events");
    // Drops every entry starting with group; rfind at position 0 is a prefix test.
    std::erase_if(listing.Log, [](const std::string& entry) { return entry.rfind("group", 0) == 0; });
    return bytes;
  }

  std::vector<int> progress;
};

/// Long outputs compared without printing them whole: the first difference, in context.
::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // Context starts up to 40 bytes before the difference: at 25 it starts at 0, at 1000 at 960; 100
  // bytes of each side are printed.
  const std::size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
         << at << ":\n  " << ::testing::PrintToString(actual.substr(from, 100)) << "\n  "
         << ::testing::PrintToString(expected.substr(from, 100));
}

TEST_F(TableExportTest, GivesTheOutputOfTheValueEventsOnOneAndTwoThreads) {
  // 20,000 records are rendered on two threads (in more blocks than are held at a time),
  // 300 on one.
  for (const int count : {20000, 300}) {
    FillRows(count);
    for (const TExpFormat format : {efCSV, efTXT, efHTML, efXML, efRTF, efJSON}) {
      // The trace names the format and row count when an expectation fails.
      SCOPED_TRACE(std::string(ExpFormatToStr(format)) + " " + std::to_string(count));
      const std::string events = Run(format, false);
      // Copies, because the next Run clears progress and the log.
      const std::vector<int> eventProgress = progress;
      const std::vector<std::string> eventLog = listing.Log;
      EXPECT_TRUE(SameText(Run(format, true), events));
      // result comes from the table run, the last export.
      EXPECT_EQ(result.RecordsWritten, count);
      EXPECT_EQ(progress, eventProgress);
      EXPECT_EQ(listing.Log, eventLog);
    }
  }
}

TEST_F(TableExportTest, FieldsTheTableDoesNotAnswerAndHostsThatStopEarly) {
  FillRows(20000);
  // Column 1, Size, answers only through the value events, so the table run mixes both sources.
  listing.EventOnlyColumn = 1;  // one field through the value events: one thread, mixed
  const std::string mixed = Run(efCSV, false);
  EXPECT_TRUE(SameText(Run(efCSV, true), mixed));
  listing.EventOnlyColumn = -1;
  // Stops at the very start, after one record, at 2048, mid-block and one short of the end;
  // RecordsWritten must equal the stop each time.
  for (const int stop : {0, 1, 2048, 12345, 19999}) {
    SCOPED_TRACE(stop);
    listing.StopAtRecord = stop;
    const std::string events = Run(efTXT, false);
    const std::vector<int> eventProgress = progress;
    EXPECT_TRUE(SameText(Run(efTXT, true), events));
    EXPECT_EQ(result.RecordsWritten, stop);
    EXPECT_EQ(progress, eventProgress);
  }
}

TEST_F(TableExportTest, ClipboardAndPreviewGetTheSameText) {
  FillRows(20000);
  settings.CopyToClipBoard = true;
  settings.ExpFormat = efCSV;
  // Indexed by asTable: 0 holds the events text, 1 the table text.
  std::string texts[2];
  for (const bool asTable : {false, true}) {
    listing.AsTable = asTable;
    listing.Attach(assi);
    RunExport(assi, settings, false, services);
    texts[asTable] = clipboard.Content.UnicodeText.value_or("");
  }
  EXPECT_TRUE(SameText(texts[1], texts[0]));
  // The clipboard gets all 20,000 rows, not a preview's first twenty: the last row's name follows
  // a CRLF.
  EXPECT_NE(texts[0].find("\r\nf19999"), std::string::npos);
  for (const bool asTable : {false, true}) {
    listing.AsTable = asTable;
    listing.Attach(assi);
    // Previews are compared too, in HTML.
    texts[asTable] = Preview(efHTML).PreviewText;
  }
  EXPECT_TRUE(SameText(texts[1], texts[0]));
}

TEST_F(TableExportTest, AFailureWhileLinesAreRenderedLeavesTheOldFile) {
  FillRows(20000);
  listing.AsTable = true;
  listing.Attach(assi);
  // The first block is rendered before the helper starts; the others by either thread.
  for (const int failAt : {0, 3 * 2048 + 5, 19999}) {
    SCOPED_TRACE(failAt);
    // Rewritten each round so every failure point starts from the same old file.
    dir.WriteFile("list.csv", "old contents");
    // Failure points: record 0 in the first block, 6149 in the fourth block, and the last record.
    listing.FailTableAtRecord = failAt;
    EXPECT_THROW(ExportToFile(efCSV, "list.csv"), std::runtime_error);
    EXPECT_EQ(dir.ReadFile("list.csv"), "old contents");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"list.csv"});
  }
}

}  // namespace
}  // namespace lw::test
