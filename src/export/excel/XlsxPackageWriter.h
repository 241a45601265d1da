#pragma once
// Writes a TLmExcelWorkbook as a SpreadsheetML package: workbook, styles, one worksheet (with
// an empty relationship part) per sheet, shared strings, relationships and content types.
// Every part is text in lines: tab indentation, CR LF line ends, UTF-8 without a byte-order
// mark. Used by TLmExcelWorkbook::SaveToFile; one writer serves one save.

#include "export/excel/LmExcel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lw {

class XlsxPackageWriter {
 public:
  explicit XlsxPackageWriter(TLmExcelWorkbook& book);
  ~XlsxPackageWriter();
  XlsxPackageWriter(const XlsxPackageWriter&) = delete;
  XlsxPackageWriter& operator=(const XlsxPackageWriter&) = delete;

  /// Prepares the model and writes the package to fileName.
  void Save(const std::string& fileName);

  /// Readies the model for writing: style and user-format numbering, the shared strings,
  /// the merge lists with the cells that fill merged areas, and the fitted row heights.
  /// Raises one progress step per row.
  void Prepare();

  // The parts, complete (after Prepare). The worksheet part is also available as a stream.
  std::string WorkbookPart() const;
  std::string StylesPart() const;
  std::string SheetPart(int sheetIndex);
  std::string SheetRelsPart() const;
  std::string WorkbookRelsPart() const;
  std::string ContentTypesPart() const;
  std::string RootRelsPart() const;
  std::string SharedStringsPart() const;

  /// The shared strings in index order (index 0 is the empty string), after Prepare.
  const std::vector<std::string_view>& SharedStrings() const { return FStrings; }

 private:
  class SheetStream;
  class SharedStringsStream;
  friend class SheetStream;
  friend class SharedStringsStream;

  void Progress();
  std::uint32_t AddSharedString(std::string_view text);
  void PrepareSheet(TLmExcelSheet& sheet);
  void FitRowHeight(const TLmExcelSheet& sheet, TLmExcelRow& row);
  double PlainLineHeightPt(const TLmExcelStyle& style);
  void CheckStyle(const TLmExcelStyle* style) const;

  void AppendSheetHead(std::string& out, const TLmExcelSheet& sheet, int sheetIndex) const;
  void AppendRow(std::string& out, const TLmExcelRow& row);
  void AppendSheetTail(std::string& out, const TLmExcelSheet& sheet) const;
  void AppendColumn(std::string& out, int col);

  TLmExcelWorkbook& FBook;
  std::int64_t FProgress = 0;
  std::vector<std::string> FSheetNames;
  std::vector<std::string_view> FStrings;
  std::unordered_map<std::string_view, std::uint32_t> FStringIndex;
  std::vector<double> FPlainHeightPt;  ///< per style index, < 0 until measured
  std::vector<std::string> FColumnLetters;
};

}  // namespace lw
