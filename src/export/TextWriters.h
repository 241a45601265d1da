#pragma once
// The plain-text writer (a fixed-width table for reading) and the CSV writer (delimited data
// for spreadsheets). Both emit through the run's line sink.

#include <string>
#include <string_view>
#include <vector>

#include "export/ExportWriter.h"
#include "foundation/LmTypes.h"

namespace lw {

/// Appends prefix + value + suffix padded with blanks to `width` characters: left-aligned
/// text gets the blanks on the right, right-aligned on the left, centred text
/// (width - length) / 2 on the left and the rest on the right. A text as long as the width
/// or longer is appended whole (never cut).
void AppendPadded(std::string& out, std::string_view prefix, std::string_view value,
                  std::string_view suffix, int width, TAlignment alignment);

struct TxtWriterSettings {
  /// "Leerzeichen zwischen Spalten": one blank after every column but the last.
  bool BlankBetweenCols = true;
  TFieldNamesDisplayType FieldNamesDisplay = fndCaption;
};

/// Fixed-width text. The caption line and a border of "-" as long as it are always written
/// (a line of blanks for the first-line mode "Nichts"); highlighted group headers are framed
/// by the border line.
class TxtWriter : public ExportWriter {
 public:
  explicit TxtWriter(TxtWriterSettings settings) : FSettings(settings) {}

  void Begin(ExportRunState& run) override;
  void LineBegin(ExportRunState& run, std::string& line, bool groupHeaderLine) override;
  void GroupHeader(ExportRunState& run, std::string& line,
                   const std::vector<std::string>& cells) override;
  void Cell(ExportRunState& run, std::string& line, TExpField& field,
            const TExpCellValue& cell) override;
  void Footer(ExportRunState& run, const std::string& footer) override;

  const std::string& HeaderBorder() const { return FBorder; }

 private:
  TxtWriterSettings FSettings;
  std::string FBorder;
  bool FLastLineWasBorder = false;
  int FColumn = 0;
};

struct CsvWriterSettings {
  /// Field and text separator (one character each, UTF-8).
  std::string SepField = ";";
  std::string SepText = "\"";
  /// "Zeilenumbrüche in Feldern ersetzen durch" and its replacement.
  bool ReplaceLineBreaks = true;
  std::string LineBreakReplacement = ", ";
  TFieldNamesDisplayType FieldNamesDisplay = fndCaption;
};

/// Delimited text. Group-header cells go into the leading columns of the component's
/// FieldsHeader; once a group header had cells, every data line starts with one empty cell
/// per such column.
class CsvWriter : public ExportWriter {
 public:
  explicit CsvWriter(CsvWriterSettings settings) : FSettings(std::move(settings)) {}

  void Begin(ExportRunState& run) override;
  void LeadingCells(ExportRunState& run, std::string& line) override;
  void GroupHeader(ExportRunState& run, std::string& line,
                   const std::vector<std::string>& cells) override;
  void Cell(ExportRunState& run, std::string& line, TExpField& field,
            const TExpCellValue& cell) override;
  void LineEnd(ExportRunState& run, std::string& line) override;
  void Footer(ExportRunState& run, const std::string& footer) override;

 private:
  void AppendCell(std::string& line, std::string_view value);
  void AppendSeparators(std::string& line, int count) const;

  CsvWriterSettings FSettings;
  std::string FScratch;
};

}  // namespace lw
