/*
 * Checks ParseCliArguments and the column lookup behind the command line. Each bad word is quoted
 * in the error, with the nearest valid spelling when one is close enough. Plain options and
 * Key=value words are read in one pass into a CliRequest. The help text, the manual page and the
 * bash completion are all generated from CliOptionTable, and the installed copies in docs/ are
 * compared with that generated text.
 */
#include "app/CliOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TestDir.h"

namespace lw {
namespace {

// The callback tells the parser which words are existing files; only existingFile counts, so any
// other path, such as /home/nobody/liste.lwset, is refused as unknown.
CliParseResult Parse(std::vector<std::string> args, const std::string& existingFile = {}) {
  args.insert(args.begin(), "listwright");
  return ParseCliArguments(args, [&](const std::string& f) { return f == existingFile; });
}

TEST(CliOptions, EveryBadWordIsNamedWithTheNearestValidOne) {
  const struct {
    std::vector<std::string> args;
    const char* named;    // the offending word, quoted in the message
    const char* nearest;  // the suggestion, or "" for none
  } cases[] = {
      {{"Dri=/tmp"}, "\"Dri=\"", "\"Dir=\""},
      {{"ExportTemplat=CSV"}, "\"ExportTemplat=\"", "\"ExportTemplate=\""},
      {{"--versio"}, "\"--versio\"", "\"--version\""},
      {{"--formt", "csv"}, "\"--formt\"", "\"--format\""},
      {{"-f", "xslx"}, "\"xslx\"", "\"xlsx\""},
      {{"--format=pfd"}, "\"pfd\"", "\"pdf\""},
      {{"-c", "Name,FileSizeByte"}, "\"FileSizeByte\"", "\"FileSizeBytes\""},
      {{"-c", "fstFileNameExtReal,Grösse in Bytes"}, "\"Grösse in Bytes\"", "\"Größe in Bytes\""},
      {{"--sort", "Modifydate"}, "\"Modifydate\"", "\"FileModifyDate\""},
      {{"--layout", "tre"}, "\"tre\"", "\"tree\""},
      {{"SubDirs=abc"}, "\"abc\"", ""},
      {{"--depth", "-2"}, "\"-2\"", ""},
      {{"-x"}, "\"-x\"", ""},
      {{"Dir"}, "\"Dir\"", ""},
      {{"-d"}, "\"-d\"", ""},
      {{"/home/nobody/liste.lwset"}, "\"/home/nobody/liste.lwset\"", ""},
      {{"--quiet=1"}, "\"--quiet\"", ""},
      {{"-c", "Breite"}, "\"Breite\"", ""},  // three columns have that caption
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const CliParseResult r = Parse(c.args);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find(c.named), std::string::npos) << r.Error;
    // An empty nearest means the case has no close spelling; only the quoted word is checked then.
    if (*c.nearest) {
      EXPECT_NE(r.Error.find(std::string("Meinten Sie ") + c.nearest), std::string::npos) << r.Error;
    }
  }
}

TEST(CliOptions, PlainOptionsAndKeysAreReadTogether) {
  // Several rules are checked at once. -d and --dir both add to Dirs, and -o - is kept as given.
  // The caption "Dateityp, beschreibend" holds a comma yet stays one column. Keys match in any
  // case, with a leading / or -, and quotes around a key's value are removed.
  const CliParseResult r = Parse({"liste.lwset", "-d", "/a", "--dir=/b", "--depth", "2", "-f", "JSON",
                                  "-o", "-", "-c", "name,FileSizeBytes,Dateityp, beschreibend,Dateiendung",
                                  "--sort", "fstFileSizeBytes", "--layout", "folders", "--mask",
                                  "*.txt;*.md", "--exclude", "*~", "--overwrite", "--mkdir",
                                  "--one-file-system", "-q", "/dir=/c", "-SUBDIRS=1",
                                  "ExportTemplate='Liste'", "ExportTemplate=Zweite"},
                                 "liste.lwset");
  ASSERT_TRUE(r.Ok) << r.Error;
  const CliRequest& q = r.Request;
  EXPECT_EQ(q.SettingsFile, "liste.lwset");
  EXPECT_EQ(q.Dirs, (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(q.Depth, 2);
  ASSERT_TRUE(q.Format);
  EXPECT_EQ(q.Format->Format, efJSON);
  EXPECT_EQ(q.Output, "-");
  EXPECT_EQ(*q.Columns, (std::vector<TFileSelType>{fstFileNameExtReal, fstFileSizeBytes, fstFileExtDesc,
                                                   fstFileExt}));
  EXPECT_EQ(q.Sort, fstFileSizeBytes);
  EXPECT_EQ(q.Layout, TListLayout::FoldersOnly);
  EXPECT_EQ(q.Mask, "*.txt;*.md");
  EXPECT_EQ(q.Exclude, "*~");
  EXPECT_TRUE(q.Overwrite && q.MakeDirs && q.OneFileSystem && q.Quiet);
  EXPECT_EQ(q.KeyDir, "/c");
  EXPECT_EQ(q.KeySubDirs, "1");
  EXPECT_EQ(q.KeyExportTemplate, "Liste");  // unquoted; the first of a repeated key counts
  // The words are kept as typed; the repeated ExportTemplate=Zweite is not among them.
  EXPECT_EQ(q.KeyWords, (std::vector<std::string>{"listwright", "liste.lwset", "/dir=/c",
                                                  "-SUBDIRS=1", "ExportTemplate='Liste'"}));
  EXPECT_TRUE(q.IsBatch());
}

// A column is found by its identifier (with or without fst, in any case) or by its caption. A
// caption shared by several columns gives fstNone, with an error that names the candidates.
TEST(CliOptions, ColumnsAreFoundByIdentifierOrCaption) {
  std::string error;
  EXPECT_EQ(FindColumn("fstFileSizeBytes", error), fstFileSizeBytes);
  EXPECT_EQ(FindColumn("filesizebytes", error), fstFileSizeBytes);
  EXPECT_EQ(FindColumn("Größe in Bytes", error), fstFileSizeBytes);
  EXPECT_EQ(FindColumn("Dateityp, beschreibend", error), fstFileExtDesc);
  EXPECT_EQ(FindColumn("fstNone", error), fstNone);
  EXPECT_EQ(FindColumn("Breite", error), fstNone);
  EXPECT_NE(error.find("ImageWidth"), std::string::npos) << error;
  EXPECT_NE(error.find("FilmWidth"), std::string::npos) << error;
}

// Each option's name and German help line must appear in the help. The manual page writes each "-"
// of a name as "\-", as roff needs. The completion offers --name for each option that is not a
// key, plus every format and the column identifiers.
TEST(CliOptions, HelpManPageAndCompletionComeFromTheTable) {
  const std::string help = CliOptionsHelp();
  const std::string man = CliManPage();
  const std::string completion = CliBashCompletion();
  for (const CliOption& o : CliOptionTable()) {
    SCOPED_TRACE(o.Name);
    EXPECT_NE(help.find(o.Name), std::string::npos);
    EXPECT_NE(help.find(o.HelpDe), std::string::npos);
    std::string roffName;  // the manual page writes "-" as "\-"
    for (const char* c = o.Name; *c; ++c) roffName += *c == '-' ? std::string("\\-") : std::string(1, *c);
    EXPECT_NE(man.find(roffName), std::string::npos);
    if (!o.IsKey) {
      EXPECT_NE(completion.find(std::string("--") + o.Name), std::string::npos);
    }
  }
  for (const CliFormat& f : CliFormats()) EXPECT_NE(completion.find(f.Name), std::string::npos);
  EXPECT_NE(completion.find("FileSizeBytes"), std::string::npos);
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

// The manual page and the completion script are installed from docs/; they must be what the
// option table gives. LW_REGENERATE=1 writes them anew.
TEST(CliOptions, InstalledManPageAndCompletionMatchTheTable) {
  const struct {
    const char* file;
    std::string text;
  } files[] = {{"/docs/listwright.1", CliManPage()},
               {"/docs/listwright.bash-completion", CliBashCompletion()}};
  for (const auto& f : files) {
    const std::string path = test::SourceDir() + f.file;
    // With LW_REGENERATE set, the generated text overwrites the files and nothing is compared.
    if (std::getenv("LW_REGENERATE")) {
      // Binary mode writes the text byte for byte, so the later comparison with the read-back file
      // is exact.
      std::ofstream(path, std::ios::binary) << f.text;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(stored.str(), f.text) << path << " is out of date: run the test with LW_REGENERATE=1";
  }
}

}  // namespace
}  // namespace lw
