#pragma once
// The plain-text writer (a fixed-width table for reading) and the CSV writer (delimited data
// for spreadsheets). Both emit through the run's line sink.

#include <array>
#include <cstdint>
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
  void TextCells(ExportRunState& run, std::string& line, std::span<TExpField* const> fields,
                 std::span<const std::string_view> texts) override;
  void Footer(ExportRunState& run, const std::string& footer) override;
  /// A data line ends with FLastLineWasBorder false and FColumn is set at its start: the
  /// lines depend on nothing before them.
  std::unique_ptr<ExportWriter> LineCopy() const override {
    return std::make_unique<TxtWriter>(*this);
  }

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
  explicit CsvWriter(CsvWriterSettings settings);

  void Begin(ExportRunState& run) override;
  void LeadingCells(ExportRunState& run, std::string& line) override;
  void GroupHeader(ExportRunState& run, std::string& line,
                   const std::vector<std::string>& cells) override;
  void Cell(ExportRunState& run, std::string& line, TExpField& field,
            const TExpCellValue& cell) override;
  void TextCells(ExportRunState& run, std::string& line, std::span<TExpField* const> fields,
                 std::span<const std::string_view> texts) override;
  void LineEnd(ExportRunState& run, std::string& line) override;
  void Footer(ExportRunState& run, const std::string& footer) override;
  std::unique_ptr<ExportWriter> LineCopy() const override {
    return std::make_unique<CsvWriter>(*this);
  }

 private:
  void AppendCell(std::string& line, std::string_view value);
  /// A data cell: line breaks replaced as the settings say, then quoted where needed.
  void AppendValue(std::string& line, std::string_view value);
  /// The same for a cell that is more than a plain copy (or separators of several bytes).
  void AppendSpecialValue(std::string& line, std::string_view value);
  void AppendSeparators(std::string& line, int count) const;

  CsvWriterSettings FSettings;
  /// Whether `value` holds one of the bytes that make a cell more than a plain copy.
  bool HasSpecialByte(std::string_view value) const;
  /// Copies `value` to `out` (room for its size) and returns true when it holds none of those
  /// bytes (with one-byte separators only); after false the bytes at `out` are undefined.
  bool CopyPlain(std::string_view value, char* out) const;
  /// The cells of a TextCells call are put together in this many bytes on the stack.
  static constexpr std::size_t kCellsBuffer = 512;

  /// With one-byte separators: the bytes that make a cell need more than a plain copy (the
  /// two separators, CR and LF), as a table and each repeated in a word; unused with longer
  /// separators, which take the long way.
  std::array<bool, 256> FSpecial{};
  std::array<std::uint64_t, 4> FSpecialWords{};
  bool FOneByteSeparators = false;
  std::string FScratch;
};

}  // namespace lw
