// Document properties (PDF, office files) as a reader worker's job and its answer.
#include "columns/ReaderWire.h"
#include "columns/ReaderWorkers.h"

namespace lw {

using wire::WireReader;
using wire::WireWriter;

bool ReadDocumentJob(const std::string& path, std::string_view name, TOfficeDocInfo& info) {
  if (IsMSOfficeDocInfoFile(name)) return GetMSOfficeDocInfo(path, info);
  if (IsOpenOfficeDocInfoFile(name)) return GetOpenOfficeDocInfo(path, info);
  if (IsPDFDocInfoFile(name)) return GetPDFDocInfo(path, info);
  info.Clear();
  return false;
}

std::string EncodeDocumentJob(std::string_view name) {
  WireWriter w;
  w.Text(name);
  return w.Take();
}

std::string EncodeDocInfo(const TOfficeDocInfo& d) {
  WireWriter w;
  for (const std::string* t : {&d.Title, &d.Subject, &d.Author, &d.Keywords, &d.Comments, &d.Category,
                               &d.Template, &d.LastSavedBy, &d.RevisionNumber, &d.CreatingApplication,
                               &d.PageSizes})
    w.Text(*t);
  w.Int(d.EditingTimeSec);
  w.Real(d.LastPrinted);
  w.Real(d.Created);
  w.Real(d.LastSaved);
  w.Int(d.PageCount);
  w.Int(d.WordCount);
  w.Int(d.CharCount);
  w.Int(d.Found);
  return w.Take();
}

bool DecodeDocInfo(std::string_view data, TOfficeDocInfo& d) {
  d.Clear();
  WireReader r(data);
  for (std::string* t : {&d.Title, &d.Subject, &d.Author, &d.Keywords, &d.Comments, &d.Category, &d.Template,
                         &d.LastSavedBy, &d.RevisionNumber, &d.CreatingApplication, &d.PageSizes})
    r.Text(*t);
  std::int64_t found = 0;
  r.Int32(d.EditingTimeSec);
  r.Real(d.LastPrinted);
  r.Real(d.Created);
  r.Real(d.LastSaved);
  r.Int32(d.PageCount);
  r.Int32(d.WordCount);
  r.Int32(d.CharCount);
  r.Int(found);
  d.Found = static_cast<std::uint32_t>(found);
  if (!r.AtEnd()) d.Clear();
  return r.AtEnd();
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
