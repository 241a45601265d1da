// Reads the document, picture, EXIF and media columns of every file in a folder the way a
// listing does (one column context, the files in the folder's order, every column asked for)
// and prints the best wall-clock time of several passes in seconds, and the least processor
// time (user and system, of the program and of the workers it has ended) that a pass used.
//   reader_pool_bench FOLDER inprocess|pool|pool1 [PASSES]
// "pool" reads in worker processes as a listing does (two, or one where the process may use
// only one core), "pool1" in one; they are started anew for every pass as every listing
// starts its own.

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "columns/DefaultColumnServices.h"
#include "columns/FileColumnContext.h"
#include "columns/ReaderWorkers.h"
#include "platform/DirEnum.h"

namespace {

/// Processor time used so far by the program and by the children it has waited for.
double CpuSeconds() {
  double total = 0;
  for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    ::getrusage(who, &usage);
    total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: reader_pool_bench FOLDER inprocess|pool|pool1 [PASSES]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string mode = argv[2];
  const int passes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir))
      if (entry->d_type == DT_REG) names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  const std::vector<lw::TFileSelType> columns = {
      lw::fstOfficeTitle,    lw::fstOfficeAuthor,   lw::fstOfficePageCount,  lw::fstOfficeModifyDate,
      lw::fstImageWidth,     lw::fstImageHeight,    lw::fstEXIFPhotoDate,    lw::fstEXIFCamera,
      lw::fstEXIFExposureTime, lw::fstEXIFFNumber,  lw::fstEXIFLensID,       lw::fstFilmWidth,
      lw::fstFilmFrames,     lw::fstMmTitle,        lw::fstMmDuration,       lw::fstAudioBitRate};
  const lw::MediaReaderSettings base = lw::MediaReaderSettings::Build(lw::FormatSettings::German());
  double best = 1e100, bestCpu = 1e100;
  std::size_t chars = 0;
  for (int pass = 0; pass < passes; ++pass) {
    chars = 0;
    // Every pass is a listing of its own, as in a program run in batch mode: its own exiftool,
    // started on the first file that needs it (in the program, or in each worker).
    lw::MediaReaderSettings settings = base;
    settings.ExifTool = lw::ExifToolSettings::FromPath();
    const auto media = std::make_shared<const lw::MediaReaderSettings>(std::move(settings));
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = CpuSeconds();
    std::shared_ptr<lw::ReaderWorkers> workers;
    if (mode != "inprocess") {
      lw::WorkerPoolOptions options = lw::DefaultReaderWorkerOptions(LW_READER_WORKER);
      if (mode == "pool1") options.Workers = 1;
      workers = std::make_shared<lw::ReaderWorkers>(options);
    }
    {
      lw::ColumnRunSettings run;
      run.Columns = columns;
      lw::FileColumnContext ctx(run, lw::MakeColumnServices(nullptr, nullptr, media, workers));
      workers.reset();  // the context's readers keep the pool until the listing ends
      lw::UniqueFd fd = lw::OpenDirPath(folder);
      std::string plain, value;
      for (const std::string& name : names) {
        lw::FileEntry e;
        e.Name = name;
        e.DirFd = fd.Get();
        lw::StatEntry(fd.Get(), e);
        ctx.BeginFile(folder, e);
        for (lw::TFileSelType c : columns) {
          ctx.PrintCol(c, plain, value);
          chars += value.size();
        }
        ctx.EndFile();
      }
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    bestCpu = std::min(bestCpu, CpuSeconds() - startCpu);
  }
  std::printf("mode=%s files=%zu chars=%zu cpu=%.4f seconds=%.4f\n", mode.c_str(), names.size(), chars, bestCpu,
              best);
  return chars == 0 ? 1 : 0;
}
