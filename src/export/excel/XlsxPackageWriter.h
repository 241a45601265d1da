#pragma once
// Writes a TLmExcelWorkbook as a SpreadsheetML package: workbook, styles, one worksheet (with
// an empty relationship part) per sheet, shared strings, relationships and content types.
// Every part is text in lines: tab indentation, CR LF line ends, UTF-8 without a byte-order
// mark.
//
// Worksheets are written row by row, in sheet order, into deflated temporary files
// (DeflatedTempFile); the archive is put together from them at the end. So a writer serves
// two uses:
//   - one save of the whole model (TLmExcelWorkbook::SaveToFile of a workbook whose rows were
//     all kept): every row is written and kept, the model stays as it was apart from what
//     the save owns (style numbers, merge lists and their filler cells, fitted heights);
//   - streaming (TLmExcelSheet::FlushRows): the workbook keeps one writer, rows are written
//     as the caller completes them and freed, and the save at the end writes what is left.
//     Memory then holds the rows not yet written and the shared strings, not the sheet.

#include "export/excel/LmExcel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

class DeflatedTempFile;
class XlsxSharedStrings;

class XlsxPackageWriter {
 public:
  /// keepRows: rows stay in the model after they are written (a save of the whole model);
  /// false: each row is freed once written (streaming).
  XlsxPackageWriter(TLmExcelWorkbook& book, bool keepRows);
  ~XlsxPackageWriter();
  XlsxPackageWriter(const XlsxPackageWriter&) = delete;
  XlsxPackageWriter& operator=(const XlsxPackageWriter&) = delete;

  /// Writes the rows of the sheet at sheetIndex whose index is below beforeRow; every earlier
  /// sheet is written whole and closed first. Throws ZipWriteError when the temporary data
  /// cannot be written, std::logic_error for a style of another workbook, and
  /// std::logic_error after an earlier call failed half-way.
  void WriteRows(int sheetIndex, std::int64_t beforeRow);

  /// Writes every row not yet written, closes the sheets and writes the package to fileName.
  /// Raises OnProgressStart with two steps per row still to write and OnProgress twice per
  /// row. After a failure while putting the archive together (not while writing rows) it may
  /// be called again.
  void Save(const std::string& fileName);

 private:
  struct Area {
    long C0, R0, C1, R1;
    bool Contains(long c, long r) const { return c >= C0 && c <= C1 && r >= R0 && r <= R1; }
    bool Overlaps(const Area& o) const { return !(o.C1 < C0 || o.C0 > C1 || o.R1 < R0 || o.R0 > R1); }
  };
  struct SheetOutput {
    std::unique_ptr<DeflatedTempFile> Data;
    std::string Pending;       // text not yet handed to the compression
    std::vector<Area> Active;  // merged areas reaching down to the current row or below
    bool Closed = false;
  };

  void Progress();
  std::uint32_t AddSharedString(std::string_view text);
  SheetOutput& Output(int sheetIndex);
  void WriteSheetRows(int sheetIndex, std::int64_t beforeRow);
  void CloseSheet(int sheetIndex);
  void WriteRow(SheetOutput& out, TLmExcelSheet& sheet, TLmExcelRow& row);
  void PrepareRow(SheetOutput& out, TLmExcelSheet& sheet, TLmExcelRow& row);
  void FitRowHeight(const TLmExcelSheet& sheet, TLmExcelRow& row);
  double PlainLineHeightPt(const TLmExcelStyle& style);
  void CheckStyle(const TLmExcelStyle* style) const;
  void MakeSheetNames();

  std::string WorkbookPart() const;
  std::string StylesPart() const;
  std::string SheetRelsPart() const;
  std::string WorkbookRelsPart() const;
  std::string ContentTypesPart() const;
  std::string RootRelsPart() const;
  void WriteSharedStringsPart(DeflatedTempFile& part) const;

  void AppendSheetHead(std::string& out, const TLmExcelSheet& sheet) const;
  void AppendRow(std::string& out, const TLmExcelRow& row);
  void AppendSheetTail(std::string& out, const TLmExcelSheet& sheet) const;
  void AppendColumn(std::string& out, int col);

  TLmExcelWorkbook& FBook;
  const bool FKeepRows;
  bool FReportProgress = false;
  bool FBusy = false;  // set while rows are being written; still set after a failure there
  std::int64_t FProgress = 0;
  std::vector<std::unique_ptr<SheetOutput>> FSheets;
  std::vector<std::string> FSheetNames;
  std::unique_ptr<XlsxSharedStrings> FStrings;
  std::vector<double> FPlainHeightPt;  ///< per style index, < 0 until measured
  std::vector<std::string> FColumnLetters;
};

}  // namespace lw
