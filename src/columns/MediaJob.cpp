// Audio and video properties (MediaInfo) as a reader worker's job (its wire forms are in ReaderAnswers.cpp).
#include "columns/ReaderWire.h"
#include "columns/ReaderWorkers.h"

namespace lw {

bool RunMediaJob(const WorkerJob& job, std::string& reply) {
  if (job.Fd < 0) return false;
  TLmMediaInfo info;
  if (!info.LoadFromFile(job.FdPath)) return false;
  reply = EncodeMediaInfo(info);
  return true;
}

}  // namespace lw
