// The record stream driven the way the listing owner drives it: a real search over a small
// folder tree, the fields built as for an export, and a real export run whose output lines
// are checked.
#include "layout/RecordStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/ExportRun.h"
#include "export/MarkupWriters.h"
#include "foundation/AtomicFile.h"
#include "foundation/FormatSettings.h"
#include "foundation/Messages.h"
#include "support/TestDir.h"
#include "foundation/TextEncoding.h"

namespace lw {
namespace {

// Stripped from the front of the export output before lines are compared.
const std::string kBom = "\xEF\xBB\xBF";

// Fixture that drives a real search and export. tree holds the searched files, out holds the
// settings file and the export. Members are declared in dependency order: run takes folders,
// messages and progress, and stream takes run, options and assi.
class LayoutExport : public ::testing::Test {
 protected:
  LayoutExport() {
    services.Messages = &messages;
    // Every format gets its writer from MakeMarkupWriter.
    services.WriterFactory = [](TExpFormat format, const TExportSettings& s, TExportAssi& a) {
      return MakeMarkupWriter(format, s, a);
    };
    assi.IniFileName = out / "Settings.ini";
    // No opening of the result and no overwrite question, since tests export to the same
    // destination many times; fndNone keeps a field-name line out of the output unless a test asks
    // for captions.
    settings.OpenAfterExport = false;
    settings.OverwritePrompt = false;
    settings.FieldNamesDisplayType = fndNone;
    // Footers are off so line lists hold only the records; tests that check footers switch them
    // on.
    options.FooterFileCount = options.FooterFileSize = false;
    // After Attach, the export assistant's events answer through the stream, as the highlight test
    // shows.
    stream.Attach();
  }

  void Choose(const std::string& relative, std::int32_t depth = -1, bool exclude = false) {
    // depth -1 and exclude false are the defaults; exclude true leaves that folder out of the
    // listing, and depth 0 lists only the folder itself.
    folders.Add(std::make_unique<TDirFolder>(tree / relative, depth, exclude));
  }

  /// Searches with the options and the columns, then exports as the listing owner does.
  std::string Export(TExpFormat format) {
    // Options are copied into the run's settings before the search, so a change made after a
    // search must also be made in run.Settings to reach the table.
    options.ApplyTo(run.Settings);
    run.Settings.Columns = columns;
    // The first column is the sort field; with no columns nothing is sorted.
    run.Settings.SortField = columns.empty() ? fstNone : columns.front();
    // On a failed search, the last message text is printed.
    EXPECT_TRUE(run.StartSearchPre()) << (messages.Records.empty() ? "" : messages.Records.back().text);
    return ExportOnly(format);
  }

  /// Exports the current search result again.
  std::string ExportOnly(TExpFormat format) {
    TExpFieldList fields, header;
    // In List style each column becomes one field whose Index is its position; folder fields go
    // into a separate header list only when group headers are on. Other styles use the folder
    // fields themselves as the record fields.
    if (options.ListStyle == TListLayout::List) {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        auto field = std::make_unique<TExpField>();
        field->Name = FileSelTypeFieldName(columns[i]);
        field->Index = static_cast<int>(i);
        field->WidthInChars = 8;
        field->Selected = true;
        fields.Add(std::move(field));
      }
      if (options.GroupHeader) stream.AddDirFields(options.HeaderFooterCSVwithCols, header);
    } else {
      stream.AddDirFields(true, fields);
    }
    assi.SetFields(fields);
    assi.SetFieldsHeader(header);
    // Tree output uses HTML template 1 and hides the header row; the other styles use template 0.
    assi.HtmlTemplateID = options.ListStyle == TListLayout::Tree ? 1 : 0;
    assi.ForceHideHeader = options.ListStyle == TListLayout::Tree;
    settings.ExpFormat = format;
    settings.Destination = out / "export";
    result = RunExport(assi, settings, false, services);
    std::string bytes;
    ReadWholeFile(settings.Destination, bytes);
    // rfind with start 0 tests only for the prefix, so a BOM elsewhere in the text is kept.
    std::string text = bytes.rfind(kBom, 0) == 0 ? bytes.substr(kBom.size()) : bytes;
    // The tree's own path is the same in every line; "<T>" reads better.
    for (std::size_t at; (at = text.find(tree.Path())) != std::string::npos;)
      text.replace(at, tree.Path().size(), "<T>");
    return text;
  }

  /// The lines of a text export without padding, blank lines and borders.
  std::vector<std::string> Lines(TExpFormat format = efTXT) {
    const std::string text = Export(format);
    return SplitLines(text);
  }
  // Splits on CRLF, with a last segment lacking CRLF still taken, and skips two characters past
  // each pair; only trailing blanks are trimmed, so leading padding stays.
  static std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      // For a line of blanks, find_last_not_of gives npos and npos + 1 wraps to 0, so the whole
      // line is erased and then dropped.
      line.erase(line.find_last_not_of(' ') + 1);
      // Lines made only of dashes are border lines and are dropped.
      if (!line.empty() && line.find_first_not_of('-') != std::string::npos) lines.push_back(line);
      start = end + 2;
    }
    return lines;
  }

  test::TestDir tree;
  test::TestDir out;
  TDirFolderList folders;
  ScriptedMessages messages;
  WaitingSearchProgress progress;
  TSearchRun run{folders, messages, progress};
  TLayoutOptions options;
  TExportAssi assi;
  TRecordStream stream{run, options, assi};
  // One column, the real file name, unless a test sets others.
  std::vector<TFileSelType> columns{fstFileNameExtReal};
  ExportServices services;
  TExportSettings settings;
  ExportRunResult result;
};

// ------------------------------------------------------------------------------ tree

class TreeExport : public LayoutExport {
 protected:
  TreeExport() {
    // A tree without group headers shows bare folder names.
    options.ListStyle = TListLayout::Tree;
    options.GroupHeader = false;
    // Data holds no files itself; A holds a.txt with 10 bytes, A1 holds x.txt with 1 byte, and B
    // is empty.
    tree.WriteFile("Data/A/a.txt", std::string(10, 'x'));
    tree.WriteFile("Data/A/A1/x.txt", "y");
    tree.MakeDir("Data/B");
  }
};

TEST_F(TreeExport, TextSymbolsDrawTheTree) {
  Choose("Data");
  // The chosen folder shows its full path. A has a later sibling, so it gets the middle symbol; A1
  // gets the level symbol, for A's continuing branch, then the last symbol; B is last.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"<T>/Data", " \u2523A", " \u2503 \u2517A1", " \u2517B"}));
}

TEST_F(TreeExport, SymbolsFollowTheListedFolders) {
  tree.WriteFile("Other/O1/o.txt");
  options.TreeDirSymbol = "+";
  options.TreeDirLastSymbol = "`";
  options.TreeLevelSymbol = "|";
  Choose("Data");
  Choose("Data/A", -1, true);  // excluded: B becomes the last folder
  Choose("Other");             // a second chosen folder starts at the left again
  // With A excluded, B is Data's only and so last child, drawn "`B"; O1 likewise is Other's last
  // child.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"<T>/Data", "`B", "<T>/Other", "`O1"}));
}

TEST_F(TreeExport, SuffixCountsAndSizes) {
  // A now holds 10 + 2000 = 2010 bytes in 2 files. In the first case a folder with no files of its
  // own shows "(leer)", and sizes are shown nicely as "2 KB". The second case counts subfolders,
  // so Data shows 3 files (a, b, x). The third shows plain bytes, "2.010 Bytes".
  tree.WriteFile("Data/A/b.txt", std::string(2000, 'x'));
  options.GroupHeader = true;
  struct Case {
    bool count, size, nice;
    TDirCountMode mode;
    std::vector<std::string> lines;
  } cases[] = {
      {true, true, true, dcOwnFiles,
       {"<T>/Data   (leer)", " \u2523A   (2 Dateien mit 2 KB)", " \u2503 \u2517A1   (1 Datei mit 1 Bytes)",
        " \u2517B   (leer)"}},
      {true, false, true, dcSubDirsToLevel,
       {"<T>/Data   (3 Dateien)", " \u2523A   (3 Dateien)", " \u2503 \u2517A1   (1 Datei)", " \u2517B   (leer)"}},
      {false, true, false, dcOwnFiles,
       {"<T>/Data   (leer)", " \u2523A   (2.010 Bytes)", " \u2503 \u2517A1   (1 Bytes)", " \u2517B   (leer)"}},
      {false, false, true, dcOwnFiles, {"<T>/Data", " \u2523A", " \u2503 \u2517A1", " \u2517B"}},
  };
  Choose("Data");
  // The search runs once; ExportOnly repeats only the export, so the suffix options take effect at
  // export time.
  options.ApplyTo(run.Settings);
  run.Settings.Columns.clear();
  ASSERT_TRUE(run.StartSearchPre());
  for (const auto& c : cases) {
    options.ShowDirFileCount = c.count;
    options.ShowDirSize = c.size;
    options.ShowDirSizeNice = c.nice;
    options.DirFileSizeCountSubDirs = c.mode;
    EXPECT_EQ(SplitLines(ExportOnly(efTXT)), c.lines) << c.count << c.size << c.nice << c.mode;
  }
}

TEST_F(TreeExport, PageFormatsAskForTreeLineImages) {
  Choose("Data");
  options.ApplyTo(run.Settings);
  ASSERT_TRUE(run.StartSearchPre());
  struct Request {
    std::vector<TTreeSlot> slots;
    int height;
  };
  std::vector<Request> requests;
  int resets = 0;
  // The image callbacks are replaced with recorders; FirstRecord calls Reset once.
  stream.Images.Reset = [&] { ++resets; };
  stream.Images.TreeLines = [&](const std::vector<TTreeSlot>& slots, int height) {
    requests.push_back({slots, height});
    return std::unique_ptr<TCellImage>(new TCellImage);
  };
  TExpFieldList fields;
  stream.AddDirFields(true, fields);
  bool doIt = true;
  stream.FirstRecord(efPDF, doIt);
  EXPECT_EQ(resets, 1);
  std::vector<std::string> values;
  while (stream.HasNextRecord()) {
    TExpCellValue cell;
    // ContentHeight is passed on to TreeLines as the image height, as the request checks confirm.
    cell.ContentHeight = 17;
    stream.GetValue(*fields[0], cell);
    EXPECT_TRUE(cell.Prefix.empty());
    EXPECT_EQ(cell.Image != nullptr, !values.empty());  // the chosen folder has no lines
    values.push_back(cell.Value);
    stream.NextRecord();
  }
  EXPECT_EQ(values, (std::vector<std::string>{tree / "Data", "A", "A1", "B"}));
  ASSERT_EQ(requests.size(), 3u);  // the chosen folder has no lines
  using S = TTreeSlot;
  // requests[0] belongs to A, so index 1 is A1, with a level slot then a last slot, and index 2 is
  // B, with only a last slot.
  EXPECT_EQ(requests[1].slots, (std::vector<S>{S::Level, S::Last}));  // A1: 40 pixels wide
  EXPECT_EQ(requests[1].height, 17);
  EXPECT_EQ(requests[2].slots, (std::vector<S>{S::Last}));
}

/// Checks that every <ul> and <li> is closed in the right order; returns the first problem.
std::string CheckListNesting(const std::string& html) {
  std::vector<std::string> open;
  // open is a stack of tags; each closing tag must match the innermost open one.
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    // The tag name ends at the first blank or '>', so attributes are skipped.
    const std::size_t end = html.find_first_of(" >", at);
    const std::string tag = html.substr(at + 1, end - at - 1);
    if (tag == "ul" || tag == "li") {
      open.push_back(tag);
    } else if (tag == "/ul" || tag == "/li") {
      if (open.empty() || open.back() != tag.substr(1)) return "unexpected <" + tag + "> at " + std::to_string(at);
      open.pop_back();
    }
  }
  return open.empty() ? "" : "unclosed <" + open.back() + ">";
}

std::string DirTreeMarkup(const std::string& html) {
  // If begin is npos, find from npos also gives npos, so the whole html is returned and a failing
  // comparison shows it.
  const std::size_t begin = html.find("<div class=\"dirtree\">");
  const std::size_t end = html.find("</div>", begin);
  if (begin == std::string::npos || end == std::string::npos) return html;
  // 21 is the length of the opening div tag searched for above.
  return html.substr(begin + 21, end - begin - 21);
}

TEST_F(TreeExport, HtmlNestedLists) {
  Choose("Data");
  const std::string html = Export(efHTML);
  // Each folder is an li; a folder with subfolders opens a nested ul before its li closes, so A's
  // ul closes before A's li.
  EXPECT_EQ(DirTreeMarkup(html),
            "\r\n<ul class=\"dirtree\">\r\n"
            "<li><span class=\"root\"><span class=\"even\"><T>/Data</span></span>\r\n<ul>\r\n"
            "<li><span class=\"even\">A</span>\r\n<ul>\r\n"
            "<li><span class=\"even\">A1</span></li>\r\n</ul>\r\n</li>\r\n"
            "<li><span class=\"even\">B</span></li>\r\n</ul>\r\n</li>\r\n"
            "</ul>\r\n");
  EXPECT_EQ(CheckListNesting(DirTreeMarkup(html)), "");
}

TEST_F(TreeExport, HtmlListsStayBalancedWhenTheLastChosenFolderHasNoSubfolders) {
  struct Case {
    std::vector<std::string> chosen;
  } cases[] = {
      {{"Data/B"}},                   // the only record
      {{"Data/A", "Data/B"}},         // the last record is a chosen folder without subfolders
      {{"Data/A"}},                   // a chosen folder ending deep in its tree
      {{"Data"}},
  };
  for (const auto& c : cases) {
    folders.Clear();
    for (const auto& f : c.chosen) Choose(f);
    const std::string markup = DirTreeMarkup(Export(efHTML));
    EXPECT_EQ(CheckListNesting(markup), "") << c.chosen.front() << "\n" << markup;
  }
}

// ------------------------------------------------------------------------------ file list

class ListExport : public LayoutExport {
 protected:
  ListExport() {
    // D holds a.txt with 100 bytes; Briefe holds 1000 + 234 = 1234 bytes; Briefe/Alt holds 5
    // bytes; Leer is empty; 1339 bytes in all.
    tree.WriteFile("D/a.txt", std::string(100, 'x'));
    tree.WriteFile("D/Briefe/b1.txt", std::string(1000, 'x'));
    tree.WriteFile("D/Briefe/b2.txt", std::string(234, 'x'));
    tree.WriteFile("D/Briefe/Alt/c.txt", std::string(5, 'x'));
    tree.MakeDir("D/Leer");
    Choose("D");
  }
};

TEST_F(ListExport, GroupHeadersWithRelativePathsAndStatistics) {
  // The chosen folder shows its full path and subfolders show relative ones; sizes use a dot for
  // thousands and a comma for decimals, as in "1.234 Bytes (1,2 KB)".
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "<T>/D", "1 Datei mit 100 Bytes (100 Bytes)", "a.txt",
                         "Briefe", "2 Dateien mit 1.234 Bytes (1,2 KB)", "b1.txt", "b2.txt",
                         "Briefe/Alt", "1 Datei mit 5 Bytes (5 Bytes)", "c.txt",
                         "Leer"}));  // shown empty folder: the header alone
}

TEST_F(ListExport, HiddenEmptyFoldersAndTheBasePathOnItsOwnLine) {
  // With a.txt gone, D has no files of its own. With empty folders hidden, D shows only as a base
  // path line ending in "/", and Leer disappears. With the count off, each statistic reads
  // "Größe:".
  std::remove((tree / "D/a.txt").c_str());
  options.ShowEmptyDirs = false;
  options.ShowDirFileCount = false;
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "<T>/D/", "Briefe", "Größe: 1.234 Bytes (1,2 KB)", "b1.txt", "b2.txt",
                         "Briefe/Alt", "Größe: 5 Bytes (5 Bytes)", "c.txt"}));
}

TEST_F(ListExport, CountingWithSubfoldersShowsTheFolderThatHoldsNoFilesItself) {
  std::remove((tree / "D/a.txt").c_str());
  options.ShowEmptyDirs = false;
  options.ShowDirSize = false;
  options.DirFileSizeCountSubDirs = dcSubDirsToLevel;
  // D holds no files itself, but counting with subfolders gives it 3 (b1, b2, c), so it is shown
  // with that count.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"<T>/D", "3 Dateien", "Briefe", "3 Dateien", "b1.txt",
                                               "b2.txt", "Briefe/Alt", "1 Datei", "c.txt"}));
}

TEST_F(ListExport, CsvMultiColumnHeaderCellsLineUpWithTheirColumns) {
  options.HeaderFooterCSVwithCols = true;
  settings.FieldNamesDisplayType = fndCaption;
  // Folder rows fill the first four cells and file rows leave them empty (";;;;"); the empty Leer
  // has empty count and size cells.
  EXPECT_EQ(Lines(efCSV), (std::vector<std::string>{
                              "Ordner;Dateien;Ordnergröße [Bytes];Ordnergröße;FileNameExtReal",
                              "<T>/D;1;100;100 Bytes", ";;;;a.txt",
                              "Briefe;2;1.234;1,2 KB", ";;;;b1.txt", ";;;;b2.txt",
                              "Briefe/Alt;1;5;5 Bytes", ";;;;c.txt",
                              "Leer;;;"}));
  // In other formats the header stays one text.
  settings.FieldNamesDisplayType = fndNone;
  // The header at index 1, right after the chosen folder's line.
  EXPECT_EQ(SplitLines(ExportOnly(efTXT))[1], "1 Datei mit 100 Bytes (100 Bytes)");
}

TEST_F(ListExport, WithoutGroupHeadersEveryRowIsAFileLine) {
  options.GroupHeader = false;
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a.txt", "b1.txt", "b2.txt", "c.txt"}));
}

TEST_F(ListExport, AGroupStartingOnAFileRowKeepsThatRow) {
  // A table without folder rows (grouping switched on after the search).
  options.GroupHeader = false;
  // The first export fills the table without folder rows; switching grouping on in run.Settings
  // without a new search makes groups start on file rows.
  Lines();
  run.Settings.GroupHeader = true;
  options.GroupHeader = true;
  options.ShowDirFileCount = options.ShowDirSize = false;
  EXPECT_EQ(SplitLines(ExportOnly(efTXT)),
            (std::vector<std::string>{"<T>/D", "a.txt", "Briefe", "b1.txt", "b2.txt", "Briefe/Alt", "c.txt"}));
}

TEST_F(ListExport, FooterCountsFilesInWords) {
  options.GroupHeader = false;
  options.FooterFileCount = options.FooterFileSize = true;
  std::vector<std::string> lines = Lines();
  // 4 files with 100 + 1000 + 234 + 5 = 1339 bytes.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"4 Dateien", "Gesamtgröße: 1.339 Bytes (1,3 KB)"}));

  options.FooterFileSize = false;
  folders.Clear();
  Choose("D/Briefe/Alt");
  EXPECT_EQ(Lines().back(), "1 Datei");

  test::TestDir many;
  // 1234 empty files listed at depth 0: the size footer reads 0 bytes, and the count gets the
  // thousands separator.
  for (int i = 0; i < 1234; ++i) many.WriteFile("f" + std::to_string(i));
  folders.Clear();
  folders.Add(std::make_unique<TDirFolder>(many.Path(), 0));
  options.FooterFileCount = false;
  options.FooterFileSize = true;
  EXPECT_EQ(Lines().back(), "Gesamtgröße: 0 Bytes (0 Bytes)");
  options.FooterFileCount = true;
  options.FooterFileSize = false;
  EXPECT_EQ(Lines().back(), "1.234 Dateien");
}

TEST_F(ListExport, FileLinksAreFileUrisOfTheRawBytes) {
  // Links percent-encode the raw name bytes: a blank as %20, "%" as %25, "#" as %23, and each byte
  // outside ASCII as its own %XX, whether or not it is valid UTF-8.
  tree.WriteFile("D/a b%#\xC3\xBC.txt", "x");
  tree.WriteFile("D/bad\xFF.txt", "x");
  options.GroupHeader = false;
  columns = {fstFileNameExtReal, fstDirReal};
  settings.CreateLinks1 = settings.CreateLinks2 = true;
  const std::string html = Export(efHTML);
  EXPECT_NE(html.find("href=\"file://<T>/D/a%20b%25%23%C3%BC.txt\""), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"file://<T>/D/bad%FF.txt\""), std::string::npos);
  // The folder column links to the folder's path.
  EXPECT_NE(html.find("href=\"file://<T>/D/Briefe/Alt\""), std::string::npos);
}

TEST_F(ListExport, NamesThatAreNoUtf8ShowReplacedBytesAndLinkToTheRawName) {
  tree.WriteFile("D/bad\xFF.txt", "x");
  tree.WriteFile("D/Bad\xFE\xFF/in.txt", "x");
  options.GroupHeader = true;
  settings.CreateLinks1 = true;
  // Each name column is paired with the folder column and exported in every format.
  for (const TFileSelType name : {fstFileNameExtReal, fstFileNameExtDisplay, fstDirAndFileNameReal,
                                  fstDirAndFileNameDisplay}) {
    SCOPED_TRACE(FileSelTypeToStr(name));
    columns = {name, fstDirReal};
    for (const TExpFormat format : {efTXT, efCSV, efHTML, efXML, efRTF}) {
      const std::string text = Export(format);
      EXPECT_TRUE(IsValidUtf8(text)) << format;
      if (format == efRTF) continue;  // writes U+FFFD as a control word
      // U+FFFD as it is, or as the character reference of the markup formats
      const std::string r = format == efHTML || format == efXML ? "&#65533;" : "\xEF\xBF\xBD";
      EXPECT_NE(text.find("bad" + r + ".txt"), std::string::npos) << format;
      // The folder name with two invalid bytes shows two replacement characters.
      EXPECT_NE(text.find("Bad" + r + r), std::string::npos) << format;
    }
    // Display texts are replaced, but links still carry the raw bytes.
    const std::string html = Export(efHTML);
    EXPECT_NE(html.find("href=\"file://<T>/D/bad%FF.txt\""), std::string::npos) << html;
    EXPECT_NE(html.find("href=\"file://<T>/D/Bad%FE%FF/in.txt\""), std::string::npos) << html;
  }
}

TEST_F(ListExport, IconsAndPreviewsAreEmptyInTextAndPicturesInPageFormats) {
  options.GroupHeader = false;
  columns = {fstFileIcon, fstImagePreview, fstFileNameExtReal};
  std::vector<std::string> lines = Lines();
  // Both picture columns are empty cells.
  EXPECT_EQ(lines.front().substr(lines.front().find_first_not_of(' ')), "a.txt");

  std::vector<int> icons;
  std::vector<std::string> previews;
  stream.Images.FileIcon = [&](int index) {
    icons.push_back(index);
    return std::make_unique<TCellImage>();
  };
  stream.Images.PicturePreview = [&](const std::string& file, int) {
    previews.push_back(file);
    return std::make_unique<TCellImage>();
  };
  // The icon column reads its index from the first user column of row 0, so FileIcon must be
  // called with 7.
  run.Files.SetCell(TSearchRun::ColFirstUserCol, 0, "7");
  TExpFieldList fields;
  for (int i = 0; i < 2; ++i) {
    auto field = std::make_unique<TExpField>();
    field->Index = i;
    fields.Add(std::move(field));
  }
  for (const TExpFormat format : {efHTML, efPDF}) {
    bool doIt = true;
    stream.FirstRecord(format, doIt);
    // RecNo 0 points GetValue at the a.txt row.
    assi.RecNo = 0;
    for (TExpField* field : fields) {
      TExpCellValue cell;
      stream.GetValue(*field, cell);
      EXPECT_EQ(cell.Value, "");
      // HTML gets no picture and PDF does, so each callback below ran once, both for PDF.
      EXPECT_EQ(cell.Image != nullptr, format == efPDF);
    }
  }
  EXPECT_EQ(icons, std::vector<int>{7});
  EXPECT_EQ(previews, std::vector<std::string>{tree / "D/a.txt"});
}

// Exports once through the value events (RecordTable null) and once reading the stream as a table;
// the two outputs must be equal byte for byte in every format.
TEST_F(ListExport, TheListingAsATableGivesWhatTheValueEventsGive) {
  tree.WriteFile("D/bad\xFF.txt", "x");
  tree.WriteFile("D/Bad\xFE\xFF/in \"q\";x.txt", "x");
  tree.WriteFile("D/\xC3\xBC \xE2\x82\xAC.txt", "x");
  struct Case {
    std::vector<TFileSelType> columns;
    bool groups, links;
  } cases[] = {
      // every column a text field; the joined path
      {{fstDirAndFileNameReal, fstFileSizeBytes, fstFileModifyDate, fstFileExt, fstCounter}, false, false},
      // pictures and display names among them, with group headers
      {{fstFileNameExtReal, fstFileIcon, fstDirReal, fstFileNameExtDisplay, fstDirAndFileNameDisplay}, true, false},
      // links: the name, path and folder columns go through the value events
      {{fstFileNameExtReal, fstDirAndFileNameReal, fstDirReal, fstFileSizeBytes}, false, true},
      // names and the listing's own texts, which the table vouches for where it can
      {{fstFileNameExtReal, fstFileSizeBytes, fstFileModifyDate, fstFileModifyTime, fstFileAttrib,
        fstFileSizeBiggestUnit}, false, false},
  };
  // The listing's own texts are made with the format settings, which come from the locale
  // and need not be UTF-8 (a Latin-1 locale's no-break space as thousands separator).
  const FormatSettings saved = GlobalFormatSettings();
  FormatSettings latin1 = saved;
  latin1.ThousandSeparator = "\xA0";
  // A 2000-byte file makes sizes pass a thousand, so the thousands separator appears in the
  // output.
  tree.WriteFile("D/groß.txt", std::string(2000, 'x'));
  for (const FormatSettings& fs : {saved, latin1}) {
    SetGlobalFormatSettings(fs);
    for (const Case& c : cases) {
      columns = c.columns;
      options.GroupHeader = c.groups;
      settings.CreateLinks1 = settings.CreateLinks2 = c.links;
      // A fresh search for each case; the formats below then only export again.
      Export(efCSV);
      for (const TExpFormat format : {efTXT, efCSV, efHTML, efXML, efRTF, efJSON}) {
        SCOPED_TRACE(std::string(ExpFormatToStr(format)) + " " +
                     std::string(FileSelTypeToStr(c.columns[0])) + " " + fs.ThousandSeparator);
        assi.RecordTable = nullptr;
        const std::string events = ExportOnly(format);
        EXPECT_TRUE(IsValidUtf8(events));
        assi.RecordTable = &stream;
        // The table path must give the same bytes, including under the separator that is not
        // UTF-8.
        EXPECT_EQ(ExportOnly(format), events);
      }
    }
  }
  // Restores the format settings for later tests; failed EXPECTs do not stop the test before this
  // line.
  SetGlobalFormatSettings(saved);
}

// ------------------------------------------------------------------------------ folder list

TEST_F(ListExport, FolderListShowsFolderFields) {
  options.ListStyle = TListLayout::FoldersOnly;
  options.ShowEmptyDirs = false;
  options.ShowDirSizeNice = false;
  options.DirFileSizeCountSubDirs = dcSubDirsToLevel;
  settings.FieldNamesDisplayType = fndCaption;
  // The folder list counts with subfolders: D 4 files and 1339 bytes, Briefe 1000 + 234 + 5 =
  // 1239, Alt 5; the empty Leer is hidden, and every folder shows its full path.
  EXPECT_EQ(Lines(efCSV), (std::vector<std::string>{
                              "Ordner;Dateien (mit Unterordnern);Ordnergröße [Bytes] (mit Unterordnern)",
                              "<T>/D;4;1.339", "<T>/D/Briefe;3;1.239", "<T>/D/Briefe/Alt;1;5"}));
}

// ------------------------------------------------------------------------------ small rules

TEST(DriveRootCaptionTest, TheRootShowsItsVolumeLabel) {
  struct Case {
    std::string cell;
    bool show;
    std::string label;
    std::string expected;
  } cases[] = {
      {"/", true, "Archiv", "Archiv (/)"},
      {"/", true, "", "/"},  // no readable label
      {"/", false, "Archiv", "/"},
      {"/home", true, "Archiv", "/home"},
  };
  // The label is added, as "label (cell)", only for the root "/" with show on and a non-empty
  // label.
  for (const auto& c : cases)
    EXPECT_EQ(DriveRootCaption(c.cell, c.show, c.label), c.expected) << c.cell << c.show << c.label;
}

TEST(RecordStreamTest, DefaultCaptionsAndHighlighting) {
  // Lookup ignores case, since the all-lowercase name gets its caption; an unknown name gives an
  // empty caption.
  EXPECT_EQ(TRecordStream::DefFieldCaption("dirsizebyteswithsubdirs"), "Ordnergröße [Bytes] (mit Unterordnern)");
  EXPECT_EQ(TRecordStream::DefFieldCaption("DirName"), "Ordner");
  EXPECT_EQ(TRecordStream::DefFieldCaption("FileSizeBytes"), "Größe in Bytes");
  EXPECT_EQ(TRecordStream::DefFieldCaption("Nothing"), "");

  TDirFolderList folders;
  ScriptedMessages messages;
  WaitingSearchProgress progress;
  TSearchRun run{folders, messages, progress};
  TLayoutOptions options;
  TExportAssi assi;
  TRecordStream stream{run, options, assi};
  stream.Attach();
  // doIt starts false; with the default options, the event hooked by Attach sets it true.
  bool doIt = false;
  assi.OnHighlightGroupHeader(assi, doIt);
  EXPECT_TRUE(doIt);
  options.GroupHeader = options.FooterFileCount = false;
  run.Settings.GroupHeader = false;
  EXPECT_TRUE(stream.HighlightGroupHeader());  // the footer's size line
  options.FooterFileSize = false;
  // With group headers and both footer lines off, nothing is highlighted.
  EXPECT_FALSE(stream.HighlightGroupHeader());
  options.FooterFileSize = true;
  run.Settings.Layout = TListLayout::Tree;
  // The Tree layout highlights nothing, even with the size footer on.
  EXPECT_FALSE(stream.HighlightGroupHeader());
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

TEST(RecordStreamValueType, DatesAreDatesAndNiceSizesText) {
  const struct {
    const char* name;
    TContentType type;
    TContentType expected;
  } cases[] = {
      {"FileModifyDate", ctString, ctDate},     {"OfficeCreateDate", ctString, ctDate},
      {"FileSizeBytes", ctInteger, ctInteger},  {"FileSizeBiggestUnit", ctInteger, ctString},
      {"FileModifyTime", ctTime, ctTime},       {"DirFileCountWithSubdirs", ctInteger, ctInteger},
      {"DirSizeBytes", ctString, ctInteger},    {"DirSizeNice", ctString, ctString},
      {"Unbekannt", ctFloat, ctFloat},
  };
  // Date fields become ctDate whatever type was set, FileSizeBiggestUnit becomes text,
  // DirSizeBytes becomes integer, and an unknown name keeps the type it was given.
  for (const auto& c : cases) {
    TExpField field;
    field.Name = c.name;
    field.SetContentType(c.type);
    EXPECT_EQ(TRecordStream::ValueType(field), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace lw
