#pragma once
// The one interface every export format implements. The run drives a writer through fixed
// points and never asks which format it is:
//
//   Begin            the header, before the record loop
//   LineBegin        start of a line (a group-header line or a data line)
//   LeadingCells     empty leading cells of a data line after group headers had cells
//   GroupHeader      the cells of a printed group header
//   Cell             one data cell (required)
//   TextCells        data cells whose values are their texts alone (the run reads them from
//                    the host's table); the same output as Cell with such values
//   LineEnd          end of a line that has values; the run then emits it
//   AfterLastRecord  after the loop
//   Footer           the footer text (the preview note included); also for formats that
//                    never ask the host for one (closing tags)
//   Finish           last step; writers that produce their own file save it here
//
// A writer keeps its own state and gets its settings in its constructor; what the run knows
// it passes in the ExportRunState. A writer whose data lines depend on nothing but the record
// and the run's counters offers a copy of itself (LineCopy), with which the run renders data
// lines on a second thread.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExpField.h"
#include "export/FieldLayout.h"
#include "export/OutputSink.h"

namespace lw {

class IMessages;
class TExportAssi;
struct TExpCellValue;

/// The state of one run that writers read (and the counters the run keeps).
struct ExportRunState {
  ExportRunState(TExportAssi& assi, const OutputFields& output) : Assi(assi), Output(output) {}

  /// The component: host state (RecNo, IsLineEven, CellFontColor, FieldsHeader, ...).
  TExportAssi& Assi;
  /// The output fields of the run.
  const OutputFields& Output;
  /// Where lines go; null for writers that do not use the sink.
  ILineSink* Sink = nullptr;
  /// For writers that report their own failures (saving a workbook).
  IMessages* Messages = nullptr;
  /// The destination file (the temporary file in a preview); empty for the clipboard.
  std::string FileName;
  bool IsPreview = false;
  bool ToClipboard = false;
  /// The host's answer to OnHighlightGroupHeader.
  bool HighlightGroupHeader = false;
  /// True once any group header of this run has had cells.
  bool HasGroupHeader = false;
  /// Data lines written so far.
  int RecNoInternal = 0;
  /// Output rows so far (the workbook writer's 0-based row index).
  int LineNoInternal2 = 0;
  /// Odd/even counter: reset at the start and before each printed group header.
  int OddEvenIndicator = 0;
  /// "Jede zweite Zeile Schrift".
  bool UseLinesOdd = false;
  /// Line spacing in mm (0 when the setting is not available).
  double LineSpacingTopBottom = 0;

  /// The current line is odd (odd-line font and background).
  bool IsLineOdd() const { return UseLinesOdd && (OddEvenIndicator % 2) != 0; }
  int OutputFieldCount() const { return Output.Fields.Count(); }
};

class ExportWriter {
 public:
  virtual ~ExportWriter() = default;

  /// The writer emits lines through the run's sink (false: it fills its own document).
  virtual bool UsesLineSink() const { return true; }
  /// The run asks the host for group headers (false for XML).
  virtual bool AsksGroupHeaders() const { return true; }
  /// The run asks the host for a footer text.
  virtual bool AsksFooter() const { return true; }

  virtual void Begin(ExportRunState& run) = 0;
  /// `groupHeaderLine`: the pass prints a group header (IsNewGroup and PrintBand).
  virtual void LineBegin(ExportRunState& run, std::string& line, bool groupHeaderLine) {
    (void)run, (void)line, (void)groupHeaderLine;
  }
  virtual void LeadingCells(ExportRunState& run, std::string& line) { (void)run, (void)line; }
  virtual void GroupHeader(ExportRunState& run, std::string& line,
                           const std::vector<std::string>& cells) {
    (void)run, (void)line, (void)cells;
  }
  virtual void Cell(ExportRunState& run, std::string& line, TExpField& field,
                    const TExpCellValue& cell) = 0;
  /// Data cells of `fields` with the values `texts` (valid UTF-8), each value its text alone:
  /// no prefix, suffix, link or picture, the font colour clNone. The default hands each to
  /// Cell.
  virtual void TextCells(ExportRunState& run, std::string& line, std::span<TExpField* const> fields,
                         std::span<const std::string_view> texts);
  virtual void LineEnd(ExportRunState& run, std::string& line) { (void)run, (void)line; }
  virtual void AfterLastRecord(ExportRunState& run) { (void)run; }
  virtual void Footer(ExportRunState& run, const std::string& footer) = 0;
  /// True when the output is complete; false after a failure the writer has reported.
  virtual bool Finish(ExportRunState& run) {
    (void)run;
    return true;
  }

  /// For data lines rendered on another thread: a copy of this writer as Begin left it. Given
  /// the same run state, its data lines (LineBegin without a group header, TextCells, LineEnd)
  /// are this writer's, whatever lines came before, and it calls nothing of the host (the
  /// host's markup hooks keep data lines as they are when the host's records are lines, see
  /// IRecordTable::LineRecordCount). These calls only append to the line they get (and may
  /// take back what they appended, as CSV its last separator), so the run may hand them the
  /// end of a text of many lines. Null, the default: the writer cannot do that (its lines
  /// depend on the lines before, or it fills a document of its own).
  virtual std::unique_ptr<ExportWriter> LineCopy() const { return nullptr; }
};

}  // namespace lw
