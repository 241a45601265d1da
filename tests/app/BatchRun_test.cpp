#include "app/BatchRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "export/ExportSettings.h"
#include "foundation/LmIni.h"
#include "support/TestDir.h"

namespace lw {
namespace {

std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

struct Batch {
  test::TestDir dir;
  std::string settings = dir / "Settings.ini";
  std::FILE* err = std::tmpfile();
  ~Batch() { std::fclose(err); }

  void AddProfile(int id, const std::string& name, TExpFormat format) {
    TLmIni ini(settings);
    TExportSettings s;
    s.ExpFormat = format;
    s.OpenAfterExport = false;
    s.Save(ini, "ExportProfile" + std::to_string(id), 0);
    ini.WriteString("ExportProfile" + std::to_string(id), "Name", name);
  }
  ExitCode Run(std::vector<std::string> args) {
    args.insert(args.begin(), "listwright");
    BatchOptions options;
    options.SettingsFile = settings;
    options.Err = err;
    return RunBatch(TCommandLine(args), options);
  }
};

TEST(BatchRun, ListsAFolderToCsvWithAStoredTemplate) {
  Batch b;
  b.dir.WriteFile("Daten/Datei10.txt", "0123456789");
  b.dir.WriteFile("Daten/Datei2.txt", "ab");
  {
    TLmIni ini(b.settings);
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
      << ReadAll(b.err);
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
    ini.WriteBool("ExportProfile1.Field.FileSizeBytes", "Selected", false);
    ini.WriteInteger("ExportProfile1.Field.FileSizeBytes", "ListPos", 0);
    ini.WriteString("ExportProfile1.Field.FileSizeBytes", "Caption", "Bytes");
    ini.WriteInteger("ExportProfile1.Field.FileNameExtReal", "ListPos", 1);
  }
  const std::string out = b.dir / "liste.csv";
  ASSERT_EQ(b.Run({"Dir=" + (b.dir / "Daten"), "ExportTemplate=CSV", "ExportFileName=" + out}),
            ExitCode::Ok)
      << ReadAll(b.err);
  const std::string csv = b.dir.ReadFile(out);
  // Both columns, in the listing's order; the stored caption still applies.
  const size_t name = csv.find("a.txt"), size = csv.find("3", name);
  ASSERT_NE(name, std::string::npos) << csv;
  EXPECT_NE(size, std::string::npos) << csv;
  const size_t caption = csv.find("Bytes");
  ASSERT_NE(caption, std::string::npos) << csv;
  EXPECT_LT(csv.find("Dateiname"), caption) << csv;
}

TEST(BatchRun, AMissingTemplateWritesNothingAndFails) {
  Batch b;
  b.dir.WriteFile("Daten/a.txt", "a");
  const std::string out = b.dir / "liste.csv";
  EXPECT_EQ(b.Run({"Dir=" + (b.dir / "Daten"), "ExportTemplate=Fehlt", "ExportFileName=" + out}),
            ExitCode::Failed);
  EXPECT_NE(ReadAll(b.err).find("Die Export-Vorlage \"Fehlt\" existiert nicht."),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
}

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
        << ReadAll(b.err);
    EXPECT_NE(b.dir.ReadFile(out).find(c.mustContain), std::string::npos);
  }
}

}  // namespace
}  // namespace lw
