// Document properties (PDF, office files) as a reader worker's job (its wire forms are in ReaderAnswers.cpp).
#include "columns/ReaderWire.h"
#include "columns/ReaderWorkers.h"

namespace lw {

using wire::WireReader;

bool ReadDocumentJob(const std::string& path, std::string_view name, TOfficeDocInfo& info) {
  if (IsMSOfficeDocInfoFile(name)) return GetMSOfficeDocInfo(path, info);
  if (IsOpenOfficeDocInfoFile(name)) return GetOpenOfficeDocInfo(path, info);
  if (IsPDFDocInfoFile(name)) return GetPDFDocInfo(path, info);
  info.Clear();
  return false;
}

bool RunDocumentJob(const WorkerJob& job, std::string& reply) {
  if (job.Fd < 0) return false;
  WireReader r(job.Parameters);
  std::string name;
  if (!r.Text(name)) return false;
  TOfficeDocInfo info;
  if (!ReadDocumentJob(job.FdPath, name, info)) return false;
  reply = EncodeDocInfo(info);
  return true;
}

}  // namespace lw
