// Picture sizes through the image probe as a reader worker's job (its wire forms are in ReaderAnswers.cpp).
#include "columns/ReaderWire.h"
#include "columns/ReaderWorkers.h"

namespace lw {

bool RunPictureJob(const WorkerJob& job, std::string& reply) {
  if (job.Fd < 0) return false;
  const std::optional<ImageSize> size = ProbeImageSize(job.FdPath);
  if (!size) return false;
  reply = EncodeImageSize(*size);
  return true;
}

}  // namespace lw
