#pragma once
// A small in-memory spreadsheet model and its writer to an Office Open XML workbook (.xlsx).
// There is no reader: a workbook is built in memory, saved once with SaveToFile and freed.
//
// Ownership runs top-down: the workbook owns its sheets and styles, a sheet its column ranges
// and rows, a row its cells. Every owned object knows its owner. Cells, rows and column
// ranges point at styles that the workbook's style list owns.
//
// Typical use (the Excel export):
//   TLmExcelWorkbook book;
//   TLmExcelSheet& sheet = book.Sheets.Add();
//   TLmExcelStyle& base = book.Styles.Add();          // style 0: drives all width conversions
//   TLmExcelColGroup& col = sheet.ColGroups.emplace_back();
//   col.ColMin = col.ColMax = 1;
//   col.WidthCW = book.PxToCw(120);
//   TLmExcelCell& cell = sheet.GetCell(0, 0);
//   cell.SetValue("Name");
//   cell.Style = &base;
//   book.SaveToFile("/tmp/list.xlsx");                // throws TLmExcelSaveError

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "export/ExcelNumFmt.h"  // TLmExcelNumFmt, shared with the field model
#include "foundation/LmTypes.h"

namespace lw {

class TextMetrics;
class XlsxPackageWriter;
struct FontChoice;

/// A colour as the program's settings keep it: 0x00BBGGRR. Values with the top byte 0x80 are
/// the classic desktop system colours (index in the low byte).
using TLmExcelColor = std::uint32_t;
/// "No colour": no fill for a background; automatic (black) anywhere else.
inline constexpr TLmExcelColor ExcelColorNone = 0x1FFFFFFF;
inline constexpr TLmExcelColor ExcelColorBlack = 0x000000;
/// Composes a colour from its red, green and blue parts.
constexpr TLmExcelColor ExcelRGB(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// Enumerations: the declaration order is the numeric order.
enum TLmExcelCellValueType : std::uint8_t { evtString, evtNumber, evtBoolean };
enum TLmExcelStylePart : std::uint8_t { spFont, spFill, spBorder, spStyle };
enum TLmExcelBorderStyle : std::uint8_t {
  ebsNone, ebsHair, ebsDotted, ebsDashDotDot, ebsDashDot, ebsDashed, ebsThin,
  ebsMediumDashDotDot, ebsSlantDashDot, ebsMediumDashDot, ebsMediumDashed, ebsMedium,
  ebsThick, ebsDouble
};
enum TLmExcelHAlignment : std::uint8_t {
  haGeneral, haCenter, haCenterContinuous, haDistributed, haFill, haJustify, haLeft, haRight
};
enum TLmExcelVAlignment : std::uint8_t { vaBottom, vaCenter, vaDistributed, vaJustify, vaTop };
/// Page orientation of a printed sheet.
enum TPageOrientationEx : std::uint8_t { poeDefault, poePortrait, poeLandscape };

/// The horizontal alignment of a field's alignment: right-justified haRight, centred
/// haCenter, everything else haLeft.
TLmExcelHAlignment AlignmentToHAlignment(TAlignment alignment);

/// The built-in number-format id of a format (nfAuto 0, nfDate1 14, ...); nfUser and
/// anything unknown give 49 (text).
int ExcelNumFmtToID(TLmExcelNumFmt numFmt);

/// A save that did not complete. The destination file is then untouched: the package is
/// written to a temporary file in the destination folder and renamed into place only when it
/// is complete.
class TLmExcelSaveError : public std::runtime_error {
 public:
  /// reason: the system's or the archive writer's explanation; systemError: errno or 0.
  TLmExcelSaveError(std::string fileName, const std::string& reason, int systemError);
  const std::string& FileName() const { return FFileName; }
  int SystemError() const { return FSystemError; }

 private:
  std::string FFileName;
  int FSystemError;
};

// ---------------------------------------------------------------------------------------------
// Styles

struct TLmExcelFont {
  std::string Name = "Arial";
  int Size = 10;  ///< points
  TLmExcelColor Color = ExcelColorBlack;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;

  bool operator==(const TLmExcelFont&) const = default;
};

struct TLmExcelBorder {
  TLmExcelBorderStyle Style = ebsNone;
  TLmExcelColor Color = ExcelColorBlack;

  bool operator==(const TLmExcelBorder&) const = default;
};

struct TLmExcelBorders {
  TLmExcelBorder Left, Right, Top, Bottom;

  bool operator==(const TLmExcelBorders&) const = default;
};

class TLmExcelStyles;

class TLmExcelStyle {
 public:
  TLmExcelFont Font;
  TLmExcelColor BackgroundColor = ExcelColorNone;  ///< ExcelColorNone: no fill, else solid
  TLmExcelBorders Border;
  TLmExcelVAlignment VAlignment = vaBottom;
  TLmExcelHAlignment HAlignment = haGeneral;
  bool VAlignmentUse = false;  ///< the vertical alignment is written only when set
  bool HAlignmentUse = false;  ///< the horizontal alignment is written only when set
  bool WordWrap = false;
  TLmExcelNumFmt NumFmt = nfAuto;

  /// The user number-format code; setting a non-empty one also sets NumFmt to nfUser.
  const std::string& NumFmtMask() const { return FNumFmtMask; }
  void SetNumFmtMask(std::string mask);
  /// The id the user format got at the last save (1000, 1001, ...), 0 before.
  int NumFmtUserId() const { return FNumFmtUserId; }

  /// Position in the owning list (the style id in the package); -1 while unowned.
  int Index() const { return FIndex; }
  TLmExcelStyles* Owner() const { return FOwner; }

  /// Copies every formatting property (not the owner or index).
  void Assign(const TLmExcelStyle& source);

 private:
  friend class TLmExcelStyles;
  std::string FNumFmtMask;
  int FNumFmtUserId = 0;
  int FIndex = -1;
  TLmExcelStyles* FOwner = nullptr;
};

/// The workbook's owning list of styles; a style's position is its id.
class TLmExcelStyles {
 public:
  explicit TLmExcelStyles(class TLmExcelWorkbook* owner = nullptr) : FWorkbook(owner) {}
  TLmExcelStyles(const TLmExcelStyles&) = delete;
  TLmExcelStyles& operator=(const TLmExcelStyles&) = delete;

  /// Appends a new default style and returns it.
  TLmExcelStyle& Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  /// The style at index; throws std::out_of_range outside 0..Count()-1.
  TLmExcelStyle& operator[](int index) const;
  TLmExcelWorkbook* Workbook() const { return FWorkbook; }

  /// A new style copied from base with the mask set (which may switch it to nfUser) and
  /// then NumFmt set to numFmt; appended and returned.
  TLmExcelStyle& GetNumStyle(const TLmExcelStyle& base, TLmExcelNumFmt numFmt,
                             const std::string& numFmtMask);
  /// A new style copied from base with the font colour replaced; appended and returned.
  TLmExcelStyle& GetFontColorStyle(const TLmExcelStyle& base, TLmExcelColor fontColor);

  /// Distinct user masks in order of first use with their ids, as numbered by the last save.
  const std::vector<std::pair<std::string, int>>& UserNumFormats() const { return FUserNumFormats; }

  /// Deep copy of the source list (previous styles are dropped).
  void Assign(const TLmExcelStyles& source);
  /// Sets every style's index to its position and numbers the user masks (first use order,
  /// compared without regard to case, from 1000 on). The writer calls it before writing.
  void Renumber();

 private:
  TLmExcelWorkbook* FWorkbook;
  std::vector<std::unique_ptr<TLmExcelStyle>> FItems;
  std::vector<std::pair<std::string, int>> FUserNumFormats;
};

/// Column ranges reuse derived styles per colour (the export keeps one per field).
using TLmExcelStylesQuick = std::map<TLmExcelColor, TLmExcelStyle*>;

// ---------------------------------------------------------------------------------------------
// Cells and rows

/// A cell value: empty, text (UTF-8), number (dates are day numbers) or Boolean.
using TLmExcelValue = std::variant<std::monostate, std::string, double, bool>;

class TLmExcelRow;

class TLmExcelCell {
 public:
  TLmExcelStyle* Style = nullptr;
  /// 2 or more merges that many columns to the right / rows downwards, the cell included.
  int ColSpan = 0;
  int RowSpan = 0;

  TLmExcelCellValueType ValueType() const { return FValueType; }
  const TLmExcelValue& Value() const { return FValue; }
  bool IsEmpty() const { return std::holds_alternative<std::monostate>(FValue); }

  /// Stores a value; text gives evtString, a Boolean evtBoolean, a number evtNumber.
  void SetValue(const TLmExcelValue& value);
  void SetValue(std::string text);
  void SetValue(const char* text) { SetValue(std::string(text ? text : "")); }
  void SetValue(std::string_view text) { SetValue(std::string(text)); }
  void SetValue(bool value);
  template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
  void SetValue(T number) {
    SetNumber(static_cast<double>(number));
  }
  /// Removes the value (the cell stays, with its style).
  void Clear();

  TLmExcelRow* Row() const { return FRow; }
  /// 0-based column index.
  int Col() const { return FCol; }

  /// Copies value, type, style pointer and spans.
  void Assign(const TLmExcelCell& source);

 private:
  friend class TLmExcelRow;
  friend class XlsxPackageWriter;
  void SetNumber(double value);

  TLmExcelRow* FRow = nullptr;
  int FCol = 0;
  TLmExcelValue FValue;
  TLmExcelCellValueType FValueType = evtString;
  std::uint32_t FSharedIndex = 0;  ///< set by the writer while saving
};

class TLmExcelSheet;

class TLmExcelRow {
 public:
  using Cells = std::map<int, TLmExcelCell>;

  double HeightPt = -1.0;  ///< greater than -1: written as a custom height
  bool AutoHeight = true;  ///< the height is recomputed on save
  TLmExcelStyle* Style = nullptr;

  /// The cell at the 0-based column, created when missing.
  TLmExcelCell& GetCell(int col);
  /// The cell at the column, or nullptr.
  TLmExcelCell* FindCell(int col);
  const TLmExcelCell* FindCell(int col) const;
  /// Cells in ascending column order.
  const Cells& CellMap() const { return FCells; }
  int CellCount() const { return static_cast<int>(FCells.size()); }
  void RemoveCell(int col) { FCells.erase(col); }

  TLmExcelSheet* Sheet() const { return FSheet; }
  /// 0-based row index.
  int Index() const { return FIndex; }

  /// Copies height, flags, style pointer and (deeply) the cells.
  void Assign(const TLmExcelRow& source);

 private:
  friend class TLmExcelSheet;
  friend class TLmExcelWorkbook;
  friend class XlsxPackageWriter;
  TLmExcelSheet* FSheet = nullptr;
  int FIndex = 0;
  Cells FCells;
};

// ---------------------------------------------------------------------------------------------
// Sheets

/// A range of columns, 1-based and inclusive.
class TLmExcelColGroup {
 public:
  double WidthCW = 0.0;  ///< width in character units; -1 or less: no width written
  int ColMin = 0;
  int ColMax = -1;  ///< -1: the same as ColMin
  bool BestFitNumbers = false;
  TLmExcelStyle* Style = nullptr;

  int LastCol() const { return ColMax == -1 ? ColMin : ColMax; }
  void Assign(const TLmExcelColGroup& source) { *this = source; }
};

class TLmExcelWorkbook;

class TLmExcelSheet {
 public:
  using Rows = std::map<int, TLmExcelRow>;

  std::string Caption;  ///< empty: "Tabelle <n>"
  bool TabSelected = false;
  int PrintTileRowStart = 0;  ///< rows repeated on every printed page (1-based, both > 0)
  int PrintTileRowEnd = 0;
  TPageOrientationEx PageOrientation = poeDefault;
  std::vector<TLmExcelColGroup> ColGroups;
  double DefRowHeightPt = 15.0;
  bool RowsHaveCustomHeight = false;
  std::string ActiveCell;  ///< an A1 reference, or empty
  double DefColWidth = 0.0;
  int DefColWidthChars = 10;

  /// The cell at 0-based column x and row y, created (with its row) when missing; the same
  /// coordinates always give the same cell. Negative coordinates throw std::out_of_range, a
  /// row already written by FlushRows std::logic_error.
  TLmExcelCell& GetCell(int x, int y);
  /// The row at the 0-based index, created when missing (the same exceptions as GetCell).
  TLmExcelRow& GetRow(int y);
  TLmExcelRow* FindRow(int y);
  /// Rows in ascending index order.
  const Rows& RowMap() const { return FRows; }
  int RowCount() const { return static_cast<int>(FRows.size()); }

  /// Merged ranges (A1:C1, ...) as the last save found them.
  const std::vector<std::string>& MergeCells() const { return FMergeCells; }

  /// Writes the rows with an index below beforeRow into the package being built and frees
  /// them, so that a long sheet need not be held whole until SaveToFile. Rows are written in
  /// order and never change afterwards: GetCell and GetRow of a written row throw
  /// std::logic_error, and the sheet's own properties (views, column ranges, formats) are
  /// written with its first rows, so they must be set before. Sheets are written in order:
  /// flushing a sheet writes every earlier sheet whole and closes it.
  /// A workbook with flushed rows is finished by SaveToFile, which writes the rest; saving it
  /// again gives the same package. Throws TLmExcelSaveError (with an empty file name) when
  /// the temporary data cannot be written (a full disk); further rows are then dropped unseen
  /// and SaveToFile reports the same failure.
  void FlushRows(int beforeRow);
  /// Rows below this index have been written by FlushRows.
  int WrittenRows() const { return FWrittenRows; }

  TLmExcelWorkbook* Workbook() const { return FWorkbook; }

  /// Copies every property and (deeply) the column ranges and rows; style pointers are kept.
  void Assign(const TLmExcelSheet& source);

 private:
  friend class TLmExcelSheets;
  friend class TLmExcelWorkbook;
  friend class XlsxPackageWriter;
  TLmExcelWorkbook* FWorkbook = nullptr;
  Rows FRows;
  std::vector<std::string> FMergeCells;
  int FWrittenRows = 0;
  bool FClosed = false;  // written to its end: no row may be added
};

class TLmExcelSheets {
 public:
  explicit TLmExcelSheets(TLmExcelWorkbook* owner) : FWorkbook(owner) {}
  TLmExcelSheets(const TLmExcelSheets&) = delete;
  TLmExcelSheets& operator=(const TLmExcelSheets&) = delete;

  /// Appends a new empty sheet and returns it.
  TLmExcelSheet& Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  /// The sheet at index; throws std::out_of_range outside 0..Count()-1.
  TLmExcelSheet& operator[](int index) const;

 private:
  friend class TLmExcelWorkbook;
  TLmExcelWorkbook* FWorkbook;
  std::vector<std::unique_ptr<TLmExcelSheet>> FItems;
};

// ---------------------------------------------------------------------------------------------
// Workbook

class TLmExcelWorkbook {
 public:
  /// metrics: where text is measured; nullptr measures with the installed fonts
  /// (CreateScreenTextMetrics), created on first need.
  explicit TLmExcelWorkbook(std::shared_ptr<TextMetrics> metrics = nullptr);
  ~TLmExcelWorkbook();
  TLmExcelWorkbook(const TLmExcelWorkbook&) = delete;
  TLmExcelWorkbook& operator=(const TLmExcelWorkbook&) = delete;

  TLmExcelStyles Styles{this};
  TLmExcelSheets Sheets{this};
  int ActiveSheetIdx = 0;

  /// Raised once at the start of a save with the number of progress steps: two per row the
  /// save writes (rows written earlier by FlushRows are not counted).
  std::function<void(TLmExcelWorkbook& sender, std::int64_t progressMax)> OnProgressStart;
  /// Raised once per row when it is prepared and once when it is written. May throw to
  /// abandon the save; the exception then leaves SaveToFile and the destination is untouched
  /// (after FlushRows the workbook cannot be saved any more then).
  std::function<void(TLmExcelWorkbook& sender, std::int64_t progress)> OnProgress;

  /// Pixels to column width in characters of style 0's font, rounded to two decimals.
  /// Throws std::out_of_range when there is no style.
  double PxToCw(int px);
  /// Column width in characters to pixels (the inverse of PxToCw). Throws std::out_of_range
  /// when there is no style.
  int CwToPx(double cw);

  /// Writes the whole package to fileName, replacing an existing file only once the new one
  /// is complete (after FlushRows: the rows not yet written and the rest of the package). Throws TLmExcelSaveError when the file cannot be written, and passes on
  /// an exception thrown by the progress events; in both cases an existing file stays as it
  /// was. Throws std::logic_error for a workbook without sheets or a cell whose style belongs
  /// to another workbook. Saving twice gives the same package.
  void SaveToFile(const std::string& fileName);

  /// How many cell texts the last save had to shorten to the 32,767 characters a
  /// spreadsheet cell can hold.
  int TruncatedTextCount() const { return FTruncatedTextCount; }

  /// Copies styles and sheets deeply; style pointers into the source's styles are mapped to
  /// the copies. Rows the source has flushed are not copied; what this workbook had flushed
  /// is dropped.
  void Assign(const TLmExcelWorkbook& source);

  /// The text measurement in use (created on first call when none was given).
  TextMetrics& Metrics();
  /// Style 0's font as a measurement request.
  static FontChoice FontChoiceOf(const TLmExcelStyle& style);

 private:
  friend class XlsxPackageWriter;
  friend class TLmExcelSheet;
  int MaxDigitWidth();
  void FlushRows(TLmExcelSheet& sheet, int beforeRow);

  std::shared_ptr<TextMetrics> FMetrics;
  int FTruncatedTextCount = 0;
  /// The writer of a workbook whose rows are being flushed.
  std::unique_ptr<XlsxPackageWriter> FStream;
  /// A failure of the flushed writing, reported again by SaveToFile.
  bool FStreamFailed = false;
  std::string FStreamError;
  int FStreamErrno = 0;
};

}  // namespace lw
