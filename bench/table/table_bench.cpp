// The listing table of a large search: filling one million rows of seven short cells, the
// memory they take, and sorting them by the file-name column in natural order.
//   table_bench [--names-out FILE]   writes the generated names (one per line) for peer tools
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/StringTable.h"

namespace {

constexpr int kRows = 1'000'000;

// The fixed seed 1 makes every call yield the same names, so each benchmark and the --names-out
// file see identical data. A name joins a stem, a number below 100000 and an extension, such as
// "scan-4711.pdf", so duplicates are likely.
std::vector<std::string> MakeNames(int count) {
  std::mt19937 rng(1);
  static const char* stems[] = {"IMG_", "Datei", "Bericht ", "scan-", "Rechnung_2023_", "notes"};
  static const char* exts[] = {".jpg", ".pdf", ".txt", ".docx", ".png"};
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    names.push_back(std::string(stems[rng() % 6]) + std::to_string(rng() % 100000) +
                    exts[rng() % 5]);
  return names;
}

// The folder changes every 40 rows (row 85 gives "Ordner 2"), column 2 holds the name, column 3
// holds 1000 + r % 9000000, and column 6 holds the row number.
void Fill(lw::TStringTable& t, const std::vector<std::string>& names) {
  for (int r = 0; r < static_cast<int>(names.size()); ++r) {
    t.SetCell(0, r, "/home/user/Archiv/Projekte/Ordner " + std::to_string(r / 40));
    t.SetCell(1, r, "1");
    t.SetCell(2, r, names[static_cast<std::size_t>(r)]);
    t.SetCell(3, r, std::to_string(1000 + r % 9000000));
    t.SetCell(4, r, "14.08.2023");
    t.SetCell(5, r, "12:34:56");
    t.SetCell(6, r, std::to_string(r));
  }
}

// VmRSS is given in kB; the function returns 0 when the line is missing or /proc cannot be read.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void BM_FillListing(benchmark::State& state) {
  const auto names = MakeNames(kRows);
  for (auto _ : state) {
    const long before = ResidentKiB();
    lw::TStringTable t;
    Fill(t, names);
    // bytes_per_row comes from the table's own count; rss_growth_MiB is what the process actually
    // grew while filling.
    state.counters["bytes_per_row"] = static_cast<double>(t.MemoryUsage()) / kRows;
    state.counters["rss_growth_MiB"] = static_cast<double>(ResidentKiB() - before) / 1024.0;
  }
}
BENCHMARK(BM_FillListing)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SortByName(benchmark::State& state) {
  const auto names = MakeNames(kRows);
  for (auto _ : state) {
    // Filling happens with the timer paused, so only Sort is measured.
    state.PauseTiming();
    lw::TStringTable t;
    Fill(t, names);
    state.ResumeTiming();
    t.Sort({2}, lw::noFirst, true, {lw::ctString});
    // DoNotOptimize keeps the sorted result in use so the sort cannot be dropped.
    benchmark::DoNotOptimize(t.GetCell(2, 0));
  }
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByFolderThenSize(benchmark::State& state) {
  const auto names = MakeNames(kRows);
  for (auto _ : state) {
    state.PauseTiming();
    lw::TStringTable t;
    Fill(t, names);
    state.ResumeTiming();
    // This sorts on two keys: the folder as text, then the size column compared as integers.
    t.Sort({0, 3}, lw::noFirst, false, {lw::ctString, lw::ctInteger});
    benchmark::DoNotOptimize(t.GetCell(2, 0));
  }
}
BENCHMARK(BM_SortByFolderThenSize)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The loop stops one short of argc, so --names-out must be followed by a file name. It writes
  // the names and exits without running any benchmark.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--names-out") == 0) {
      std::ofstream out(argv[i + 1]);
      for (const auto& n : MakeNames(kRows)) out << n << '\n';
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
