// Search-run benchmark: builds the listing table of a whole tree with the columns name,
// size, modification date and time, sorted by name, and reports the time, the rows and the
// peak resident memory (the table must stay small per file).
//
//   search_run_bench TREE

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "foundation/FormatSettings.h"
#include "scan/SearchRun.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: search_run_bench TREE\n");
    return 2;
  }
  lw::SetGlobalFormatSettings(lw::FormatSettings::German());
  lw::TDirFolderList folders;
  folders.Add(std::make_unique<lw::TDirFolder>(argv[1], -1));
  lw::ScriptedMessages messages;
  lw::WaitingSearchProgress progress;
  lw::TSearchRun run(folders, messages, progress);
  run.Settings.Columns = {lw::fstFileNameExtReal, lw::fstFileSizeBytes, lw::fstFileModifyDate,
                          lw::fstFileModifyTime};
  run.Settings.SortField = lw::fstFileNameExtReal;
  const auto start = std::chrono::steady_clock::now();
  const bool ok = run.StartSearchPre();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("search run: %s, %lld rows in %.2f s, table %.1f MiB, peak resident %.1f MiB\n",
              ok ? "ok" : "failed", static_cast<long long>(run.Files.RowCount()), secs,
              static_cast<double>(run.Files.MemoryUsage()) / (1 << 20),
              static_cast<double>(usage.ru_maxrss) / 1024);
  if (run.Files.RowCount() > 0)
    std::printf("first row: %.*s | %.*s | %.*s\n", static_cast<int>(run.Files.GetCell(2, 0).size()),
                run.Files.GetCell(2, 0).data(), static_cast<int>(run.Files.GetCell(3, 0).size()),
                run.Files.GetCell(3, 0).data(), static_cast<int>(run.Files.GetCell(4, 0).size()),
                run.Files.GetCell(4, 0).data());
  return ok ? 0 : 1;
}
