// A spreadsheet program as the oracle for the CSV output: LibreOffice (headless) reads an
// exported file and writes it back as comma-separated text; the cells it saw must be the
// values exported. Skipped when LibreOffice is not installed.
#include <gtest/gtest.h>

#include <chrono>

#include "ExportFixture.h"
#include "platform/Process.h"
#include "support/Tools.h"

namespace lw::test {
namespace {

/// Cells of comma-separated text with double-quote quoting (quoted cells may hold line
/// breaks); line ends LF or CR LF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(cell));
      cell.clear();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      rows.back().push_back(std::move(cell));
      cell.clear();
      rows.emplace_back();
    } else {
      cell += c;
    }
  }
  if (!cell.empty() || !rows.back().empty()) rows.back().push_back(cell);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

using CsvOracle = ExportFixture;

TEST_F(CsvOracle, LibreOfficeReadsTheCellsThatWereWritten) {
  const std::string soffice = FindExecutable("soffice");
  if (soffice.empty()) LW_MISSING_TOOL("LibreOffice (soffice)", "libreoffice-calc-nogui");

  AddField("Name", "Name", 10);
  AddField("Note", "Notiz; mit \"Zitat\"", 10);
  settings.CsvReplaceLB = false;
  const std::vector<std::vector<std::string>> values = {
      {"Größe.txt", "say \"hi\""},
      {"a;b", "two\nlines"},
      {"  leading", "€ 12,50"},
  };
  listing.Rows.clear();
  for (const auto& row : values) {
    std::vector<std::string> exported = row;
    for (auto& v : exported)  // line breaks as the listing gives them
      for (std::size_t p; (p = v.find('\n')) != std::string::npos && (p == 0 || v[p - 1] != '\r');)
        v.replace(p, 1, "\r\n");
    listing.Rows.push_back(Data(exported));
  }
  ExportToFile(efCSV, "sheet.csv");
  ASSERT_TRUE(result.Exported);

  const std::string out = dir.MakeDir("out");
  ProcessOptions options;
  options.Timeout = std::chrono::seconds(120);
  const ProcessResult run = RunProcess(
      soffice,
      {"-env:UserInstallation=file://" + dir.MakeDir("profile"), "--headless", "--norestore",
       "--infilter=CSV:59,34,76,1", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1",
       "--outdir", out, dir / "sheet.csv"},
      options);
  ASSERT_TRUE(run.Succeeded()) << run.Output << run.ErrorOutput;

  const auto cells = ParseCsv(ReadIfExists(out + "/sheet.csv"));
  ASSERT_EQ(cells.size(), values.size() + 1);
  EXPECT_EQ(cells[0], (std::vector<std::string>{"Name", "Notiz; mit \"Zitat\""}));
  for (std::size_t r = 0; r < values.size(); ++r) {
    ASSERT_EQ(cells[r + 1].size(), 2u) << r;
    EXPECT_EQ(cells[r + 1][0], values[r][0]);
    // A line break inside a cell comes back as LF or CR LF, depending on the version.
    std::string note = cells[r + 1][1];
    for (std::size_t p; (p = note.find("\r\n")) != std::string::npos;) note.erase(p, 1);
    EXPECT_EQ(note, values[r][1]);
  }
}

}  // namespace
}  // namespace lw::test
