#pragma once
// The Excel branch of the export: maps one export run onto a workbook with a single sheet.
//
//   Begin        the workbook, style 0, one column range per output field, the twelve named
//                styles, the page-header row (followed by an empty row) and the caption row
//   GroupHeader  one cell in the first column spanning all output columns, the group-header
//                cells joined by CR LF
//   Cell         one cell per output field; numeric fields get numbers where the display
//                text reads as one
//   Footer       the footer text and the page-footer row (after an empty row), each spanning
//                all output columns
//   Finish       saves the workbook to the run's file; a failed save is reported through the
//                run's messages and leaves an existing file as it was
//
// Rows follow the run's row counter (LineNoInternal2), so every pass of the record loop is
// one row, an empty pass leaving an empty row. A row is complete once the next line begins:
// it is then written into the package (TLmExcelSheet::FlushRows) and freed, so memory does
// not grow with the listing beyond its distinct texts.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "export/ExportSettings.h"
#include "export/ExportWriter.h"
#include "export/PageHeadFoot.h"
#include "export/excel/LmExcel.h"
#include "foundation/FormatSettings.h"

namespace lw {

class TExportAssi;
class TextMetrics;
struct ExportServices;

/// The border lines of a page header or footer style: hfbTop a top line, hfbBottom a bottom
/// line, hfbTopBottom both, hfbAll all four sides, hfbNone none; every line is ebsThin.
void HeadFootBorderToExcelStyle(THeadFootBorder border, TLmExcelStyle& style);

/// A colour of the export settings as the workbook takes it: clNone stays "no colour",
/// system colours resolve (window text is black).
TLmExcelColor ExportColorToExcel(TColor color);

/// Sets a style's font and background from a font picker of the export window.
void ApplyExportFont(const TExportFont& font, TLmExcelStyle& style);

/// Reads a display text as a number the way the user's settings write it: every thousands
/// separator is dropped and the decimal separator marks the fraction; blanks around the
/// number, a sign and an exponent are accepted. Nothing when the text is not one number
/// (a unit, letters, an empty text) or the number is out of range.
std::optional<double> ParseDisplayNumber(std::string_view text, const FormatSettings& format);

/// What the Excel writer takes from the export window, the component and the page settings.
/// The page settings are the print tool's; the workbook uses the header and footer.
struct ExcelWriterSettings : TExportFonts, TPageSettings {
  TFieldNamesDisplayType FieldNamesDisplay = fndCaption;
  /// The component suppresses the caption row.
  bool ForceHideHeader = false;
  /// Separators used to read numbers from display texts.
  FormatSettings Format = GlobalFormatSettings();
  /// Text measurement for widths and row heights; none: the screen's.
  std::shared_ptr<TextMetrics> Metrics;
  /// Rows a worksheet holds; a longer listing goes on on a further sheet, its caption row
  /// repeated. The format's own limit unless a test wants a smaller one.
  int MaxRowsPerSheet = 1048576;
  /// Progress of the save (not in a preview): the number of steps first, then the step.
  std::function<void(int maximum)> OnProgressStart;
  std::function<void(int position)> OnProgress;
};

/// The writer's settings from the export window, the component and the page settings.
ExcelWriterSettings MakeExcelWriterSettings(const TExportSettings& settings,
                                            const TExportAssi& assi,
                                            const TPageSettings& page = {});

/// The writer of efExcel. It fills its own workbook (no line sink) and saves it in Finish.
class ExcelWriter : public ExportWriter {
 public:
  explicit ExcelWriter(ExcelWriterSettings settings);
  ~ExcelWriter() override;

  bool UsesLineSink() const override { return false; }

  void Begin(ExportRunState& run) override;
  void LineBegin(ExportRunState& run, std::string& line, bool groupHeaderLine) override;
  void GroupHeader(ExportRunState& run, std::string& line,
                   const std::vector<std::string>& cells) override;
  void Cell(ExportRunState& run, std::string& line, TExpField& field,
            const TExpCellValue& cell) override;
  void TextCells(ExportRunState& run, std::string& line, std::span<TExpField* const> fields,
                 std::span<const std::string_view> texts) override;
  void Footer(ExportRunState& run, const std::string& footer) override;
  /// Saves the workbook to the run's file. False after a failed save, which has been
  /// reported as "Die Zieldatei konnte nicht erstellt werden." with the reason.
  bool Finish(ExportRunState& run) override;

  /// The workbook being filled (null before Begin).
  TLmExcelWorkbook* Workbook() const { return FBook.get(); }

 private:
  /// The twelve named styles of a run.
  struct NamedStyles {
    TLmExcelStyle* EvenLeft = nullptr;
    TLmExcelStyle* OddLeft = nullptr;
    TLmExcelStyle* EvenCenter = nullptr;
    TLmExcelStyle* OddCenter = nullptr;
    TLmExcelStyle* EvenRight = nullptr;
    TLmExcelStyle* OddRight = nullptr;
    TLmExcelStyle* HeaderLeft = nullptr;
    TLmExcelStyle* HeaderCenter = nullptr;
    TLmExcelStyle* HeaderRight = nullptr;
    TLmExcelStyle* GroupHeader = nullptr;
    TLmExcelStyle* PageHeader = nullptr;
    TLmExcelStyle* PageFooter = nullptr;
  };

  void AddNamedStyles();
  TLmExcelStyle& AddFontStyle(const TExportFont& font, TLmExcelHAlignment alignment,
                              bool wordWrap);
  /// The style of a data cell of `field` on the current line with `fontColor`.
  TLmExcelStyle& GetExcelCellStyle(const ExportRunState& run, TExpField& field, TColor fontColor);
  /// The odd or even left style by the current line's parity.
  TLmExcelStyle& ParityLeftStyle(const ExportRunState& run) const;
  /// One data cell of `field` with the display text `text`.
  void AddCell(ExportRunState& run, TExpField& field, std::string_view text);
  /// A text cell in the first column spanning every output column.
  TLmExcelCell& SpanningCell(ExportRunState& run, const std::string& text,
                             TLmExcelStyle& style);

  ExcelWriterSettings FSettings;
  std::unique_ptr<TLmExcelWorkbook> FBook;
  TLmExcelSheet* FSheet = nullptr;
  NamedStyles FStyles;
  /// Output column of the next data cell of the current line.
  int FColumn = 0;
  /// The run's line number of the current sheet's first row.
  std::int64_t FRowBase = 0;
  bool FCaptionRow = false;
  /// Writes the rows above the run's current line into the workbook's package.
  void FlushCompleteRows(const ExportRunState& run);
  /// The sheet's row of the run's current line; starts a further sheet when the current one
  /// is full.
  int SheetRow(ExportRunState& run);
  void WriteCaptionRow(ExportRunState& run, int row);
};

/// Makes the runs of `services` write efExcel with the Excel writer: the writer factory
/// answers efExcel itself and hands every other format to the factory set before (or to the
/// HTML, XML and RTF writers when there was none). `page` gives the page settings at the start
/// of each run (none: empty header and footer). The save's progress goes to the services' progress
/// events. `services` must outlive its runs.
void AddExcelWriterFactory(ExportServices& services,
                           std::function<TPageSettings()> page = {});

}  // namespace lw
