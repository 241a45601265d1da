#pragma once
// TStringTable: a growable two-dimensional table of strings, the listing of a search (one row
// per file or folder) among others. Rows and cells may be absent; absent ones read as the
// caller's default.
//
// Memory: a row is one allocation holding all its cells, so a cell costs 2 bytes plus its
// text, and absent cells at the end of a row cost nothing. A row has at most MaxCols cells. A value that repeats the value the
// same column got last (the folder of consecutive file rows) is stored once and shared. Views
// returned by GetCell stay valid until the table is next changed.
//
// Rows appended with AddRow are carved from large blocks (huge pages where the system gives
// them), so filling a table of a million rows costs a few hundred page faults instead of tens
// of thousands. Such rows cannot grow in place: the first change of one moves every row of the
// blocks into an allocation of its own, block by block, and the table allocates row by row
// from then on until it is cleared.

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/BigBlocks.h"
#include "foundation/FormatSettings.h"
#include "foundation/LmTypes.h"

namespace lw {

class TCustomIniFile;

class TStringTable {
 public:
  struct RowData;  // one row's storage; opaque

  /// A read-only view of one row, or of none (operator bool false).
  class Row {
   public:
    Row() = default;
    explicit operator bool() const { return FData != nullptr; }
    /// Number of cell slots (present or absent) in the row.
    int CellCount() const;
    /// The cell's text, or `def` when the cell is absent or out of range.
    std::string_view Cell(int col, std::string_view def = {}) const;
    /// The texts of the cells `cols` into `texts` (as many), as Cell gives each: one call for
    /// the cells of a row that are read together.
    void Cells(std::span<const int> cols, std::span<std::string_view> texts) const;
    bool HasCell(int col) const;

   private:
    friend class TStringTable;
    Row(const TStringTable* table, const RowData* data) : FTable(table), FData(data) {}
    const TStringTable* FTable = nullptr;
    const RowData* FData = nullptr;
  };

  /// The most cells a row can have; cells beyond are ignored as negative indexes are.
  static constexpr int MaxCols = 4096;

  TStringTable();
  ~TStringTable();
  TStringTable(const TStringTable&) = delete;
  TStringTable& operator=(const TStringTable&) = delete;
  TStringTable(TStringTable&& other) noexcept;
  TStringTable& operator=(TStringTable&& other) noexcept;

  /// Progress while loading from INI: the row count first, then positions.
  std::function<void(std::int64_t count)> OnLoadProgressStart;
  std::function<void(std::int64_t position)> OnLoadProgress;

  /// Row quote and row separator of the whole-table CSV text (SaveToCSV, LoadFromCSV).
  char RowQuoteChar = '#';
  char RowSeparator = '|';

  /// The keys, content types, direction and null order of the last Sort.
  std::vector<int> SortColumns;
  std::vector<TContentType> SortContentTypes;
  bool SortAsc = true;
  TNullOrder SortNullOrder = noAuto;

  /// Number of row slots (present or absent).
  std::int64_t RowCount() const { return static_cast<std::int64_t>(FRows.size()); }
  /// The largest row length ever set (rows may be shorter); Clear resets it.
  int ColCount() const { return FColCount; }

  /// Stores `value` in the cell, appending absent rows up to `row` and absent cells up to
  /// `col` as needed. Negative indexes and columns from MaxCols on are ignored.
  void SetCell(int col, std::int64_t row, std::string_view value);
  /// The cell's text, or `def` when the row, the cell or the index does not exist (negative
  /// indexes included).
  std::string_view GetCell(int col, std::int64_t row, std::string_view def = {}) const;
  std::string_view GetCell(int col, const Row& row, std::string_view def = {}) const {
    return row.Cell(col, def);
  }
  bool HasCell(int col, std::int64_t row) const { return GetLine(row).HasCell(col); }
  /// The row, or none when `row` is outside the table or the row is absent.
  Row GetLine(std::int64_t row) const;

  /// Frees all rows and cells; ColCount becomes 0.
  void Clear();
  /// Clears, then copies every present row and cell of `source` (and its sort settings).
  void Assign(const TStringTable& source);
  /// Appends a row with the values in columns 0, 1, ...; returns its index.
  std::int64_t Add(std::initializer_list<std::string_view> values);
  std::int64_t Add(const std::vector<std::string>& values);
  std::int64_t Add(const std::vector<std::string_view>& values);
  /// Appends a row in one allocation: cell i holds values[i], or is absent where values[i] is
  /// empty-handed (std::nullopt). Returns the new row's index. The fast way to fill a table
  /// row by row. Bit i of `repeatsRowBefore` (i < 32) tells that values[i] is the very text
  /// the row before holds in column i (the folder of a folder's files): it is then shared
  /// without being compared.
  std::int64_t AddRow(std::span<const std::optional<std::string_view>> values,
                      std::uint32_t repeatsRowBefore = 0);
  /// Removes column `col` from every row that has it (later cells move left). A negative
  /// `col` does nothing; ColCount stays.
  void DeleteCol(int col);
  /// Removes row `row` (later rows move up); out of range does nothing.
  void DeleteRow(std::int64_t row);

  /// The first row from `firstRow` whose cell in `col` equals `value` (letter case
  /// ignored), or -1. `endReached` tells whether the last row was examined.
  std::int64_t IndexOf(std::string_view value, int col, bool& endReached,
                       std::int64_t firstRow = 0) const;
  /// The same with "contains" (letter case ignored) instead of "equals".
  std::int64_t IndexOfPart(std::string_view value, int col, bool& endReached,
                           std::int64_t firstRow = 0) const;

  /// One row as a CSV line over columns 0 .. ColCount-1 (absent cells empty): quote
  /// characters doubled; a field with the quote, the separator, CR or LF enclosed in quotes.
  /// With `canHaveLineBreaks`, backslashes are doubled, CR becomes "\n" and LF is dropped
  /// first.
  std::string LineToCSV(std::int64_t row, char sepField = ';', bool canHaveLineBreaks = false,
                        char sepText = '"') const;
  /// Splits a CSV line (fields may be quoted, quotes inside doubled) and appends it as a
  /// row; an empty text appends an empty row. Never fails: an unterminated quote takes the
  /// rest of the text. Returns the new row's index.
  std::int64_t LineFromCSV(std::string_view text, char sepField = ';', char sepText = '"');

  /// The whole table as one text: each row's CSV line quoted with RowQuoteChar where needed
  /// and joined with RowSeparator.
  std::string SaveToCSV() const;
  /// Clears, then appends every row of a SaveToCSV text.
  void LoadFromCSV(std::string_view text);

  /// Erases `section`, writes "Count" and one key per row ("0", "1", ...) with its CSV line.
  void SaveToIni(TCustomIniFile& ini, std::string_view section) const;
  /// Clears, then reads keys "0", "1", ... up to the first missing one (an empty value
  /// counts as present), reporting progress against "Count".
  void LoadFromIni(TCustomIniFile& ini, std::string_view section);

  /// Sorts the rows by the columns in order, each compared with CompareContent under its
  /// content type (ctString for keys beyond `contentTypes`), the null order and the
  /// direction. Rows equal on every key keep no particular order. Stores the settings in
  /// SortColumns, SortContentTypes, SortAsc and SortNullOrder.
  /// A key with a prefix column (prefixColumns[k] >= 0) compares the prefix cell, a "/"
  /// unless the prefix ends with one, and its own cell: a folder column and a name column
  /// compare as the file's path without the table holding every path.
  void Sort(const std::vector<int>& columns, TNullOrder nullOrder, bool ascending,
            const std::vector<TContentType>& contentTypes,
            const FormatSettings& fs = GlobalFormatSettings(),
            const std::vector<int>& prefixColumns = {});

  /// Bytes held by rows, cells and shared strings (for memory checks and benchmarks).
  std::size_t MemoryUsage() const;

 private:
  struct SharedString;
  void SetCellData(RowData*& row, int col, std::string_view value, std::uint32_t sharedIndex);
  std::uint32_t ShareValue(int col, std::string_view value, std::int64_t row, bool repeatsRowBefore);
  std::string_view SharedText(std::uint32_t index) const;
  friend class Row;

  struct RowArena;  // the blocks AddRow carves rows from
  RowData* NewRow(std::uint32_t cells, std::uint32_t dataSize);
  void FreeRow(RowData* row);
  /// Moves the rows of the blocks into allocations of their own and frees the blocks.
  void LeaveArena();

  // The row list of a large table grows in huge pages too (see AddRow).
  std::vector<RowData*, BigBlockAllocator<RowData*>> FRows;
  std::unique_ptr<RowArena> FArena;
  // Texts kept once for many cells, and texts too long for a row; never moved (views stay
  // valid) and freed by Clear.
  std::deque<std::string> FShared;
  // Per column: the row of the last value written and its shared string (if it has one),
  // for sharing repeats.
  struct LastValue {
    std::int64_t row = -1;
    std::uint32_t shared = UINT32_MAX;
    std::size_t size = 0;    ///< the value's length
    std::uint64_t head = 0;  ///< its first eight bytes (shared values have at least eight)
  };
  std::vector<LastValue> FLast;
  /// The text of a column's last value where the table keeps it (empty when that row or
  /// cell is gone).
  std::string_view LastText(const LastValue& last, int col) const;
  int FColCount = 0;
};

}  // namespace lw
