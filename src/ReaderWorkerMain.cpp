// listwright-reader: the worker process of the readers of outside file formats. The program
// starts it (see columns/ReaderWorkers.h) with the limits and the socket on its command line;
// it is no program for people to run.
//
// The readers of each family of formats (documents, pictures, EXIF data, audio and video)
// live in a module of their own next to this program, "listwright-reader-<family>.so", which
// is loaded with its libraries on the first job of that family. A worker that only ever
// reads photos so starts in a fraction of the time one with every library would take.
#include <array>
#include <string>

#include "columns/ReaderWorkers.h"
#include "platform/ProgramModules.h"
#include "platform/WorkerPool.h"

namespace {

using JobFunction = bool (*)(const lw::WorkerJob& job, std::string& reply);

/// The job function of `kind`'s module, loaded on first use (see platform/ProgramModules.h);
/// nullptr for an unknown kind or a module that cannot be loaded (its jobs then find nothing).
JobFunction FunctionFor(std::uint32_t kind) {
  static std::array<JobFunction, 5> loaded{};
  static std::array<bool, 5> tried{};
  if (kind >= loaded.size()) return nullptr;
  if (!tried[kind]) {
    tried[kind] = true;
    const std::string family = lw::ReaderJobFamily(static_cast<lw::ReaderJob>(kind));
    if (family.empty()) return nullptr;
    loaded[kind] = lw::ProgramModuleFunction<JobFunction>("reader-" + family, "LwRunReaderJob");
  }
  return loaded[kind];
}

bool RunJob(const lw::WorkerJob& job, std::string& reply) {
  const JobFunction run = FunctionFor(job.Kind);
  return run != nullptr && run(job, reply);
}

}  // namespace

int main(int argc, char** argv) { return lw::WorkerMain(argc, argv, RunJob); }
