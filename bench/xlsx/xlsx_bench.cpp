// Writes the same rows either with the program's workbook writer (each row written into the
// package as soon as it is complete, as the export does) or with libxlsxwriter in
// constant-memory mode, and prints the wall-clock and CPU seconds, the peak resident memory
// and the package's uncompressed size. Two shapes of rows:
//   mixed    5 cells: three text (distinct names, folders shared by 50 rows, five type names)
//            and two number columns (the default)
//   listing  4 cells as the default listing has them: name (text), size (number), date and
//            time (texts)
//   xlsx_bench ours|xlsxwriter OUT.xlsx [ROWS] [mixed|listing]

#include "export/excel/LmExcel.h"
#include "platform/TextMetrics.h"

#include <sys/resource.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Row {
  std::string name, folder, type;
  double size, ratio;
};

bool gListing = false;

/// The cells of row i: texts and numbers in column order.
struct Cells {
  std::vector<std::string> Texts;
  std::vector<double> Numbers;
  std::vector<bool> IsNumber;
};

Cells MakeListingRow(int i) {
  char name[64], date[16], time[16];
  std::snprintf(name, sizeof name, "datei_%06d.txt", i);
  std::snprintf(date, sizeof date, "%02d.%02d.%04d", 1 + i % 28, 1 + (i / 28) % 12, 1995 + (i / 336) % 30);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", (i / 3600) % 24, (i / 60) % 60, i % 60);
  Cells c;
  c.Texts = {name, "", date, time};
  c.Numbers = {0, 1024.0 * (i % 9973) + i, 0, 0};
  c.IsNumber = {false, true, false, false};
  return c;
}

// Listing-like rows: distinct names, folders shared by 50 files, a handful of type names.
Row MakeRow(int i) {
  static const char* kTypes[] = {"Textdokument", "JPEG-Bild", "PDF-Dokument", "ZIP-Archiv", "unbekannt"};
  char name[64], folder[96];
  std::snprintf(name, sizeof name, "datei_%06d.txt", i);
  std::snprintf(folder, sizeof folder, "/home/benutzer/projekte/ordner_%04d/unterordner", i / 50);
  return {name, folder, kTypes[i % 5], 1024.0 * (i % 9973) + i, (i % 1000) / 7.0};
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return sec(usage.ru_utime) + sec(usage.ru_stime);
}

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

unsigned long long UncompressedSize(const char* path) {
  int err = 0;
  zip_t* z = zip_open(path, ZIP_RDONLY, &err);
  if (!z) return 0;
  unsigned long long total = 0;
  const zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) == 0) total += st.size;
  }
  zip_discard(z);
  return total;
}

void WriteOurs(const char* path, int rows) {
  lw::TLmExcelWorkbook book(lw::CreateScreenTextMetrics());
  lw::TLmExcelStyle& base = book.Styles.Add();
  lw::TLmExcelStyle& number = book.Styles.GetNumStyle(base, lw::nfInteger2, "");
  lw::TLmExcelSheet& sheet = book.Sheets.Add();
  for (int i = 0; i < rows; ++i) {
    if (gListing) {
      const Cells r = MakeListingRow(i);
      for (int x = 0; x < 4; ++x) {
        lw::TLmExcelCell& cell = sheet.GetCell(x, i);
        if (r.IsNumber[x]) {
          cell.SetValue(r.Numbers[x]);
          cell.Style = &number;
        } else {
          cell.SetValue(r.Texts[x]);
        }
      }
    } else {
      const Row r = MakeRow(i);
      sheet.GetCell(0, i).SetValue(r.name);
      sheet.GetCell(1, i).SetValue(r.folder);
      sheet.GetCell(2, i).SetValue(r.type);
      lw::TLmExcelCell& size = sheet.GetCell(3, i);
      size.SetValue(r.size);
      size.Style = &number;
      sheet.GetCell(4, i).SetValue(r.ratio);
    }
    sheet.FlushRows(i);  // the rows above are complete
  }
  book.SaveToFile(path);
}

void WriteXlsxwriter(const char* path, int rows) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(path, &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* number = workbook_add_format(book);
  format_set_num_format_index(number, 3);
  for (int i = 0; i < rows; ++i) {
    const auto y = static_cast<lxw_row_t>(i);
    if (gListing) {
      const Cells r = MakeListingRow(i);
      for (int x = 0; x < 4; ++x) {
        if (r.IsNumber[x]) worksheet_write_number(sheet, y, static_cast<lxw_col_t>(x), r.Numbers[x], number);
        else worksheet_write_string(sheet, y, static_cast<lxw_col_t>(x), r.Texts[x].c_str(), nullptr);
      }
      continue;
    }
    const Row r = MakeRow(i);
    worksheet_write_string(sheet, y, 0, r.name.c_str(), nullptr);
    worksheet_write_string(sheet, y, 1, r.folder.c_str(), nullptr);
    worksheet_write_string(sheet, y, 2, r.type.c_str(), nullptr);
    worksheet_write_number(sheet, y, 3, r.size, number);
    worksheet_write_number(sheet, y, 4, r.ratio, nullptr);
  }
  if (workbook_close(book) != LXW_NO_ERROR) std::fprintf(stderr, "libxlsxwriter failed\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xlsx_bench ours|xlsxwriter OUT.xlsx [ROWS] [mixed|listing]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int rows = argc > 3 ? std::atoi(argv[3]) : 100000;
  gListing = argc > 4 && std::strcmp(argv[4], "listing") == 0;
  // The font machinery is set up before timing, as it is in the running program.
  if (mode == "ours") lw::CreateScreenTextMetrics();
  const long rssBefore = PeakRssKiB();
  const double cpuStart = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  if (mode == "ours") WriteOurs(argv[2], rows);
  else WriteXlsxwriter(argv[2], rows);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuStart;
  std::printf("%s: rows=%d seconds=%.4f cpu_seconds=%.4f peak_rss_kib=%ld rss_before_kib=%ld uncompressed_bytes=%llu\n",
              mode.c_str(), rows, seconds, cpu, PeakRssKiB(), rssBefore, UncompressedSize(argv[2]));
  return 0;
}
