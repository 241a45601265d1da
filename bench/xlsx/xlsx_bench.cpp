// Writes the same 100,000 x 5 cells (three text, two number columns) either with the
// program's workbook writer or with libxlsxwriter in constant-memory mode, and prints the
// wall-clock and CPU seconds, the peak resident memory and the package's uncompressed size.
//   xlsx_bench ours|xlsxwriter OUT.xlsx [ROWS]

#include "export/excel/LmExcel.h"
#include "platform/TextMetrics.h"

#include <sys/resource.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Row {
  std::string name, folder, type;
  double size, ratio;
};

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
    const Row r = MakeRow(i);
    sheet.GetCell(0, i).SetValue(r.name);
    sheet.GetCell(1, i).SetValue(r.folder);
    sheet.GetCell(2, i).SetValue(r.type);
    lw::TLmExcelCell& size = sheet.GetCell(3, i);
    size.SetValue(r.size);
    size.Style = &number;
    sheet.GetCell(4, i).SetValue(r.ratio);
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
    const Row r = MakeRow(i);
    const auto y = static_cast<lxw_row_t>(i);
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
    std::fprintf(stderr, "usage: xlsx_bench ours|xlsxwriter OUT.xlsx [ROWS]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int rows = argc > 3 ? std::atoi(argv[3]) : 100000;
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
