// The output run of the page formats (Qt Gui, qpdf, giflib): the code of the pages module,
// which TLmPrintTool::Execute loads on the first page run.
#include <algorithm>

#include "export/ExportAssi.h"
#include "export/print/ImageOutput.h"
#include "export/print/LmPrintTool.h"
#include "export/print/PdfOutput.h"
#include "export/print/Report.h"
#include "foundation/Messages.h"
#include "platform/Clipboard.h"
#include "platform/OpenFile.h"
#include "platform/Printers.h"
#include "platform/QtFonts.h"

namespace lw {

bool TLmPrintTool::RunOutput(ReportRequest& request, ExportServices& services) {
  IMessages& messages = *services.Messages;
  TExportAssi& assi = request.Assi;
  const TExportSettings& settings = request.Settings;

  // The window's header and footer fonts go with the page header and footer.
  PageHead.Font = settings.PageHeader;
  // The background colour is taken from the same setting as the font.
  PageHead.BackgroundColor = settings.PageHeader.Background();
  PageFoot.Font = settings.PageFooter;
  PageFoot.BackgroundColor = settings.PageFooter.Background();

  // Page fitting: the fields share the printable width.
  int printableW = 0, printableH = 0;
  // This call (true) gives the size the fields are fitted to. The call further down (false) gives
  // the page size handed to the sinks.
  GetPageSizeOrientation(printableW, printableH, true);
  // The fitting width is at least 10, so a zero or negative size never reaches FitFieldsToPage.
  if (assi.ConfigFields) FitFieldsToPage(request.Output, std::max(printableW, 10), assi.DefaultFillWidthCol);

  // The setting is in tenths, so 15 gives a spacing of 1.5. When spacing is disabled the value is
  // 0.
  const double lineSpacing = assi.LineSpacingEnabled ? settings.LineSpacing / 10.0 : 0.0;
  ReportSettings rs = MakeReportSettings(*this, settings, lineSpacing, assi.ColorizeGroupHeader);
  bool highlight = false;
  // The callback may switch highlighting on; without one it stays off.
  if (assi.OnHighlightGroupHeader) assi.OnHighlightGroupHeader(assi, highlight);
  rs.HighlightGroupHeader = highlight;
  rs.Preview = request.IsPreview;
  // Pictures make a preview slow: it stops after 5 records when a field shows them.
  for (const TExpField* field : request.Output.Fields)
    if (field->HasImage) {
      // std::min keeps a smaller limit: 3 stays 3, while 100 becomes 5.
      assi.PreviewMaxRecords = std::min(assi.PreviewMaxRecords, 5);
      break;
    }
  rs.PreviewMaxRecords = assi.PreviewMaxRecords;
  // Metrics are made once and reused by later runs of this tool.
  if (!Metrics) Metrics = std::shared_ptr<TextMetrics>(CreateQtTextMetrics());
  // Progress goes out only for real output runs, never for previews.
  auto progress = [&services, preview = request.IsPreview](int recNo) {
    if (!preview && services.OnProgress) services.OnProgress(recNo);
  };
  int pageW = 0, pageH = 0;
  GetPageSizeOrientation(pageW, pageH, false);

  // The window's preview is a run of its own (request.IsPreview, first page as an image); the
  // tool never sends a print job in place of a preview.
  const TPrintExportFmt kind = request.PrintFormat;
  // A preview with a preview sink succeeds when it produced at least one page; the format switch
  // is not reached.
  if (request.IsPreview && PreviewPages) {
    const ReportResult result = RunBandedReport(assi, request.Output, rs, *Metrics, *PreviewPages, progress);
    return result.Pages > 0;
  }
  switch (kind) {
    case pefPDF: {
      if (request.FileName.empty()) return false;
      // Protection requested with an unreadable stored password is refused before any file is
      // opened, so no unprotected PDF is written.
      if (PdfOptions.Values.ProtectionEnabled && PdfOptions.PasswordUnreadable) {
        messages.Error(std::string(report_text::kPdfError) + report_text::kPasswordMissing);
        return false;
      }
      PdfPageSink pdf(request.FileName, pageW, pageH);
      bool ok = pdf.Open();
      if (ok) {
        const ReportResult result = RunBandedReport(assi, request.Output, rs, *Metrics, pdf, progress);
        // A stopped run counts as failure, and Finish is then skipped.
        ok = !result.Stopped;
      }
      PdfDocumentInfo info;
      info.Options = PdfOptions.Values;
      info.Creator = PdfCreatorText(CreatorApp);
      if (ok) ok = pdf.Finish(info);
      if (!ok) {
        // Reported as a failure: nothing was put in place of the target.
        messages.Error(std::string(report_text::kPdfError) + pdf.Error());
        return false;
      }
      // Only a finished PDF is offered to be opened.
      request.FileToOpen = request.FileName;
      return true;
    }
    case pefPrint: {
      IPrinterSystem* printers = PrinterSystem();
      // Printing needs a printer system, at least one printer and a chosen printer name.
      if (!printers || printers->PrinterNames().empty() || PrinterName.empty()) {
        messages.Error(report_text::kNoPrinter);
        return false;
      }
      const std::string folder = MakePrivateTempFolder();
      if (folder.empty()) {
        messages.Error(std::string(report_text::kPrintError) + "no temporary folder");
        return false;
      }
      // The job is first rendered to a PDF in a private temporary folder.
      const std::string pdfName = folder + "/job.pdf";
      bool ok = false;
      std::string error;
      {
        PdfPageSink pdf(pdfName, pageW, pageH);
        ok = pdf.Open();
        if (ok) ok = !RunBandedReport(assi, request.Output, rs, *Metrics, pdf, progress).Stopped;
        PdfDocumentInfo info;
        info.Options.Title = assi.ReportTitle;
        info.Creator = PdfCreatorText(CreatorApp);
        if (ok) ok = pdf.Finish(info);
        error = pdf.Error();
      }
      if (ok) {
        PrintJob job;
        job.Printer = PrinterName;
        job.FileName = pdfName;
        job.Title = assi.ReportTitle.empty() ? CreatorApp : assi.ReportTitle;
        // Manual copies send one copy; otherwise the setting is used, with at least 1.
        job.Copies = request.PrintFormat != pefPrint || CopiesManual ? 1 : std::max(1, settings.Copies);
        // -1 leaves the bin to the printer when the control is disabled or has no selection; the
        // duplex value below follows the same rule.
        job.OutputBin = OutputBinCtrl.Enabled && OutputBinCtrl.HasSelection() ? OutputBin : -1;
        job.Duplex = DuplexCtrl.Enabled && DuplexCtrl.HasSelection() ? DuplexCtrl.ItemIndex : -1;
        int w = 0, h = 0;
        GetPageSize(w, h);
        job.Media = PwgMediaName(PaperSize, w, h);
        job.Landscape = Landscape();
        ok = printers->Submit(job, error);
      }
      // The temporary folder is removed on every path after it was made, whether or not the job
      // succeeded.
      RemovePrivateTempFolder(folder);
      if (!ok) messages.Error(std::string(report_text::kPrintError) + error);
      return ok;
    }
    case pefImage:
    case pefClipboardImage: {
      // A preview renders BMP, the clipboard always PNG, and a file run uses the chosen format.
      TImageFormat format = request.IsPreview ? ifBMP : settings.ImageFormat();
      if (kind == pefClipboardImage) format = ifPNG;
      if (kind == pefImage && request.FileName.empty()) return false;
      ImagePageSink images(request.FileName, format, CropImages, messages, ImageOverwritePrompt);
      // A preview shows its first page; the clipboard takes the first page.
      images.FirstPageOnly = request.IsPreview || kind == pefClipboardImage;
      const ReportResult result = RunBandedReport(assi, request.Output, rs, *Metrics, images, progress);
      if (kind == pefClipboardImage) {
        // No first image means failure without a message.
        if (images.FirstImage().isNull()) return false;
        ClipboardContent content;
        content.PngImage = EncodeImage(images.FirstImage(), ifPNG);
        // The tool's own clipboard takes precedence over the services' one.
        IClipboard* clipboard = Clipboard ? Clipboard : services.Clipboard;
        if (!clipboard || !clipboard->Put(content)) {
          messages.Error(export_text::kClipboardUnavailable);
          return false;
        }
        return true;
      }
      // Stopping counts as failure only when all pages were wanted. A failed Finish also fails the
      // run, but a message is shown only when the sink has error text.
      if ((result.Stopped && !images.FirstPageOnly) || !images.Finish()) {
        if (!images.Error().empty()) messages.Error(std::string(report_text::kImageError) + images.Error());
        return false;
      }
      // The first written file is offered to be opened.
      request.FileToOpen = images.FirstFile();
      return true;
    }
    case pefRTFImage: {
      if (request.FileName.empty()) return false;
      // The landscape flag is passed only for standard paper sizes; custom sizes never get it.
      RtfImagePageSink rtf(request.FileName, pageW, pageH, Landscape() && !IsCustomFmt(PaperSize));
      bool ok = rtf.Open();
      if (ok) ok = !RunBandedReport(assi, request.Output, rs, *Metrics, rtf, progress).Stopped;
      if (ok) ok = rtf.Finish();
      if (!ok) {
        messages.Error(std::string(report_text::kImageError) + rtf.Error());
        return false;
      }
      request.FileToOpen = rtf.FileName();
      return true;
    }
  }
  // A format not handled above fails.
  return false;
}

}  // namespace lw
