#pragma once
// PDF output of the report: pages are replayed one by one onto Qt's PDF writer (into a private
// temporary file), then qpdf finishes the document with the PDF options (document
// information, compression, AES-128 protection with the seven permissions, page layout and
// mode, viewer preferences, link annotations) and the result is written through AtomicFile,
// so a failed run never leaves a partial file where the target was.

#include <memory>
#include <string>
#include <vector>

#include "export/print/PageDrawing.h"
#include "export/print/PdfOptions.h"
#include "export/print/Report.h"

namespace lw {

/// What finishing applies besides the options.
struct PdfDocumentInfo {
  TPdfOptionValues Options;
  /// Creator: the program's name followed by a blank and the maker's address.
  std::string Creator;
  /// The creation date as PDF date text ("D:20260102030405+01'00'"); used only when the
  /// options ask for it.
  std::string CreationDate;
};

/// The creator text of the program's PDFs.
std::string PdfCreatorText(const std::string& programName);
/// The current local time as PDF date text.
std::string PdfDateNow();

class PdfPageSink : public IPageSink {
 public:
  /// Pages of `widthMM` x `heightMM`. Nothing is written before Open.
  PdfPageSink(std::string fileName, double widthMM, double heightMM);
  ~PdfPageSink() override;
  PdfPageSink(const PdfPageSink&) = delete;
  PdfPageSink& operator=(const PdfPageSink&) = delete;

  /// Starts the temporary document; false with Error() set when it cannot be made.
  bool Open();
  bool AddPage(const PageDrawing& page) override;
  /// Ends the document, finishes it with qpdf and puts it in place. False with Error() set;
  /// the target is then unchanged.
  bool Finish(const PdfDocumentInfo& info);
  const std::string& Error() const { return FError; }
  int Pages() const { return FPages; }

 private:
  struct Impl;
  struct PageLink {
    int Page;
    DrawRect Box;
    std::string Target;
  };
  std::string FFileName;
  double FWidthMM, FHeightMM;
  std::unique_ptr<Impl> FImpl;
  std::string FTempFolder;
  std::vector<PageLink> FLinks;
  int FPages = 0;
  std::string FError;
};

/// Applies the options to an existing PDF `input` and writes `output` (both paths); false
/// with the reason in `error`. Link areas are given in drawing units per page (0-based).
struct PdfLinkArea {
  int Page;
  DrawRect Box;
  std::string Target;
};
bool FinishPdf(const std::string& input, const std::string& output, const PdfDocumentInfo& info,
               double pageHeightUnits, const std::vector<PdfLinkArea>& links, std::string& error);

}  // namespace lw
