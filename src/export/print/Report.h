#pragma once
// The banded report of the page formats. Records are pulled from the host through the export
// component's events while pages are laid out; each page is recorded as a PageDrawing and
// handed to a page sink as soon as it is full, so no more than one page is ever held.
//
// Bands, top to bottom on a page: page header (every page, when it has a caption), the title
// band with the column captions (first page only), one detail band per record or printed
// group header, the summary band with the footer text (once, after the last record), and the
// page footer (every page). A band taller than the space of a whole page is split between
// its lines; a single line or picture taller than that is clipped, so layout always ends.

#include <functional>
#include <string>

#include "export/ExpTypes.h"
#include "export/ExportAssi.h"
#include "export/ExportSettings.h"
#include "export/FieldLayout.h"
#include "export/print/LmPrintToolPlain.h"
#include "export/print/PageDrawing.h"

namespace lw {

class TextMetrics;

/// Receives the pages of a report one by one.
class IPageSink {
 public:
  virtual ~IPageSink() = default;
  /// False stops the report (an error the sink has reported, or a user's stop).
  virtual bool AddPage(const PageDrawing& page) = 0;
};

/// What the report takes from the page setup and the export window.
struct ReportSettings : TExportFonts {
  /// Paper, orientation and margins (the print tool's PageGeometry).
  TPageGeometry Page;
  TPrintHeadFoot PageHead;
  TPrintHeadFoot PageFoot;
  std::string PageNumberPlaceholder = "<seite>";
  /// "Jede zweite Zeile Schrift".
  bool UseLinesOdd = false;
  /// "Line zwischen Datensätzen".
  bool RecordLines = false;
  /// Line spacing in mm (0 when the window's control is disabled).
  double LineSpacingMM = 0.4;
  TFieldNamesDisplayType FieldNamesDisplay = fndCaption;
  /// The component's ColorizeGroupHeader.
  bool ColorizeGroupHeader = false;
  /// The host's answer to OnHighlightGroupHeader (footer in the group style).
  bool HighlightGroupHeader = false;
  /// Preview: at most PreviewMaxRecords records.
  bool Preview = false;
  int PreviewMaxRecords = 20;
};

/// The page and window settings of a report run.
ReportSettings MakeReportSettings(const TLmPrintToolPlain& tool, const TExportSettings& settings,
                                  double lineSpacingMM, bool colorizeGroupHeader);

struct ReportResult {
  int Pages = 0;
  int Records = 0;
  /// The sink stopped the report.
  bool Stopped = false;
};

/// Lays out the records of `assi` on pages and hands each page to `sink`. The output fields
/// must be fitted to the page already (their CalcedWidthInMM). `onProgress` gets RecNo.
ReportResult RunBandedReport(TExportAssi& assi, const OutputFields& output,
                             const ReportSettings& settings, TextMetrics& metrics, IPageSink& sink,
                             const std::function<void(int)>& onProgress = {});

/// The font of a drawing from a font picker's font.
DrawFont ToDrawFont(const TExportFont& font);

}  // namespace lw
