// Every family's job in one function (a worker or a test that links all the readers). Apart
// from the pool in ReaderWorkers.cpp, so the program links none of the readers' libraries.
#include "columns/ReaderWorkers.h"

namespace lw {

bool RunReaderJob(const WorkerJob& job, std::string& reply) {
  switch (static_cast<ReaderJob>(job.Kind)) {
    case ReaderJob::Document: return RunDocumentJob(job, reply);
    case ReaderJob::Picture: return RunPictureJob(job, reply);
    case ReaderJob::Exif: return RunExifJob(job, reply);
    case ReaderJob::Media: return RunMediaJob(job, reply);
  }
  return false;
}

}  // namespace lw
