// Document information chosen by the file's name, and PDF files through qpdf. Apart from
// DocInfo.cpp, whose own readers the program uses directly, so that only the document module
// (and the worker) link qpdf.
#include "columns/readers/DocInfo.h"
#include "columns/readers/DocInfoInternal.h"

namespace lw {

using namespace readers;

bool GetDocInfo(const std::string& fileName, TOfficeDocInfo& info, ReadDiagnostic* diagnostic) {
  if (IsMSOfficeDocInfoFile(fileName)) return GetMSOfficeDocInfo(fileName, info, diagnostic);
  if (IsOpenOfficeDocInfoFile(fileName)) return GetOpenOfficeDocInfo(fileName, info, diagnostic);
  if (IsPDFDocInfoFile(fileName)) return GetPDFDocInfo(fileName, info, diagnostic);
  info.Clear();
  return false;
}

bool GetPDFDocInfo(const std::string& fileName, TOfficeDocInfo& info,
                   ReadDiagnostic* diagnostic) {
  info.Clear();
  const bool ok = GuardedRead(fileName, diagnostic, [&] { return ReadPdfInfo(fileName, info); });
  if (!ok) info.Clear();
  return ok;
}

}  // namespace lw
