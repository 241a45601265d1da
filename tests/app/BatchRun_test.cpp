/*
 * Runs the batch entry point RunBatch in-process, against a temporary folder and a settings file
 * that each test fills. It then checks the written listing, the exit code and what reached the
 * error stream. Batch holds the fixture: profiles and templates go into Settings.ini through
 * TLmIni. Run adds the program name and sends both streams into temporary files. The tests cover
 * the key=value form with a stored export template, every export format, refused arguments, and
 * the plain options with their messages, their overwrite rule and JSON on standard output.
 */
#include "app/BatchRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <unistd.h>

#include "export/ExportSettings.h"
#include "foundation/LmIni.h"
#include "support/TestDir.h"

namespace lw {
namespace {

struct Batch {
  test::TestDir dir;
  // Declared after dir, because members are built in order and this path is formed from dir; each
  // Batch therefore starts with a settings file that does not yet exist.
  std::string settings = dir / "Settings.ini";
  // Both temporary files capture what a run writes; tests read them back with test::ReadStream,
  // and the destructor closes them.
  std::FILE* err = std::tmpfile();
  std::FILE* out = std::tmpfile();
  ~Batch() {
    std::fclose(err);
    std::fclose(out);
  }

  // Writes the profile into section ExportProfile<id> with OpenAfterExport off, so a run never
  // opens its result; the Name written afterwards is what ExportTemplate= selects.
  void AddProfile(int id, const std::string& name, TExpFormat format) {
    TLmIni ini(settings);
    TExportSettings s;
    s.ExpFormat = format;
    s.OpenAfterExport = false;
    s.Save(ini, "ExportProfile" + std::to_string(id), 0);
    ini.WriteString("ExportProfile" + std::to_string(id), "Name", name);
  }
  // The program name goes in front, as the first word of a real command line, and the run is
  // pointed at this fixture's settings file and streams.
  ExitCode Run(std::vector<std::string> args) {
    args.insert(args.begin(), "listwright");
    BatchOptions options;
    options.SettingsFile = settings;
    options.Err = err;
    options.Out = out;
    return RunBatch(TCommandLine(args), options);
  }
};

// ExportTemplate= is matched regardless of case ("liste als csv" finds "Liste als CSV"), and the
// template's sort by file name puts Datei2 before Datei10.
TEST(BatchRun, ListsAFolderToCsvWithAStoredTemplate) {
  Batch b;
  b.dir.WriteFile("Daten/Datei10.txt", "0123456789");
  b.dir.WriteFile("Daten/Datei2.txt", "ab");
  {
    TLmIni ini(b.settings);
    // The stored column settings the run lists with: name and size, sorted by name, with the group
    // header and both footers off so only rows remain.
    ini.WriteString("Template0", "Fields", "fstFileNameExtReal,fstFileSizeBytes,");
    ini.WriteString("Template0", "SortField", "fstFileNameExtReal");
    ini.WriteBool("Template0", "GroupHeader", false);
    ini.WriteBool("Template0", "FooterFileCount", false);
    ini.WriteBool("Template0", "FooterFileSize", false);
  }
  b.AddProfile(4, "Liste als CSV", efCSV);
  const std::string out = b.dir / "aus/liste.csv";
  b.dir.MakeDir("aus");
  ASSERT_EQ(b.Run({"Dir=" + (b.dir / "Daten"), "ExportTemplate=liste als csv",
                   "ExportFileName=" + out}),
            ExitCode::Ok)
      << test::ReadStream(b.err);
  const std::string csv = b.dir.ReadFile(out);
  const size_t two = csv.find("Datei2.txt"), ten = csv.find("Datei10.txt");
  ASSERT_NE(two, std::string::npos) << csv;
  ASSERT_NE(ten, std::string::npos) << csv;
  EXPECT_LT(two, ten);  // natural order
}

TEST(BatchRun, StoredFieldSectionsNeverHideOrMoveAField) {
  Batch b;
  b.dir.WriteFile("Daten/a.txt", "abc");
  {
    TLmIni ini(b.settings);
    ini.WriteString("Template0", "Fields", "fstFileNameExtReal,fstFileSizeBytes,");
    ini.WriteBool("Template0", "GroupHeader", false);
    ini.WriteBool("Template0", "FooterFileCount", false);
    ini.WriteBool("Template0", "FooterFileSize", false);
  }
  b.AddProfile(1, "CSV", efCSV);
  {
    // What an export dialog that offered hiding and moving would have stored.
    TLmIni ini(b.settings);
    // Selected false with ListPos 0 would hide the size column and move it to the front; the
    // checks below show that the run does neither.
    ini.WriteBool("ExportProfile1.Field.FileSizeBytes", "Selected", false);
    ini.WriteInteger("ExportProfile1.Field.FileSizeBytes", "ListPos", 0);
    ini.WriteString("ExportProfile1.Field.FileSizeBytes", "Caption", "Bytes");
    ini.WriteInteger("ExportProfile1.Field.FileNameExtReal", "ListPos", 1);
  }
  const std::string out = b.dir / "liste.csv";
  ASSERT_EQ(b.Run({"Dir=" + (b.dir / "Daten"), "ExportTemplate=CSV", "ExportFileName=" + out}),
            ExitCode::Ok)
      << test::ReadStream(b.err);
  const std::string csv = b.dir.ReadFile(out);
  // Both columns, in the listing's order; the stored caption still applies.
  const size_t name = csv.find("a.txt"), size = csv.find("3", name);
  ASSERT_NE(name, std::string::npos) << csv;
  EXPECT_NE(size, std::string::npos) << csv;
  const size_t caption = csv.find("Bytes");
  ASSERT_NE(caption, std::string::npos) << csv;
  // The file name's caption comes before the stored caption "Bytes", so the stored ListPos values
  // changed no column order.
  EXPECT_LT(csv.find("Dateiname"), caption) << csv;
}

// The template is looked up before anything is written, so the run fails with a message that names
// it and leaves no destination file behind.
TEST(BatchRun, AMissingTemplateWritesNothingAndFails) {
  Batch b;
  b.dir.WriteFile("Daten/a.txt", "a");
  const std::string out = b.dir / "liste.csv";
  EXPECT_EQ(b.Run({"Dir=" + (b.dir / "Daten"), "ExportTemplate=Fehlt", "ExportFileName=" + out}),
            ExitCode::Failed);
  EXPECT_NE(test::ReadStream(b.err).find("Die Export-Vorlage \"Fehlt\" existiert nicht."),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A folder that does not exist gives Failed and no file; the key form without ExportFileName= is
// refused as BadArguments.
TEST(BatchRun, NothingToListFailsAndUnusableArgumentsAreRefused) {
  Batch b;
  b.AddProfile(1, "CSV", efCSV);
  const std::string out = b.dir / "liste.csv";
  EXPECT_EQ(b.Run({"Dir=" + (b.dir / "gibt-es-nicht"), "ExportTemplate=CSV",
                   "ExportFileName=" + out}),
            ExitCode::Failed);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(b.Run({"Dir=" + b.dir.Path(), "ExportTemplate=CSV"}), ExitCode::BadArguments);
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

// Each format gets its own profile, named P plus the file name. mustContain is a mark of that
// format: a table cell in HTML, a table row in RTF, and the PK signature at the start of the
// zip-based xlsx.
TEST(BatchRun, EveryFileFormatIsWritten) {
  const struct {
    TExpFormat format;
    const char* file;
    const char* mustContain;
  } cases[] = {
      {efTXT, "l.txt", "a.txt"},  {efCSV, "l.csv", "a.txt"},     {efHTML, "l.htm", "<td"},
      {efXML, "l.xml", "a.txt"},  {efRTF, "l.rtf", "\\trowd"},   {efExcel, "l.xlsx", "PK"},
  };
  Batch b;
  b.dir.WriteFile("Daten/a.txt", "a");
  int id = 1;
  for (const auto& c : cases) b.AddProfile(id++, std::string("P") + c.file, c.format);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = b.dir / c.file;
    ASSERT_EQ(b.Run({"Dir=" + (b.dir / "Daten"), std::string("ExportTemplate=P") + c.file,
                     "ExportFileName=" + out}),
              ExitCode::Ok)
        << test::ReadStream(b.err);
    EXPECT_NE(b.dir.ReadFile(out).find(c.mustContain), std::string::npos);
  }
}

}  // namespace
}  // namespace lw

// --------------------------------------------------------------------- plain options

namespace lw {
namespace {


// Flushes first so that no buffered bytes land after the truncation, then empties and rewinds the
// file; each case then reads only its own messages.
void Clear(std::FILE* f) {
  std::fflush(f);
  EXPECT_EQ(ftruncate(fileno(f), 0), 0);
  std::rewind(f);
}

// All cases share one fixture; after each case the aus folder must still be empty and standard
// output untouched, whether the run was refused or failed after listing.
TEST(BatchRun, ErrorsNameTheirWordAndWriteNothing) {
  const struct {
    std::vector<std::string> args;
    ExitCode status;
    const char* message;
  } cases[] = {
      {{"-d", "DATEN", "-f", "xlsx"}, ExitCode::BadArguments, "Standardausgabe"},
      {{"-d", "DATEN", "-o", "AUS/"}, ExitCode::BadArguments, "ist ein Ordner"},
      {{"-d", "DATEN", "-o", "DATEN"}, ExitCode::BadArguments, "ist ein Ordner"},
      {{"Dir=DATEN", "ExportTemplate=CSV", "ExportFileName=AUS/"}, ExitCode::BadArguments,
       "ist ein Ordner"},
      {{"-d", "DATEN", "--template", "Fehlt", "-o", "AUS/l.csv"}, ExitCode::BadArguments,
       "Vorhandene Export-Vorlagen:\n  CSV"},
      {{"-d", "DATEN", "-f", "cvs", "-o", "AUS/l.csv"}, ExitCode::BadArguments,
       "Unbekanntes Format \"cvs\". Meinten Sie \"csv\"?"},
      {{"Dri=DATEN", "-o", "AUS/l.csv"}, ExitCode::BadArguments, "\"Dri=\""},
      {{"-d", "DATEN/fehlt", "-o", "AUS/l.csv"}, ExitCode::Failed, "existieren nicht"},
      {{"-d", "DATEN", "--mask", "*.gibtsnicht", "-o", "AUS/l.csv"}, ExitCode::Failed,
       "Es wurden keine Dateien und Ordner gefunden"},
      {{"-d", "DATEN", "-o", "AUS/neu/l.csv"}, ExitCode::Failed, "mit --mkdir wird er angelegt"},
      {{"-f", "csv", "-o", "AUS/l.csv"}, ExitCode::BadArguments, "Es ist kein Ordner angegeben."},
  };
  Batch b;
  b.dir.WriteFile("Daten/a.txt", "a");
  b.dir.MakeDir("aus");
  b.AddProfile(1, "CSV", efCSV);
  for (const auto& c : cases) {
    std::vector<std::string> args;
    // a is a copy, so replacing DATEN and AUS with the test's folders leaves the case table
    // unchanged; only the first occurrence of each word is replaced.
    for (std::string a : c.args) {
      for (const char* word : {"DATEN", "AUS"})
        if (const auto at = a.find(word); at != std::string::npos)
          a.replace(at, std::string(word).size(), b.dir / (word == std::string("DATEN") ? "Daten" : "aus"));
      args.push_back(a);
    }
    // Every case has at least three words, so args[2] exists.
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    Clear(b.err);
    EXPECT_EQ(b.Run(args), c.status);
    const std::string err = test::ReadStream(b.err);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_empty(b.dir / "aus"));
    EXPECT_EQ(test::ReadStream(b.out), "");
  }
}

TEST(BatchRun, PlainOptionsNeedNoTemplateAndOverrideTheListingFile) {
  Batch b;
  b.dir.WriteFile("Daten/b.txt", "bb");
  b.dir.WriteFile("Daten/a.md", "a");
  b.dir.WriteFile("Daten/unten/c.txt", "ccc");
  b.dir.WriteFile("Daten/unten/tiefer/d.txt", "dddd");
  // A listing file that would list only *.md with other columns: the options override it.
  const std::string lwset = b.dir / "liste.lwset";
  {
    TLmIni ini(lwset);
    ini.WriteString("Settings", "FileMask", "*.md");
    ini.WriteString("Settings", "Fields", "fstFileExt,");
  }
  const std::string out = b.dir / "aus/neu/liste.csv";
  // --depth 1 takes Daten and unten but not unten/tiefer, --mask overrides the listing file's
  // *.md, and --mkdir creates the missing aus/neu.
  ASSERT_EQ(b.Run({lwset, "-d", b.dir / "Daten", "--depth", "1", "--mask", "*.txt", "-c",
                   "Dateiname,Größe", "--sort", "Größe", "--mkdir", "-o", out}),
            ExitCode::Ok)
      << test::ReadStream(b.err);
  const std::string csv = b.dir.ReadFile("aus/neu/liste.csv");
  EXPECT_NE(csv.find("Dateiname mit Dateiendung;Größe in Bytes"), std::string::npos) << csv;
  const std::size_t bPos = csv.find("b.txt"), cPos = csv.find("c.txt");
  EXPECT_NE(bPos, std::string::npos) << csv;
  EXPECT_NE(cPos, std::string::npos) << csv;
  EXPECT_LT(bPos, cPos);  // by size
  EXPECT_EQ(csv.find("d.txt"), std::string::npos);  // below the depth
  EXPECT_EQ(csv.find("a.md"), std::string::npos);
  // The summary counts the two .txt files, one in Daten and one in unten, so 2 files in 2 folders.
  EXPECT_NE(test::ReadStream(b.err).find("2 Dateien in 2 Ordnern → " + out), std::string::npos) << test::ReadStream(b.err);

  // An existing destination is kept unless --overwrite is given.
  EXPECT_EQ(b.Run({"-d", b.dir / "Daten", "-q", "-o", out}), ExitCode::Failed);
  // The refused run left the earlier file exactly as it was.
  EXPECT_EQ(b.dir.ReadFile("aus/neu/liste.csv"), csv);
  EXPECT_NE(test::ReadStream(b.err).find("mit --overwrite wird sie ersetzt"), std::string::npos) << test::ReadStream(b.err);
  EXPECT_EQ(b.Run({"-d", b.dir / "Daten", "-q", "--overwrite", "-o", out}), ExitCode::Ok);
  // This run uses neither the mask, the depth nor the columns of the first run, so the replaced
  // file differs.
  EXPECT_NE(b.dir.ReadFile("aus/neu/liste.csv"), csv);
}

// -f json without -o writes the listing to standard output, and -q keeps the error stream empty.
TEST(BatchRun, TextGoesToStandardOutputWithoutADestination) {
  Batch b;
  b.dir.WriteFile("Daten/eins.txt", "1");
  ASSERT_EQ(b.Run({"-d", b.dir / "Daten", "-f", "json", "-q"}), ExitCode::Ok) << test::ReadStream(b.err);
  const std::string json = test::ReadStream(b.out);
  // rfind from position 0 checks that the output begins with the columns array.
  EXPECT_EQ(json.rfind("{\"columns\": [", 0), 0u) << json;
  EXPECT_NE(json.find("\"Path\": \"" + (b.dir / "Daten/eins.txt") + "\""), std::string::npos) << json;
  // The default columns as typed values: a number, an ISO date and time.
  EXPECT_TRUE(std::regex_search(json, std::regex("\"FileSizeBytes\": 1, \"FileModifyDate\": "
                                                 "\"20[0-9]{2}-[01][0-9]-[0-3][0-9]\", "
                                                 "\"FileModifyTime\": \"[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\"")))
      << json;
  EXPECT_EQ(test::ReadStream(b.err), "");  // quiet
}

}  // namespace
}  // namespace lw
