/*
 * Holds a workbook in memory and writes it out: styles sit in a list that gives each its index,
 * sheets keep rows in a map by row number, and rows keep cells in a map by column.
 * TLmExcelWorkbook measures column widths with the font of style 0. It hands rows to an
 * XlsxPackageWriter, either piece by piece through FlushRows or all at once in SaveToFile. Flushed
 * rows are dropped and can no longer be fetched. A write failure during flushing is kept and
 * raised again by SaveToFile.
 */
#include "export/excel/LmExcel.h"

#include "export/excel/LmZipFile.h"
#include "export/excel/XlsxPackageWriter.h"
#include "platform/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>
#include <unordered_map>

namespace lw {

TLmExcelHAlignment AlignmentToHAlignment(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return haRight;
    case taCenter: return haCenter;
    default: return haLeft;
  }
}

// Built-in number format ids of the file format; nfUser and any value not listed get 49, the id
// nfText uses.
int ExcelNumFmtToID(TLmExcelNumFmt numFmt) {
  switch (numFmt) {
    case nfAuto: return 0;
    case nfText: return 49;
    case nfInteger1: return 1;
    case nfInteger2: return 3;
    case nfFloat1: return 2;
    case nfFloat2: return 4;
    case nfFloat3: return 37;
    case nfFloat4: return 38;
    case nfFloat5: return 39;
    case nfFloat6: return 40;
    case nfPercent1: return 9;
    case nfPercent2: return 10;
    case nfScientific1: return 11;
    case nfScientific2: return 48;
    case nfFraction1: return 12;
    case nfFraction2: return 13;
    case nfDateTime: return 22;
    case nfDate1: return 14;
    case nfDate2: return 15;
    case nfDate3: return 16;
    case nfDate4: return 17;
    case nfTime1: return 18;
    case nfTime2: return 19;
    case nfTime3: return 20;
    case nfTime4: return 21;
    case nfTime5: return 45;
    case nfTime6: return 46;
    case nfTime7: return 47;
    case nfUser: break;
  }
  return 49;
}

TLmExcelSaveError::TLmExcelSaveError(std::string fileName, const std::string& reason, int systemError)
    : std::runtime_error(reason), FFileName(std::move(fileName)), FSystemError(systemError) {}

// ---------------------------------------------------------------------------------------------
// Styles

void TLmExcelStyle::SetNumFmtMask(std::string mask) {
  FNumFmtMask = std::move(mask);
  // Only a non-empty mask switches to nfUser; an empty one clears the mask and leaves NumFmt as it
  // was.
  if (!FNumFmtMask.empty()) NumFmt = nfUser;
}

void TLmExcelStyle::Assign(const TLmExcelStyle& source) {
  if (&source == this) return;
  // Owner and index are not copied, so the target keeps its own place in its list.
  Font = source.Font;
  BackgroundColor = source.BackgroundColor;
  Border = source.Border;
  VAlignment = source.VAlignment;
  HAlignment = source.HAlignment;
  VAlignmentUse = source.VAlignmentUse;
  HAlignmentUse = source.HAlignmentUse;
  WordWrap = source.WordWrap;
  NumFmt = source.NumFmt;
  FNumFmtMask = source.FNumFmtMask;
  FNumFmtUserId = source.FNumFmtUserId;
}

TLmExcelStyle& TLmExcelStyles::Add() {
  // Each style lives in its own allocation, so references handed out stay valid as the list grows;
  // its index is the count before the push, which is its position.
  auto style = std::make_unique<TLmExcelStyle>();
  style->FOwner = this;
  style->FIndex = Count();
  FItems.push_back(std::move(style));
  return *FItems.back();
}

TLmExcelStyle& TLmExcelStyles::operator[](int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("style index " + std::to_string(index) + " out of range");
  return *FItems[static_cast<std::size_t>(index)];
}

TLmExcelStyle& TLmExcelStyles::GetNumStyle(const TLmExcelStyle& base, TLmExcelNumFmt numFmt,
                                           const std::string& numFmtMask) {
  // Always appends a new style without looking for an equal one. NumFmt is set after the mask, so
  // the argument wins: mask "0.00" with nfFloat1 keeps the mask but leaves NumFmt at nfFloat1.
  TLmExcelStyle& style = Add();
  style.Assign(base);
  style.SetNumFmtMask(numFmtMask);
  style.NumFmt = numFmt;
  return style;
}

TLmExcelStyle& TLmExcelStyles::GetFontColorStyle(const TLmExcelStyle& base, TLmExcelColor fontColor) {
  TLmExcelStyle& style = Add();
  style.Assign(base);
  style.Font.Color = fontColor;
  return style;
}

void TLmExcelStyles::Assign(const TLmExcelStyles& source) {
  if (&source == this) return;
  FItems.clear();
  // The copies are made through Add, so they belong to this list and take their indices from it.
  for (const auto& item : source.FItems) Add().Assign(*item);
  FUserNumFormats = source.FUserNumFormats;
}

namespace {
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
}  // namespace

void TLmExcelStyles::Renumber() {
  // Resets every index to the style's position and gives user formats ids from 1000 on, in order
  // of first appearance. Masks are compared with ASCII letters folded, and the first spelling is
  // kept: "0.0 kg", "0.0 KG" and "#,##0" get 1000, 1000 and 1001. Styles of other formats keep
  // their FNumFmtUserId.
  FUserNumFormats.clear();
  std::unordered_map<std::string, int> ids;  // lower-case mask -> id
  for (int i = 0; i < Count(); ++i) {
    TLmExcelStyle& style = *FItems[static_cast<std::size_t>(i)];
    style.FIndex = i;
    if (style.NumFmt != nfUser) continue;
    const std::string key = AsciiLower(style.FNumFmtMask);
    auto it = ids.find(key);
    if (it == ids.end()) {
      const int id = 1000 + static_cast<int>(FUserNumFormats.size());
      it = ids.emplace(key, id).first;
      FUserNumFormats.emplace_back(style.FNumFmtMask, id);
    }
    style.FNumFmtUserId = it->second;
  }
}

// ---------------------------------------------------------------------------------------------
// Cells and rows

void TLmExcelCell::SetValue(const TLmExcelValue& value) {
  FValue = value;
  // A string alternative gives evtString, bool gives evtBoolean, and any other alternative gives
  // evtNumber.
  if (std::holds_alternative<std::string>(FValue)) FValueType = evtString;
  else if (std::holds_alternative<bool>(FValue)) FValueType = evtBoolean;
  else FValueType = evtNumber;
}

void TLmExcelCell::SetValue(std::string text) {
  FValue = std::move(text);
  FValueType = evtString;
}

void TLmExcelCell::SetValue(bool value) {
  FValue = value;
  FValueType = evtBoolean;
}

void TLmExcelCell::SetNumber(double value) {
  FValue = value;
  FValueType = evtNumber;
}

void TLmExcelCell::Clear() { FValue = std::monostate{}; }

void TLmExcelCell::Assign(const TLmExcelCell& source) {
  if (&source == this) return;
  Style = source.Style;
  ColSpan = source.ColSpan;
  RowSpan = source.RowSpan;
  FValue = source.FValue;
  FValueType = source.FValueType;
}

TLmExcelCell& TLmExcelRow::GetCell(int col) {
  if (col < 0) throw std::out_of_range("negative column index " + std::to_string(col));
  // Cells are mostly added left to right: try the end first.
  auto hint = FCells.end();
  // When the column lies past the last one, the end is the hint, so appending left to right needs
  // no search; otherwise lower_bound finds the cell or its place. With cells 0 to 2, column 3
  // appends and column 1 returns the existing cell.
  if (!FCells.empty() && std::prev(hint)->first >= col) hint = FCells.lower_bound(col);
  if (hint != FCells.end() && hint->first == col) return hint->second;
  auto it = FCells.emplace_hint(hint, std::piecewise_construct, std::forward_as_tuple(col), std::forward_as_tuple());
  it->second.FRow = this;
  it->second.FCol = col;
  return it->second;
}

TLmExcelCell* TLmExcelRow::FindCell(int col) {
  auto it = FCells.find(col);
  return it == FCells.end() ? nullptr : &it->second;
}

const TLmExcelCell* TLmExcelRow::FindCell(int col) const {
  auto it = FCells.find(col);
  return it == FCells.end() ? nullptr : &it->second;
}

void TLmExcelRow::Assign(const TLmExcelRow& source) {
  if (&source == this) return;
  HeightPt = source.HeightPt;
  AutoHeight = source.AutoHeight;
  Style = source.Style;
  FCells.clear();
  // Cells are rebuilt through GetCell so their back pointers refer to this row; style pointers are
  // copied as they are.
  for (const auto& [col, cell] : source.FCells) GetCell(col).Assign(cell);
}

// ---------------------------------------------------------------------------------------------
// Sheets

TLmExcelRow& TLmExcelSheet::GetRow(int y) {
  if (y < 0) throw std::out_of_range("negative row index " + std::to_string(y));
  // Rows below FWrittenRows were written and dropped, and a closed sheet takes no rows, so neither
  // can be reopened.
  if (y < FWrittenRows || FClosed)
    throw std::logic_error("row " + std::to_string(y) + " of the sheet has already been written");
  auto hint = FRows.end();
  if (!FRows.empty() && std::prev(hint)->first >= y) hint = FRows.lower_bound(y);
  if (hint != FRows.end() && hint->first == y) return hint->second;
  auto it = FRows.emplace_hint(hint, std::piecewise_construct, std::forward_as_tuple(y), std::forward_as_tuple());
  it->second.FSheet = this;
  it->second.FIndex = y;
  return it->second;
}

TLmExcelRow* TLmExcelSheet::FindRow(int y) {
  auto it = FRows.find(y);
  return it == FRows.end() ? nullptr : &it->second;
}

TLmExcelCell& TLmExcelSheet::GetCell(int x, int y) {
  if (x < 0) throw std::out_of_range("negative column index " + std::to_string(x));
  return GetRow(y).GetCell(x);
}

void TLmExcelSheet::Assign(const TLmExcelSheet& source) {
  if (&source == this) return;
  Caption = source.Caption;
  TabSelected = source.TabSelected;
  PrintTileRowStart = source.PrintTileRowStart;
  PrintTileRowEnd = source.PrintTileRowEnd;
  PageOrientation = source.PageOrientation;
  ColGroups = source.ColGroups;
  DefRowHeightPt = source.DefRowHeightPt;
  RowsHaveCustomHeight = source.RowsHaveCustomHeight;
  ActiveCell = source.ActiveCell;
  DefColWidth = source.DefColWidth;
  DefColWidthChars = source.DefColWidthChars;
  FRows.clear();
  for (const auto& [y, row] : source.FRows) GetRow(y).Assign(row);
  FMergeCells = source.FMergeCells;
}

TLmExcelSheet& TLmExcelSheets::Add() {
  auto sheet = std::make_unique<TLmExcelSheet>();
  // The sheet needs its workbook to flush rows.
  sheet->FWorkbook = FWorkbook;
  FItems.push_back(std::move(sheet));
  return *FItems.back();
}

TLmExcelSheet& TLmExcelSheets::operator[](int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("sheet index " + std::to_string(index) + " out of range");
  return *FItems[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Workbook

TLmExcelWorkbook::TLmExcelWorkbook(std::shared_ptr<TextMetrics> metrics) : FMetrics(std::move(metrics)) {}

TLmExcelWorkbook::~TLmExcelWorkbook() = default;

TextMetrics& TLmExcelWorkbook::Metrics() {
  // Created on first use when the workbook was made without metrics.
  if (!FMetrics) FMetrics = CreateScreenTextMetrics();
  return *FMetrics;
}

FontChoice TLmExcelWorkbook::FontChoiceOf(const TLmExcelStyle& style) {
  FontChoice wanted;
  wanted.Name = style.Font.Name;
  wanted.SizePt = style.Font.Size;
  wanted.Bold = style.Font.Bold;
  wanted.Italic = style.Font.Italic;
  wanted.Underline = style.Font.Underline;
  wanted.StrikeOut = style.Font.StrikeOut;
  return wanted;
}

int TLmExcelWorkbook::MaxDigitWidth() {
  const TLmExcelStyle& base = Styles[0];  // throws std::out_of_range without styles
  // At least 1, so the conversions below never divide by zero.
  return std::max(1, Metrics().MaxDigitWidth(FontChoiceOf(base)));
}

double TLmExcelWorkbook::PxToCw(int px) {
  const double mdw = MaxDigitWidth();
  // Rounds (px - 5) / mdw to two decimals: with mdw 7 and px 94, 89 / 7 = 12.714 gives 12.71.
  return std::trunc(((px - 5) / mdw) * 100 + 0.5) / 100;
}

int TLmExcelWorkbook::CwToPx(double cw) {
  const double mdw = MaxDigitWidth();
  // With mdw 7 and cw 12.71: trunc(128 / 7) = 18, (3253.76 + 18) / 256 * 7 = 89.46, truncated to
  // 89.
  return static_cast<int>(std::trunc(((256 * cw + std::trunc(128 / mdw)) / 256) * mdw));
}

void TLmExcelSheet::FlushRows(int beforeRow) {
  if (!FWorkbook) throw std::logic_error("a sheet outside a workbook cannot be written");
  FWorkbook->FlushRows(*this, beforeRow);
}

void TLmExcelWorkbook::FlushRows(TLmExcelSheet& sheet, int beforeRow) {
  // The sheet's position is found by address; a sheet of another workbook is refused.
  int index = 0;
  while (index < Sheets.Count() && &Sheets[index] != &sheet) ++index;
  if (index == Sheets.Count()) throw std::logic_error("the sheet belongs to another workbook");
  if (FStreamFailed) {
    // Nothing more will be written: the rows are only dropped.
    for (int i = 0; i <= index; ++i) {
      TLmExcelSheet& s = Sheets[i];
      auto& rows = s.FRows;
      // Earlier sheets are emptied completely, the given sheet only below beforeRow.
      const int limit = i < index ? std::numeric_limits<int>::max() : beforeRow;
      while (!rows.empty() && rows.begin()->first < limit) {
        // FWrittenRows still advances, so GetRow refuses the dropped rows as if they had been
        // written.
        s.FWrittenRows = std::max(s.FWrittenRows, rows.begin()->first + 1);
        rows.erase(rows.begin());
      }
    }
    return;
  }
  try {
    // The package writer is made on the first flush and kept, so SaveToFile finishes it instead of
    // starting anew.
    if (!FStream) FStream = std::make_unique<XlsxPackageWriter>(*this, false);
    FStream->WriteRows(index, beforeRow);
  } catch (const ZipWriteError& e) {
    // The failure is recorded before the recursive call, which therefore only drops the rows; the
    // error then goes out with an empty file name, as no save was asked for yet.
    FStreamFailed = true;
    FStreamError = e.what();
    FStreamErrno = e.SystemError();
    FlushRows(sheet, beforeRow);  // drops what is left above the row
    throw TLmExcelSaveError(std::string(), FStreamError, FStreamErrno);
  }
}

void TLmExcelWorkbook::SaveToFile(const std::string& fileName) {
  // A failure kept from flushing is raised here with the file name, before anything is written.
  if (FStreamFailed) throw TLmExcelSaveError(fileName, FStreamError, FStreamErrno);
  try {
    // Once rows have been flushed the streaming writer must finish the package; otherwise a writer
    // made here writes the whole workbook.
    if (FStream) {
      FStream->Save(fileName);
    } else {
      XlsxPackageWriter writer(*this, true);
      writer.Save(fileName);
    }
  } catch (const ZipWriteError& e) {
    throw TLmExcelSaveError(fileName, e.what(), e.SystemError());
  }
}

void TLmExcelWorkbook::Assign(const TLmExcelWorkbook& source) {
  if (&source == this) return;
  FStream.reset();
  FStreamFailed = false;
  // Styles are copied first so map can find each copy at the same index.
  Styles.Assign(source.Styles);
  ActiveSheetIdx = source.ActiveSheetIdx;
  Sheets.FItems.clear();
  // Only pointers into source.Styles are redirected; null and other styles pass unchanged.
  auto map = [&](TLmExcelStyle* style) -> TLmExcelStyle* {
    if (style && style->Owner() == &source.Styles && style->Index() >= 0 && style->Index() < Styles.Count())
      return &Styles[style->Index()];
    return style;
  };
  for (int i = 0; i < source.Sheets.Count(); ++i) {
    TLmExcelSheet& sheet = Sheets.Add();
    sheet.Assign(source.Sheets[i]);
    for (auto& group : sheet.ColGroups) group.Style = map(group.Style);
    for (auto& [y, row] : sheet.FRows) {
      row.Style = map(row.Style);
      for (auto& [x, cell] : row.FCells) cell.Style = map(cell.Style);
    }
  }
}

}  // namespace lw
