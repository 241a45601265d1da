// Picture sizes through the image probe as a reader worker's job and its answer.
#include "columns/ReaderWire.h"
#include "columns/ReaderWorkers.h"

namespace lw {

using wire::WireReader;
using wire::WireWriter;

std::string EncodeImageSize(const ImageSize& size) {
  WireWriter w;
  w.Int(size.Width);
  w.Int(size.Height);
  return w.Take();
}

bool DecodeImageSize(std::string_view data, ImageSize& size) {
  WireReader r(data);
  r.Int32(size.Width);
  r.Int32(size.Height);
  return r.AtEnd() && size.Width > 0 && size.Height > 0;
}

bool RunPictureJob(const WorkerJob& job, std::string& reply) {
  if (job.Fd < 0) return false;
  const std::optional<ImageSize> size = ProbeImageSize(job.FdPath);
  if (!size) return false;
  reply = EncodeImageSize(*size);
  return true;
}

}  // namespace lw
