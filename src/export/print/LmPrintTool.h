#pragma once
// The report-bound print tool: the page setup of TLmPrintToolPlain plus the PDF options, and
// the output run of the page formats. A run lays the records out as a banded report and sends
// the pages, as they are laid out, to the PDF writer, the printer (a PDF job to CUPS), the
// image files, the clipboard or the RTF image document.
//
// AttachPrintTool wires a tool into the export services: the page formats go to the tool,
// the HTML, RTF and Excel writers get the page header and footer and the paper, and every
// settings section the run loads also loads the tool's sub-sections (".Print", ".Page",
// ".PDF"), so batch runs apply the template's page setup and PDF options.

#include <memory>
#include <string>

#include "export/ExportRun.h"
#include "export/print/LmPrintToolPlain.h"
#include "export/print/PdfOptions.h"

namespace lw {

class IClipboard;
class IMessages;
class IPageSink;
class IPrinterSystem;
class TextMetrics;

namespace report_text {
inline constexpr const char* kNoPrinter = "Es ist kein Drucker vorhanden.";
inline constexpr const char* kPdfError = "Fehler beim Erstellen der PDF-Datei: ";
inline constexpr const char* kPrintError = "Fehler beim Drucken: ";
inline constexpr const char* kImageError = "Fehler beim Erstellen der Bilddatei: ";
inline constexpr const char* kPasswordMissing =
    "Ein gespeichertes Passwort der PDF-Optionen kann nicht gelesen werden. Die PDF-Datei wird "
    "nicht ohne das Passwort geschützt; bitte geben Sie die Passwörter in den PDF-Optionen neu "
    "ein.";
}  // namespace report_text

class TLmPrintTool : public TLmPrintToolPlain {
 public:
  explicit TLmPrintTool(IPrinterSystem* printers = nullptr);
  ~TLmPrintTool() override;

  TPdfOptions PdfOptions;
  /// The program's name for the PDF creator.
  std::string CreatorApp = "Veltrum Listwright";
  /// Text measuring (the screen's font machinery when none is set).
  std::shared_ptr<TextMetrics> Metrics;
  /// Where the clipboard image goes.
  IClipboard* Clipboard = nullptr;
  /// A preview's pages go here, in memory, instead of into the preview's image file (the
  /// export window steps through them); none: the first page becomes the image file.
  IPageSink* PreviewPages = nullptr;

  /// Loads ".Print", ".Page" (A4, 10 mm) and ".PDF" of a settings section.
  void LoadSettings(TCustomIniFile& ini, const std::string& section);
  /// Saves ".Print", ".Page" and ".PDF"; makes the password key in the settings when a
  /// password is to be stored and there is none yet.
  void SaveSettings(TCustomIniFile& ini, const std::string& section);

  /// The output run of one page format (the run's hand-over). True when something was
  /// output; request.FileToOpen is the first file written. The output is made by the pages
  /// module (export/print/PageModule.h); without it, its message and false.
  bool Execute(ReportRequest& request, ExportServices& services);
  /// The output run itself (export/print/PageOutput.cpp, with Qt Gui): the pages module's
  /// code, which Execute calls through the module.
  bool RunOutput(ReportRequest& request, ExportServices& services);
};

/// Routes the page formats of `services` to `tool`, gives the markup and Excel writers the
/// tool's header, footer and paper, and loads the tool's settings with every loaded section.
void AttachPrintTool(ExportServices& services, TLmPrintTool& tool);

/// PWG media name of a page ("iso_a4_210x297mm"; other sizes "custom_WxHmm_WxHmm").
std::string PwgMediaName(TLMPaperSize size, int widthMM, int heightMM);

}  // namespace lw
