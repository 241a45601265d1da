// Export benchmark: lists a tree once (name, size, modification date and time, as the batch
// benchmark does), then exports the finished table again and again and reports the export's
// wall time and processor time (all threads) per run: the part of a batch run that follows the
// walk.
//
//   export_bench TREE [FORMAT [RUNS [SORTED]]]
// FORMAT: csv (default), txt, html, xml, rtf, xlsx; SORTED 1 sorts by full path.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "columns/FileInfoCol.h"
#include "columns/FileSelType.h"
#include "export/ExportRun.h"
#include "export/MarkupWriters.h"
#include "export/excel/ExcelExport.h"
#include "foundation/FormatSettings.h"
#include "foundation/Messages.h"
#include "layout/RecordStream.h"
#include "scan/SearchRun.h"

namespace {

/// Processor seconds of the process so far: user and system time.
std::pair<double, double> CpuSeconds() {
  // RUSAGE_SELF covers every thread of the process, so the processor time includes any threads the
  // export starts, not only the main one.
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  // Seconds and microseconds are joined into fractional seconds, and the pair comes back as {user,
  // system}.
  return {static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6,
          static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6};
}

// Any name not listed here falls back to CSV, so "csv", an empty string or an unknown name such as
// "pdf" all give efCSV.
lw::TExpFormat FormatOf(const std::string& name) {
  if (name == "txt") return lw::efTXT;
  if (name == "html") return lw::efHTML;
  if (name == "xml") return lw::efXML;
  if (name == "rtf") return lw::efRTF;
  if (name == "xlsx") return lw::efExcel;
  return lw::efCSV;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: export_bench TREE [FORMAT [RUNS [SORTED]]]\n");
    return 2;
  }
  const std::string formatName = argc > 2 ? argv[2] : "csv";
  // Runs default to 7; the median printed at the end is the middle entry of the sorted times,
  // index 3 for 7 runs.
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  const bool sorted = argc > 4 && std::atoi(argv[4]) != 0;
  lw::SetGlobalFormatSettings(lw::FormatSettings::German());

  lw::TDirFolderList folders;
  folders.Add(std::make_unique<lw::TDirFolder>(argv[1], -1));
  lw::ScriptedMessages messages;
  lw::WaitingSearchProgress progress;
  lw::TSearchRun search(folders, messages, progress);
  lw::TLayoutOptions options;
  // These options are copied into the search settings by ApplyTo below, so they have to be set
  // before that call.
  options.GroupHeader = false;
  options.FooterFileCount = options.FooterFileSize = false;
  options.ApplyTo(search.Settings);
  const std::vector<lw::TFileSelType> columns{lw::fstFileNameExtReal, lw::fstFileSizeBytes,
                                              lw::fstFileModifyDate, lw::fstFileModifyTime};
  search.Settings.Columns = columns;
  // fstNone leaves the rows in walk order; SORTED 1 sorts them by full path before the exports.
  search.Settings.SortField = sorted ? lw::fstDirAndFileNameReal : lw::fstNone;
  // The walk runs only here, once; every timed run below exports this same finished table.
  if (!search.StartSearchPre()) {
    std::fprintf(stderr, "the search failed\n");
    return 1;
  }

  lw::TExportAssi assi;
  lw::TRecordStream stream(search, options, assi);
  stream.Attach();
  lw::TExpFieldList fields;
  // One export field per listing column; Index i matches the column's position in
  // Settings.Columns, and caption, content type, alignment and widths come from that column's
  // properties.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    lw::TFileInfoCol col;
    col.FillProperties(columns[i]);
    auto field = std::make_unique<lw::TExpField>();
    field->Name = lw::FileSelTypeFieldName(columns[i]);
    field->Caption = col.ExportCaption();
    field->Selected = true;
    field->Index = static_cast<int>(i);
    field->SetContentType(col.FContentType);
    field->Alignment = col.FAlignment;
    field->WidthInChars = col.FWidthInChars;
    field->WidthInMM = col.FWidthInMM;
    fields.Add(std::move(field));
  }
  assi.SetFields(fields);
  assi.IniFileName = "/dev/null";
  // The export is limited to exactly the rows the search produced.
  assi.MaxRecords = static_cast<std::int32_t>(search.Files.RowCount());

  lw::ExportServices services;
  services.Messages = &messages;
  // Markup formats come from this factory; AddExcelWriterFactory then adds the writer used for
  // xlsx.
  services.WriterFactory = [](lw::TExpFormat format, const lw::TExportSettings& s, lw::TExportAssi& a) {
    return lw::MakeMarkupWriter(format, s, a);
  };
  lw::AddExcelWriterFactory(services);
  int lastPosition = 0;
  // The progress callback only stores the last position, so reporting adds almost nothing to the
  // timed work.
  services.OnProgress = [&lastPosition](int position) { lastPosition = position; };
  lw::TExportSettings settings;
  settings.ExpFormat = FormatOf(formatName);
  settings.OpenAfterExport = false;
  settings.OverwritePrompt = false;
  // The process id keeps concurrent runs apart, and the format name becomes the extension, e.g.
  // /tmp/lw-export-bench-4242.html.
  const std::string destination = "/tmp/lw-export-bench-" + std::to_string(getpid()) + "." + formatName;

  std::vector<double> walls, cpus, systems;
  int records = 0;
  for (int i = 0; i < runs; ++i) {
    settings.Destination = destination;
    const auto cpu0 = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const lw::ExportRunResult result = lw::RunExport(assi, settings, false, services);
    walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1000);
    const auto cpu1 = CpuSeconds();
    // Processor time is the user plus system difference in milliseconds; systems keeps the system
    // part on its own.
    cpus.push_back((cpu1.first - cpu0.first + cpu1.second - cpu0.second) * 1000);
    systems.push_back((cpu1.second - cpu0.second) * 1000);
    records = result.RecordsWritten;
    if (!result.Exported) {
      std::fprintf(stderr, "the export failed\n");
      return 1;
    }
  }
  // The single destination file is rewritten by every run and removed once after all of them.
  std::remove(destination.c_str());
  // Each list is sorted on its own, so front() is the best run and the median of one list need not
  // come from the same run as another's.
  std::sort(walls.begin(), walls.end());
  std::sort(cpus.begin(), cpus.end());
  std::sort(systems.begin(), systems.end());
  std::printf("%s%s, %d records, %d runs: wall median %.1f ms (best %.1f), processor median %.1f ms (best %.1f; system median %.1f)\n",
              formatName.c_str(), sorted ? " sorted" : "", records, runs, walls[walls.size() / 2],
              walls.front(), cpus[cpus.size() / 2], cpus.front(), systems[systems.size() / 2]);
  return 0;
}
