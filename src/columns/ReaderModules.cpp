/*
 * Runs a reader job inside the program. It resolves "LwRunReaderJob" in the module named
 * "reader-<family>" and fills a WorkerJob as a worker would receive it. It then maps the answer to
 * Done or NoData, or to Failed when the module cannot be loaded.
 */
#include "columns/ReaderModules.h"

#include "platform/ProgramModules.h"

namespace lw {

std::string ReaderModuleName(ReaderJob job) { return std::string("reader-") + ReaderJobFamily(job); }

ReaderJobStatus RunReaderJobInProgram(ReaderJob job, std::string_view parameters, int fd,
                                      const std::string& fdPath, std::string& data, std::string& error) {
  using JobFunction = bool (*)(const WorkerJob& job, std::string& reply);
  const auto run = ProgramModuleFunction<JobFunction>(ReaderModuleName(job), "LwRunReaderJob", &error);
  if (run == nullptr) return ReaderJobStatus::Failed;
  WorkerJob request;
  request.Kind = static_cast<std::uint32_t>(job);
  request.Parameters = parameters;
  request.Fd = fd;
  request.FdPath = fdPath;
  // Cleared first, so that NoData never leaves an earlier answer in `data`.
  data.clear();
  return run(request, data) ? ReaderJobStatus::Done : ReaderJobStatus::NoData;
}

std::string ReaderModuleWarning(std::string_view error) {
  return "Warnung: " + std::string(error) + " Die Spalten dieser Dateiart bleiben leer.";
}

}  // namespace lw
