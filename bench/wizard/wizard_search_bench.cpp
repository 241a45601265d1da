// Wizard search benchmark: the same search (name, size, modification date and time of every
// file, sorted by name) once as batch mode runs it (no window, the caller waits) and once as
// the wizard runs it (the progress window open, texts handed to the window thread), taking
// turns, and prints the medians and their ratio.
//
//   wizard_search_bench TREE [RUNS]

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/FormatSettings.h"
#include "gui/ProgressWindow.h"
#include "scan/SearchRun.h"

namespace {

double TimeSearch(const char* tree, lw::ISearchProgress& progress, long long& rows) {
  lw::TDirFolderList folders;
  folders.Add(std::make_unique<lw::TDirFolder>(tree, -1));
  lw::ScriptedMessages messages;
  lw::TSearchRun run(folders, messages, progress);
  run.Settings.Columns = {lw::fstFileNameExtReal, lw::fstFileSizeBytes, lw::fstFileModifyDate,
                          lw::fstFileModifyTime};
  run.Settings.SortField = lw::fstFileNameExtReal;
  const auto start = std::chrono::steady_clock::now();
  if (!run.StartSearchPre()) {
    std::fprintf(stderr, "search failed\n");
    std::exit(1);
  }
  rows = run.Files.RowCount();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wizard_search_bench TREE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  QApplication app(argc, argv);
  lw::SetGlobalFormatSettings(lw::FormatSettings::German());
  lw::WaitingSearchProgress batch;
  lw::QtSearchProgress window(nullptr);
  std::vector<double> batchTimes, windowTimes;
  long long rows = 0;
  TimeSearch(argv[1], batch, rows);  // warm the cache
  for (int i = 0; i < runs; ++i) {
    batchTimes.push_back(TimeSearch(argv[1], batch, rows));
    windowTimes.push_back(TimeSearch(argv[1], window, rows));
  }
  const double b = Median(batchTimes), w = Median(windowTimes);
  std::printf("%lld rows: batch %.3f s, wizard %.3f s, ratio %.3f (target at most 1.10)\n", rows, b,
              w, w / b);
  return 0;
}
