#include "foundation/StringTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <numeric>
#include <thread>

#include "foundation/BigBlocks.h"
#include "foundation/IniFile.h"
#include "foundation/NaturalCompare.h"
#include "foundation/NumberText.h"

namespace lw {

// One row in one allocation: a 16-bit head, one 16-bit end per cell slot, then the bytes of
// the cells in cell order. A cell's bytes run from the end of the slot before it (0 for the
// first) to its own end. The head holds the number of slots and, in its high bit, the mark of
// a row carved from the table's blocks, which is never freed on its own.
//
// An end with its high bit clear closes a text kept in the row itself. With the high bit set
// the cell's bytes are no text: none for an absent cell, four for the index of a text kept in
// the table's shared strings. A row of eight short cells so takes 18 bytes besides its texts.
// The bytes of a row never exceed kMaxRowData, so every end fits 15 bits: the texts kept in a
// row are limited to kMaxInlineData together (further ones go to the shared strings), which
// leaves room for a shared index in each of at most MaxCols slots.
struct TStringTable::RowData {
  std::uint16_t head;
};

// Blocks that AddRow carves rows from, one after the other: 64 KiB first, doubling up to
// 2 MiB, then blocks of 2 MiB backed by huge pages (BigBlocks.h). Filling a large table then
// costs a page fault per 2 MiB instead of one per 4 KiB (page faults are what filling a
// listing of a million rows spends most of its allocation time on).
struct TStringTable::RowArena {
  struct Block {
    char* data = nullptr;
    std::size_t size = 0;
  };
  std::vector<Block> blocks;
  std::size_t used = 0;  // bytes taken from blocks.back()
  bool closed = false;   // rows are allocated one by one again

  ~RowArena() { Release(); }

  void Release() {
    for (Block& b : blocks) FreeBigBlock(b.data);
    blocks.clear();
    used = 0;
  }

  void* Allocate(std::size_t bytes);
};

namespace {

using RowData = TStringTable::RowData;

constexpr std::uint16_t kArenaBit = 0x8000;  // in the head
constexpr std::uint16_t kRefBit = 0x8000;    // in an end: the cell's bytes are no text
constexpr std::uint16_t kEndMask = 0x7FFF;
constexpr std::size_t kMaxRowData = 0x7FFF;
constexpr std::size_t kMaxCells = TStringTable::MaxCols;
// A shared text's index in a row.
constexpr std::size_t kRefBytes = sizeof(std::uint32_t);
constexpr std::size_t kMaxInlineData = kMaxRowData - kMaxCells * kRefBytes;
static_assert(kMaxCells * kRefBytes < kMaxRowData, "a row must have room for its references");
// Values shorter than this are never shared: the reference would not save anything.
constexpr std::size_t kMinSharedLength = 8;
constexpr std::uint32_t kNotShared = UINT32_MAX;
// Tables shorter than this are sorted on the calling thread alone.
constexpr std::size_t kParallelSortMinRows = 20000;

// Equal texts; most texts compared for sharing (names, dates) differ in their first eight
// bytes, which are compared without a call.
bool EqualBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() >= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data(), 8);
    std::memcpy(&y, b.data(), 8);
    if (x != y) return false;
  }
  return a == b;
}

std::uint32_t CountOf(const RowData* r) { return r->head & ~kArenaBit; }
bool InArena(const RowData* r) { return (r->head & kArenaBit) != 0; }
std::uint16_t* Ends(RowData* r) { return reinterpret_cast<std::uint16_t*>(r + 1); }
const std::uint16_t* Ends(const RowData* r) { return reinterpret_cast<const std::uint16_t*>(r + 1); }
char* DataOf(RowData* r) { return reinterpret_cast<char*>(Ends(r) + CountOf(r)); }
const char* DataOf(const RowData* r) { return reinterpret_cast<const char*>(Ends(r) + CountOf(r)); }
std::size_t DataSizeOf(const RowData* r) {
  const std::uint32_t n = CountOf(r);
  return n == 0 ? 0 : Ends(r)[n - 1] & kEndMask;
}
std::size_t RowBytes(std::uint32_t cells, std::size_t dataSize) {
  return sizeof(RowData) + cells * sizeof(std::uint16_t) + dataSize;
}
std::size_t RowBytes(const RowData* r) { return RowBytes(CountOf(r), DataSizeOf(r)); }

// One cell slot of a row: where its bytes are and whether they are a text.
struct Slot {
  std::uint32_t begin, end;
  bool ref;
  bool Absent() const { return ref && begin == end; }
  std::uint32_t Bytes() const { return end - begin; }
};
Slot SlotOf(const RowData* r, std::uint32_t i) {
  const std::uint16_t* e = Ends(r);
  const std::uint32_t begin = i == 0 ? 0u : static_cast<std::uint32_t>(e[i - 1] & kEndMask);
  return {begin, static_cast<std::uint32_t>(e[i] & kEndMask), (e[i] & kRefBit) != 0};
}
std::uint32_t SharedIndexOf(const RowData* r, const Slot& s) {
  std::uint32_t index;
  std::memcpy(&index, DataOf(r) + s.begin, sizeof index);
  return index;
}

// Copies a cell's text. Most are a few bytes (a size, a date, a name): those are copied with
// two overlapping loads and stores instead of a call.
inline void CopyBytes(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n > 0 && n < 4) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  } else if (n > 16) {
    std::memcpy(to, from, n);
  }
}

// Fills the slots of a new row one after the other (its head set).
class RowWriter {
 public:
  explicit RowWriter(RowData* r) : FEnds(Ends(r)), FData(DataOf(r)) {}
  void Absent() { FEnds[FSlot++] = End(kRefBit); }
  void Text(std::string_view v) {
    CopyBytes(FData + FOffset, v.data(), v.size());
    FOffset += v.size();
    FEnds[FSlot++] = End(0);
  }
  void Shared(std::uint32_t index) {
    std::memcpy(FData + FOffset, &index, sizeof index);
    FOffset += sizeof index;
    FEnds[FSlot++] = End(kRefBit);
  }
  /// Slot `i` of another row as it is.
  void Copy(const RowData* from, std::uint32_t i) {
    const Slot s = SlotOf(from, i);
    if (s.Bytes() != 0) std::memcpy(FData + FOffset, DataOf(from) + s.begin, s.Bytes());
    FOffset += s.Bytes();
    FEnds[FSlot++] = End(s.ref ? kRefBit : 0);
  }

 private:
  std::uint16_t End(std::uint16_t flag) const { return static_cast<std::uint16_t>(FOffset | flag); }
  std::uint16_t* FEnds;
  char* FData;
  std::size_t FOffset = 0;
  std::uint32_t FSlot = 0;
};

RowData* AllocRow(std::uint32_t cells, std::size_t dataSize) {
  void* p = std::malloc(RowBytes(cells, dataSize));
  if (!p) throw std::bad_alloc();
  RowData* r = static_cast<RowData*>(p);
  r->head = static_cast<std::uint16_t>(cells);
  return r;
}

RowData* CopyRow(const RowData* r) {
  if (!r) return nullptr;
  RowData* copy = AllocRow(CountOf(r), DataSizeOf(r));
  std::memcpy(copy, r, RowBytes(r));
  copy->head = static_cast<std::uint16_t>(CountOf(r));
  return copy;
}

constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kHugeBlock = kHugePageSize;
// Rows appended before the row list is kept in huge pages.
constexpr std::size_t kRowsBeforeHugeList = 16384;
// Larger rows (rare: long texts) get an allocation of their own.
constexpr std::size_t kMaxArenaRow = 4096;

// Splits one CSV line: fields may be enclosed in `quote`, a quote inside such a field doubled;
// text after the closing quote up to the separator is kept as it is. An unterminated quote
// takes the rest of the text. An empty text has no fields.
std::vector<std::string> SplitCsv(std::string_view text, char sep, char quote) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  std::size_t i = 0;
  const std::size_t n = text.size();
  for (;;) {
    std::string field;
    if (i < n && text[i] == quote) {
      ++i;
      while (i < n) {
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            field += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    }
    const std::size_t end = text.find(sep, i);
    const std::size_t stop = end == std::string_view::npos ? n : end;
    field.append(text.substr(i, stop - i));
    fields.push_back(std::move(field));
    if (end == std::string_view::npos) break;
    i = end + 1;
  }
  return fields;
}

// One CSV field: quote characters doubled, enclosed in quotes when it holds the quote, the
// separator, CR or LF (or, with `quoteBlanks`, begins or ends with a blank).
void AppendCsvField(std::string& out, std::string_view text, char sep, char quote,
                    bool quoteBlanks) {
  bool needQuote = false;
  for (const char c : text)
    if (c == quote || c == sep || c == '\r' || c == '\n') {
      needQuote = true;
      break;
    }
  if (quoteBlanks && !text.empty() &&
      (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t'))
    needQuote = true;
  if (!needQuote) {
    out.append(text);
    return;
  }
  out += quote;
  for (const char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
  out += quote;
}

}  // namespace

void* TStringTable::RowArena::Allocate(std::size_t bytes) {
  // Rows are read 16 bits at a time: two-byte steps keep them aligned.
  bytes = (bytes + 1) & ~std::size_t{1};
  if (blocks.empty() || used + bytes > blocks.back().size) {
    const std::size_t size = blocks.empty() ? kFirstBlock : std::min(kHugeBlock, blocks.back().size * 2);
    void* p = AllocateBigBlock(size);
    blocks.push_back({static_cast<char*>(p), size});
    used = 0;
  }
  void* p = blocks.back().data + used;
  used += bytes;
  return p;
}

RowData* TStringTable::NewRow(std::uint32_t cells, std::uint32_t dataSize) {
  const std::size_t bytes = RowBytes(cells, dataSize);
  if (!FArena) FArena = std::make_unique<RowArena>();
  if (FArena->closed || bytes > kMaxArenaRow) return AllocRow(cells, dataSize);
  RowData* r = static_cast<RowData*>(FArena->Allocate(bytes));
  r->head = static_cast<std::uint16_t>(cells | kArenaBit);
  return r;
}

void TStringTable::FreeRow(RowData* row) {
  if (row && !InArena(row)) std::free(row);
}

void TStringTable::LeaveArena() {
  if (!FArena || FArena->closed) return;
  FArena->closed = true;
  // The rows in the order of their addresses, so that each block is freed as soon as its
  // rows have moved: memory grows by one block at most.
  auto address = [](const RowData* r) { return reinterpret_cast<std::uintptr_t>(r); };
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i] && InArena(FRows[i])) order.push_back(i);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return address(FRows[a]) < address(FRows[b]); });
  std::vector<RowArena::Block*> blocks;
  for (RowArena::Block& b : FArena->blocks) blocks.push_back(&b);
  std::sort(blocks.begin(), blocks.end(), [&](const RowArena::Block* a, const RowArena::Block* b) {
    return reinterpret_cast<std::uintptr_t>(a->data) < reinterpret_cast<std::uintptr_t>(b->data);
  });
  std::size_t next = 0;
  auto freeBlocksBelow = [&](std::uintptr_t limit) {
    while (next < blocks.size() &&
           reinterpret_cast<std::uintptr_t>(blocks[next]->data) + blocks[next]->size <= limit) {
      FreeBigBlock(blocks[next]->data);
      blocks[next]->data = nullptr;
      ++next;
    }
  };
  for (const std::size_t i : order) {
    freeBlocksBelow(address(FRows[i]));
    FRows[i] = CopyRow(FRows[i]);
  }
  FArena->Release();
}

// --- Row view

int TStringTable::Row::CellCount() const {
  return FData ? static_cast<int>(CountOf(FData)) : 0;
}

bool TStringTable::Row::HasCell(int col) const {
  return FData && col >= 0 && static_cast<std::uint32_t>(col) < CountOf(FData) &&
         !SlotOf(FData, static_cast<std::uint32_t>(col)).Absent();
}

std::string_view TStringTable::Row::Cell(int col, std::string_view def) const {
  if (!FData || col < 0 || static_cast<std::uint32_t>(col) >= CountOf(FData)) return def;
  const Slot s = SlotOf(FData, static_cast<std::uint32_t>(col));
  if (!s.ref) return std::string_view(DataOf(FData) + s.begin, s.Bytes());
  if (s.begin == s.end) return def;
  return FTable->SharedText(SharedIndexOf(FData, s));
}

void TStringTable::Row::Cells(std::span<const int> cols, std::span<std::string_view> texts) const {
  const std::uint32_t count = FData ? CountOf(FData) : 0;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    // Cell's steps without a call per cell; a negative column is out of range as well.
    const auto col = static_cast<std::uint32_t>(cols[i]);
    const Slot s = col < count ? SlotOf(FData, col) : Slot{0, 0, true};
    texts[i] = !s.ref ? std::string_view(DataOf(FData) + s.begin, s.Bytes())
               : s.begin == s.end ? std::string_view()
                                  : FTable->SharedText(SharedIndexOf(FData, s));
  }
}

// --- construction

TStringTable::TStringTable() = default;

TStringTable::~TStringTable() {
  for (RowData* r : FRows) FreeRow(r);
}

TStringTable::TStringTable(TStringTable&& other) noexcept { *this = std::move(other); }

TStringTable& TStringTable::operator=(TStringTable&& other) noexcept {
  if (this == &other) return *this;
  for (RowData* r : FRows) FreeRow(r);
  FRows = std::move(other.FRows);
  FArena = std::move(other.FArena);
  FShared = std::move(other.FShared);
  FLast = std::move(other.FLast);
  FColCount = other.FColCount;
  OnLoadProgressStart = std::move(other.OnLoadProgressStart);
  OnLoadProgress = std::move(other.OnLoadProgress);
  RowQuoteChar = other.RowQuoteChar;
  RowSeparator = other.RowSeparator;
  SortColumns = std::move(other.SortColumns);
  SortContentTypes = std::move(other.SortContentTypes);
  SortAsc = other.SortAsc;
  SortNullOrder = other.SortNullOrder;
  other.FRows.clear();
  other.FShared.clear();
  other.FLast.clear();
  other.FColCount = 0;
  return *this;
}

std::string_view TStringTable::SharedText(std::uint32_t index) const { return FShared[index]; }

// --- cells

std::string_view TStringTable::LastText(const LastValue& last, int col) const {
  if (last.shared != kNotShared) return FShared[last.shared];
  if (static_cast<std::uint64_t>(last.row) >= FRows.size()) return {};
  const RowData* r = FRows[static_cast<std::size_t>(last.row)];
  if (!r || static_cast<std::uint32_t>(col) >= CountOf(r)) return {};
  const Slot s = SlotOf(r, static_cast<std::uint32_t>(col));
  if (!s.ref) return std::string_view(DataOf(r) + s.begin, s.Bytes());
  if (s.begin == s.end) return {};
  return FShared[SharedIndexOf(r, s)];
}

std::uint32_t TStringTable::ShareValue(int col, std::string_view value, std::int64_t row,
                                      bool repeatsRowBefore) {
  if (value.size() < kMinSharedLength) return kNotShared;
  if (FLast.size() <= static_cast<std::size_t>(col)) FLast.resize(static_cast<std::size_t>(col) + 1);
  LastValue& last = FLast[static_cast<std::size_t>(col)];
  // The last value is read where it is kept (its shared string, or its row's cell) rather
  // than copied for every cell. Should that row have changed meanwhile, a text that matches
  // is still the very value to share: the shared string is made of `value` itself. A caller
  // that knows the value repeats the row before spares the comparison. The length and the
  // first eight bytes of the last value, kept with it, tell most differing values (names,
  // dates, times of consecutive files) without looking at its row.
  std::uint64_t head;
  std::memcpy(&head, value.data(), sizeof head);
  const bool repeats = repeatsRowBefore && last.row >= 0 && last.row == row - 1;
  const bool mayRepeat = last.row >= 0 && last.row != row && last.size == value.size() && last.head == head;
  last.size = value.size();
  last.head = head;
  if (repeats || (mayRepeat && EqualBytes(LastText(last, col), value))) {
    if (last.shared == kNotShared) {
      if (FShared.size() >= kNotShared - 1) return kNotShared;
      FShared.emplace_back(value);
      last.shared = static_cast<std::uint32_t>(FShared.size() - 1);
    }
    last.row = row;
    return last.shared;
  }
  last.row = row;
  last.shared = kNotShared;
  return kNotShared;
}

void TStringTable::SetCellData(RowData*& row, int col, std::string_view value,
                               std::uint32_t sharedIndex) {
  const std::uint32_t ucol = static_cast<std::uint32_t>(col);
  const std::uint32_t oldCount = row ? CountOf(row) : 0;
  const std::uint32_t newCount = std::max(oldCount, ucol + 1);
  const std::size_t oldData = row ? DataSizeOf(row) : 0;
  const std::size_t otherData = oldData - (ucol < oldCount ? SlotOf(row, ucol).Bytes() : 0);

  // Texts that do not fit the row go to the shared strings.
  if (sharedIndex == kNotShared && otherData + value.size() > kMaxInlineData) {
    FShared.emplace_back(value);
    sharedIndex = static_cast<std::uint32_t>(FShared.size() - 1);
  }
  const bool inlineValue = sharedIndex == kNotShared;
  const std::size_t cellBytes = inlineValue ? value.size() : kRefBytes;

  // Appending a cell behind the last one: grow the row in place.
  if (ucol >= oldCount) {
    const std::uint32_t added = newCount - oldCount;
    void* p = std::realloc(row, RowBytes(newCount, oldData + cellBytes));
    if (!p) throw std::bad_alloc();
    RowData* r = static_cast<RowData*>(p);
    char* oldDataPtr = reinterpret_cast<char*>(Ends(r) + oldCount);
    std::memmove(oldDataPtr + added * sizeof(std::uint16_t), oldDataPtr, oldData);
    r->head = static_cast<std::uint16_t>(newCount);
    std::uint16_t* ends = Ends(r);
    for (std::uint32_t i = oldCount; i < ucol; ++i) ends[i] = static_cast<std::uint16_t>(oldData | kRefBit);
    char* out = DataOf(r) + oldData;
    if (inlineValue) {
      if (!value.empty()) std::memcpy(out, value.data(), value.size());
      ends[ucol] = static_cast<std::uint16_t>(oldData + cellBytes);
    } else {
      std::memcpy(out, &sharedIndex, kRefBytes);
      ends[ucol] = static_cast<std::uint16_t>((oldData + cellBytes) | kRefBit);
    }
    row = r;
    return;
  }

  // Replacing a cell: rebuild the row.
  RowData* r = AllocRow(newCount, otherData + cellBytes);
  RowWriter out(r);
  for (std::uint32_t i = 0; i < newCount; ++i) {
    if (i != ucol) out.Copy(row, i);
    else if (inlineValue) out.Text(value);
    else out.Shared(sharedIndex);
  }
  FreeRow(row);
  row = r;
}

void TStringTable::SetCell(int col, std::int64_t row, std::string_view value) {
  if (col < 0 || col >= MaxCols || row < 0) return;
  if (static_cast<std::uint64_t>(row) >= FRows.size())
    FRows.resize(static_cast<std::size_t>(row) + 1, nullptr);
  // A view into the row being changed would not survive the change.
  std::string copy;
  if (const RowData* r = FRows[static_cast<std::size_t>(row)]; r && InArena(r)) {
    // Rows of the blocks cannot grow: all of them move out first, which may move the text
    // `value` looks at too.
    copy.assign(value);
    value = copy;
    LeaveArena();
  } else if (r) {
    const char* begin = reinterpret_cast<const char*>(r);
    if (std::less_equal<const char*>()(begin, value.data()) &&
        std::less<const char*>()(value.data(), begin + RowBytes(r))) {
      copy.assign(value);
      value = copy;
    }
  }
  const std::uint32_t shared = ShareValue(col, value, row, false);
  SetCellData(FRows[static_cast<std::size_t>(row)], col, value, shared);
  if (col + 1 > FColCount) FColCount = col + 1;
}

std::string_view TStringTable::GetCell(int col, std::int64_t row, std::string_view def) const {
  return GetLine(row).Cell(col, def);
}

TStringTable::Row TStringTable::GetLine(std::int64_t row) const {
  if (row < 0 || static_cast<std::uint64_t>(row) >= FRows.size()) return Row();
  const RowData* r = FRows[static_cast<std::size_t>(row)];
  return r ? Row(this, r) : Row();
}

void TStringTable::Clear() {
  for (RowData* r : FRows) FreeRow(r);
  decltype(FRows)().swap(FRows);
  FArena.reset();
  std::deque<std::string>().swap(FShared);
  FLast.clear();
  FColCount = 0;
}

void TStringTable::Assign(const TStringTable& source) {
  if (&source == this) return;
  Clear();
  FRows.reserve(source.FRows.size());
  for (const RowData* r : source.FRows) FRows.push_back(CopyRow(r));
  FShared = source.FShared;
  FColCount = source.FColCount;
  SortColumns = source.SortColumns;
  SortContentTypes = source.SortContentTypes;
  SortAsc = source.SortAsc;
  SortNullOrder = source.SortNullOrder;
}

std::int64_t TStringTable::Add(std::initializer_list<std::string_view> values) {
  return Add(std::vector<std::string_view>(values));
}

std::int64_t TStringTable::Add(const std::vector<std::string>& values) {
  return Add(std::vector<std::string_view>(values.begin(), values.end()));
}

std::int64_t TStringTable::Add(const std::vector<std::string_view>& values) {
  const std::int64_t row = RowCount();
  FRows.push_back(AllocRow(0, 0));
  for (std::size_t i = 0; i < values.size(); ++i) SetCell(static_cast<int>(i), row, values[i]);
  return row;
}

std::int64_t TStringTable::AddRow(std::span<const std::optional<std::string_view>> values,
                                  std::uint32_t repeatsRowBefore) {
  const std::int64_t row = RowCount();
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(values.size(), kMaxCells));
  // Where each cell goes: absent, a shared string (its index), or the row's own data.
  constexpr std::uint32_t kCellAbsent = kNotShared;
  constexpr std::uint32_t kCellInline = kNotShared - 1;  // above every shared index
  std::uint32_t stackPlaces[32];
  std::vector<std::uint32_t> heapPlaces;
  std::uint32_t* places = stackPlaces;
  if (count > 32) {
    heapPlaces.resize(count);
    places = heapPlaces.data();
  }
  std::size_t inlineData = 0, data = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!values[i]) {
      places[i] = kCellAbsent;
      continue;
    }
    const std::string_view v = *values[i];
    const bool repeats = i < 32 && (repeatsRowBefore >> i & 1u) != 0;
    // Short values are never shared (ShareValue's first test, made here without a call).
    std::uint32_t sharedIndex =
        v.size() < kMinSharedLength ? kNotShared : ShareValue(static_cast<int>(i), v, row, repeats);
    if (sharedIndex == kNotShared && inlineData + v.size() > kMaxInlineData) {
      FShared.emplace_back(v);
      sharedIndex = static_cast<std::uint32_t>(FShared.size() - 1);
    }
    if (sharedIndex == kNotShared) {
      places[i] = kCellInline;
      inlineData += v.size();
      data += v.size();
    } else {
      places[i] = sharedIndex;
      data += kRefBytes;
    }
  }
  if (FRows.size() == FRows.capacity() && FRows.size() >= kRowsBeforeHugeList) {
    // Past a few thousand rows the list grows by whole huge pages: doubling it through
    // fresh 4 KiB pages faulted in one by one cost more than the copies.
    const std::size_t perPage = kHugePageSize / sizeof(RowData*);
    FRows.reserve((FRows.size() * 2 + perPage - 1) / perPage * perPage);
  }
  RowData* r = NewRow(count, static_cast<std::uint32_t>(data));
  RowWriter out(r);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (places[i] == kCellAbsent) out.Absent();
    else if (places[i] == kCellInline) out.Text(*values[i]);
    else out.Shared(places[i]);
  }
  FRows.push_back(r);
  if (static_cast<int>(count) > FColCount) FColCount = static_cast<int>(count);
  return row;
}

void TStringTable::DeleteCol(int col) {
  if (col < 0) return;
  LeaveArena();  // rare; the rows are rebuilt anyway
  const std::uint32_t ucol = static_cast<std::uint32_t>(col);
  for (RowData*& r : FRows) {
    if (!r || CountOf(r) <= ucol) continue;
    RowData* n = AllocRow(CountOf(r) - 1, DataSizeOf(r) - SlotOf(r, ucol).Bytes());
    RowWriter out(n);
    for (std::uint32_t i = 0; i < CountOf(r); ++i)
      if (i != ucol) out.Copy(r, i);
    FreeRow(r);
    r = n;
  }
  if (static_cast<std::size_t>(col) < FLast.size()) FLast.erase(FLast.begin() + col);
}

void TStringTable::DeleteRow(std::int64_t row) {
  if (row < 0 || static_cast<std::uint64_t>(row) >= FRows.size()) return;
  FreeRow(FRows[static_cast<std::size_t>(row)]);
  FRows.erase(FRows.begin() + row);
  // The rows behind it moved: the last values' rows no longer say where they are.
  FLast.clear();
}

// --- searching

std::int64_t TStringTable::IndexOf(std::string_view value, int col, bool& endReached,
                                   std::int64_t firstRow) const {
  endReached = true;
  const std::int64_t count = RowCount();
  for (std::int64_t r = std::max<std::int64_t>(firstRow, 0); r < count; ++r)
    if (SameText(GetCell(col, r), value)) {
      endReached = r == count - 1;
      return r;
    }
  return -1;
}

std::int64_t TStringTable::IndexOfPart(std::string_view value, int col, bool& endReached,
                                       std::int64_t firstRow) const {
  endReached = true;
  const std::string needle = FoldCase(value);
  const std::int64_t count = RowCount();
  for (std::int64_t r = std::max<std::int64_t>(firstRow, 0); r < count; ++r)
    if (FoldCase(GetCell(col, r)).find(needle) != std::string::npos) {
      endReached = r == count - 1;
      return r;
    }
  return -1;
}

// --- CSV

namespace {

std::string LineBreaksEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\n";
    else if (c != '\n')
      out += c;
  }
  return out;
}

std::string RowToCsv(const TStringTable& table, std::int64_t row, char sep, bool lineBreaks,
                     char quote, bool quoteBlanks) {
  std::string out;
  const TStringTable::Row line = table.GetLine(row);
  for (int c = 0; c < table.ColCount(); ++c) {
    if (c > 0) out += sep;
    const std::string_view text = line.Cell(c);
    if (lineBreaks)
      AppendCsvField(out, LineBreaksEscaped(text), sep, quote, quoteBlanks);
    else
      AppendCsvField(out, text, sep, quote, quoteBlanks);
  }
  return out;
}

}  // namespace

std::string TStringTable::LineToCSV(std::int64_t row, char sepField, bool canHaveLineBreaks,
                                    char sepText) const {
  return RowToCsv(*this, row, sepField, canHaveLineBreaks, sepText, false);
}

std::int64_t TStringTable::LineFromCSV(std::string_view text, char sepField, char sepText) {
  const std::vector<std::string> fields = SplitCsv(text, sepField, sepText);
  return Add(fields);
}

std::string TStringTable::SaveToCSV() const {
  std::string out;
  for (std::int64_t r = 0; r < RowCount(); ++r) {
    if (r > 0) out += RowSeparator;
    AppendCsvField(out, LineToCSV(r), RowSeparator, RowQuoteChar, false);
  }
  return out;
}

void TStringTable::LoadFromCSV(std::string_view text) {
  Clear();
  for (const std::string& line : SplitCsv(text, RowSeparator, RowQuoteChar)) LineFromCSV(line);
}

// --- INI

void TStringTable::SaveToIni(TCustomIniFile& ini, std::string_view section) const {
  ini.EraseSection(section);
  ini.WriteString(section, "Count", std::to_string(RowCount()));
  // INI values lose blanks at their ends, so fields beginning or ending with one are quoted.
  for (std::int64_t r = 0; r < RowCount(); ++r)
    ini.WriteString(section, std::to_string(r), RowToCsv(*this, r, ';', false, '"', true));
}

void TStringTable::LoadFromIni(TCustomIniFile& ini, std::string_view section) {
  Clear();
  const std::int64_t count =
      std::max<std::int64_t>(StrToInt64Def(ini.ReadString(section, "Count", "0"), 0), 0);
  if (OnLoadProgressStart) OnLoadProgressStart(count);
  for (std::int64_t r = 0;; ++r) {
    const std::string key = std::to_string(r);
    if (!ini.ValueExists(section, key)) break;
    if (OnLoadProgress && r < count && (r * 100 / count) % 10 == 0) OnLoadProgress(r);
    LineFromCSV(ini.ReadString(section, key, ""));
  }
  if (OnLoadProgress) OnLoadProgress(count);
}

// --- sorting

void TStringTable::Sort(const std::vector<int>& columns, TNullOrder nullOrder, bool ascending,
                        const std::vector<TContentType>& contentTypes, const FormatSettings& fs,
                        const std::vector<int>& prefixColumns) {
  SortColumns = columns;
  SortContentTypes = contentTypes;
  SortAsc = ascending;
  SortNullOrder = nullOrder;
  const std::size_t n = FRows.size();
  if (n < 2 || columns.empty()) return;

  // The text a key compares: its cell, or the prefix column's cell, a "/" unless the prefix
  // ends with one, and the cell (a folder and a name compare as the file's path).
  auto keyText = [&](std::size_t k, std::uint32_t row, std::string& buffer) -> std::string_view {
    const std::string_view cell = GetCell(columns[k], row);
    const int prefixCol = k < prefixColumns.size() ? prefixColumns[k] : -1;
    if (prefixCol < 0) return cell;
    const std::string_view prefix = GetCell(prefixCol, row);
    buffer.assign(prefix);
    if (buffer.empty() || buffer.back() != '/') buffer += '/';
    buffer += cell;
    return buffer;
  };

  // The first key gets one 64-bit number per row: the value itself for numbers and dates,
  // the first eight bytes of the natural-order key for texts. Texts also keep their whole key
  // in one buffer (consecutive equal cells, such as the folder of a folder's files, share
  // theirs); only texts with equal keys are compared again in full. Further keys only break
  // ties, so they are compared on demand instead of being prepared for every row.
  //
  // A first key with a prefix column (a path from folder and name) keeps the two parts' keys
  // apart: the natural key of "folder/" followed by the name's is the key of the whole path
  // (a digit run never crosses the "/"), and the folder's part is kept once for all the
  // consecutive rows of one folder instead of once per row.
  const TContentType firstType = !contentTypes.empty() ? contentTypes[0] : ctString;
  const bool firstIsText = ComparesAsText(firstType);
  const int firstPrefixCol = !prefixColumns.empty() ? prefixColumns[0] : -1;
  const bool splitKeys = firstIsText && firstPrefixCol >= 0;
  // The arrays of one number per row live in huge pages: a first touch of 4 KiB pages would
  // cost more than the keys' preparation.
  using Numbers = std::vector<std::uint64_t, BigBlockAllocator<std::uint64_t>>;
  Numbers values(n);
  using KeyBuffer = std::basic_string<char, std::char_traits<char>, BigBlockAllocator<char>>;
  KeyBuffer keyBytes;
  Numbers spans;        // offset << 24 | length of each row's key
  Numbers prefixSpans;  // the same for the prefix part (splitKeys)
  std::string text;
  if (firstIsText) {
    spans.resize(n);
    if (splitKeys) prefixSpans.resize(n);
    // Natural keys are about as long as their texts: one estimate saves the copies of a
    // growing buffer, the largest single allocation of a big sort.
    std::size_t estimate = 0;
    std::string_view lastPrefix;
    bool haveLastPrefix = false;
    for (std::size_t r = 0; r < n; ++r) {
      if (!splitKeys) {
        estimate += keyText(0, static_cast<std::uint32_t>(r), text).size() + 2;
        continue;
      }
      estimate += GetCell(columns[0], static_cast<std::int64_t>(r)).size() + 2;
      const std::string_view prefix = GetCell(firstPrefixCol, static_cast<std::int64_t>(r));
      if (!haveLastPrefix || prefix != lastPrefix) estimate += prefix.size() + 3;
      lastPrefix = prefix;
      haveLastPrefix = true;
    }
    keyBytes.reserve(estimate + estimate / 8);
  }
  auto spanOf = [](std::size_t offset, std::size_t length) {
    return (static_cast<std::uint64_t>(offset) << 24) | std::min<std::size_t>(length, 0xFFFFFF);
  };
  auto keyAt = [&](std::uint64_t span) {
    return std::string_view(keyBytes).substr(span >> 24, span & 0xFFFFFF);
  };
  auto firstBytes = [](std::string_view a, std::string_view b) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      const unsigned byte = i < a.size() ? static_cast<unsigned char>(a[i])
                            : i - a.size() < b.size() ? static_cast<unsigned char>(b[i - a.size()])
                                                      : 0u;
      prefix = (prefix << 8) | byte;
    }
    return prefix;
  };
  // The keys of rows [begin, end) appended to `out`, their spans relative to `out`.
  auto prepareRows = [&](std::size_t begin, std::size_t end, KeyBuffer& out) {
    std::string rowText, previousText, previousPrefix, scratch;
    bool havePrevious = false, havePreviousPrefix = false;
    auto append = [&](std::string_view keyOf) {
      scratch.clear();
      AppendNaturalKey(scratch, keyOf);
      out.append(scratch);
    };
    for (std::size_t r = begin; r < end; ++r) {
      if (splitKeys) {
        const std::string_view prefix = GetCell(firstPrefixCol, static_cast<std::int64_t>(r));
        if (!havePreviousPrefix || prefix != previousPrefix) {
          const std::size_t offset = out.size();
          rowText.assign(prefix);
          if (rowText.empty() || rowText.back() != '/') rowText += '/';
          append(rowText);
          prefixSpans[r] = spanOf(offset, out.size() - offset);
          previousPrefix.assign(prefix);
          havePreviousPrefix = true;
        } else {
          prefixSpans[r] = prefixSpans[r - 1];
        }
        const std::size_t offset = out.size();
        append(GetCell(columns[0], static_cast<std::int64_t>(r)));
        spans[r] = spanOf(offset, out.size() - offset);
        continue;
      }
      const std::string_view cell = keyText(0, static_cast<std::uint32_t>(r), rowText);
      if (!firstIsText) {
        values[r] = ContentSortKey(cell, firstType, nullOrder, ascending, fs);
        continue;
      }
      if (havePrevious && cell == previousText) {
        spans[r] = spans[r - 1];
        continue;
      }
      const std::size_t offset = out.size();
      append(cell);
      spans[r] = spanOf(offset, out.size() - offset);
      previousText.assign(cell);
      havePrevious = true;
    }
  };
  const unsigned cores = std::thread::hardware_concurrency();
  if (firstIsText && cores > 1 && n >= kParallelSortMinRows) {
    // A big table's text keys are prepared in two halves on two threads; the second half's
    // keys then follow the first half's in the one buffer.
    const std::size_t half = n / 2;
    KeyBuffer second;
    second.reserve(keyBytes.capacity() / 2);
    std::exception_ptr failed;
    std::thread helper([&] {
      try {
        prepareRows(half, n, second);
      } catch (...) {
        failed = std::current_exception();
      }
    });
    try {
      prepareRows(0, half, keyBytes);
    } catch (...) {
      helper.join();
      throw;
    }
    helper.join();
    if (failed) std::rethrow_exception(failed);
    const std::uint64_t shift = static_cast<std::uint64_t>(keyBytes.size()) << 24;
    keyBytes.append(second);
    for (std::size_t r = half; r < n; ++r) {
      spans[r] += shift;
      if (splitKeys) prefixSpans[r] += shift;
    }
  } else {
    prepareRows(0, n, keyBytes);
  }
  if (firstIsText) {
    // The eight bytes of a text key that go into its number are taken behind what all keys
    // have in common (the chosen folder of every path): from the start, the numbers of a
    // listing by path would all be equal, and every comparison would go to the keys in full.
    std::size_t common = SIZE_MAX;
    std::string_view first;
    for (std::size_t r = 0; r < n && common > 0; ++r) {
      const std::string_view key = keyAt(splitKeys ? prefixSpans[r] : spans[r]);
      if (r == 0) {
        first = key;
        common = key.size();
        continue;
      }
      if (splitKeys ? prefixSpans[r] == prefixSpans[r - 1] : spans[r] == spans[r - 1]) continue;
      std::size_t i = 0;
      const std::size_t limit = std::min(common, key.size());
      while (i < limit && key[i] == first[i]) ++i;
      common = i;
    }
    if (common == SIZE_MAX) common = 0;
    for (std::size_t r = 0; r < n; ++r) {
      if (splitKeys)
        values[r] = firstBytes(keyAt(prefixSpans[r]).substr(common), keyAt(spans[r]));
      else
        values[r] = firstBytes(keyAt(spans[r]).substr(common), {});
    }
  }

  // Bytewise comparison of two keys, each given as two parts joined.
  auto compareJoined = [](std::string_view a1, std::string_view a2, std::string_view b1,
                          std::string_view b2) {
    std::size_t i = 0;
    const std::size_t na = a1.size() + a2.size(), nb = b1.size() + b2.size();
    // Equal first parts (the same folder) leave the second parts to decide.
    if (a1.size() == b1.size() && a1 == b1) {
      const int k = a2.compare(b2);
      return k < 0 ? -1 : (k > 0 ? 1 : 0);
    }
    // Different first parts decide by themselves unless one begins the other.
    const std::size_t shorter = std::min(a1.size(), b1.size());
    if (shorter > 0) {
      const int k = std::memcmp(a1.data(), b1.data(), shorter);
      if (k != 0) return k < 0 ? -1 : 1;
      i = shorter;
    }
    for (; i < na && i < nb; ++i) {
      const unsigned char x = static_cast<unsigned char>(i < a1.size() ? a1[i] : a2[i - a1.size()]);
      const unsigned char y = static_cast<unsigned char>(i < b1.size() ? b1[i] : b2[i - b1.size()]);
      if (x != y) return x < y ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
  };
  std::vector<std::uint32_t, BigBlockAllocator<std::uint32_t>> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // Three-way comparison on the first key (without the direction); `textA` and `textB` are
  // the caller's buffers for the rare texts compared in full.
  auto compareFirstWith = [&](std::uint32_t a, std::uint32_t b, std::string& textA, std::string& textB) {
    const std::uint64_t x = values[a];
    const std::uint64_t y = values[b];
    int c = x < y ? -1 : (x > y ? 1 : 0);
    if (c != 0 || !firstIsText) return c;
    if (splitKeys) {
      if (spans[a] == spans[b] && prefixSpans[a] == prefixSpans[b]) return 0;
      c = compareJoined(keyAt(prefixSpans[a]), keyAt(spans[a]), keyAt(prefixSpans[b]), keyAt(spans[b]));
    } else {
      if (spans[a] == spans[b]) return 0;
      const int k = keyAt(spans[a]).compare(keyAt(spans[b]));
      c = k < 0 ? -1 : (k > 0 ? 1 : 0);
    }
    if (c == 0) {
      const std::string_view va = keyText(0, a, textA);
      const std::string_view vb = keyText(0, b, textB);
      if (va != vb) c = NaturalCompare(va, vb);
    }
    return c;
  };
  std::string textA, textB;
  auto compareFirst = [&](std::uint32_t a, std::uint32_t b) { return compareFirstWith(a, b, textA, textB); };
  // A big table whose last key is a path joined from folder and name is sorted in two halves
  // on two threads and merged: rows that tie on every key then show the same path, so they
  // are the same file's identical rows and their order cannot show. (Where rows of different
  // files may tie on every key, as the files of one folder under folder rows without a sort
  // column, the one-thread sort keeps the order those rows have always had.)
  const bool pathIsLastKey = prefixColumns.size() >= columns.size() && prefixColumns[columns.size() - 1] >= 0;
  if (pathIsLastKey && cores > 1 && n >= kParallelSortMinRows) {
    auto lessWith = [&](std::string& x, std::string& y) {
      return [&, ascending](std::uint32_t a, std::uint32_t b) {
        const int c = compareFirstWith(a, b, x, y);
        return ascending ? c < 0 : c > 0;
      };
    };
    const auto middle = order.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::thread helper([&] {
      std::string x, y;
      std::sort(order.begin(), middle, lessWith(x, y));
    });
    {
      std::string x, y;
      std::sort(middle, order.end(), lessWith(x, y));
    }
    helper.join();
    std::inplace_merge(order.begin(), middle, order.end(), lessWith(textA, textB));
  } else {
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const int c = compareFirst(a, b);
      return ascending ? c < 0 : c > 0;
    });
  }
  if (columns.size() > 1) {
    // Rows equal on the first key form runs; each run is ordered by the further keys, their
    // values prepared for the run's rows only.
    struct TieKey {
      std::uint64_t value = 0;
      std::string key;   // natural-order key of a text
      std::string text;  // the text itself, for texts whose keys are equal
    };
    std::vector<std::vector<TieKey>> tieKeys;
    std::vector<std::uint32_t> runRows;
    for (std::size_t begin = 0; begin < n;) {
      std::size_t end = begin + 1;
      while (end < n && compareFirst(order[begin], order[end]) == 0) ++end;
      if (end - begin > 1) {
        const std::size_t runLength = end - begin;
        tieKeys.assign(runLength, std::vector<TieKey>(columns.size() - 1));
        for (std::size_t i = 0; i < runLength; ++i)
          for (std::size_t k = 1; k < columns.size(); ++k) {
            const TContentType type = k < contentTypes.size() ? contentTypes[k] : ctString;
            const std::string_view cell = keyText(k, order[begin + i], text);
            TieKey& key = tieKeys[i][k - 1];
            if (ComparesAsText(type)) {
              AppendNaturalKey(key.key, cell);
              key.text.assign(cell);
            } else {
              key.value = ContentSortKey(cell, type, nullOrder, ascending, fs);
            }
          }
        runRows.assign(order.begin() + static_cast<std::ptrdiff_t>(begin),
                       order.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<std::uint32_t> runOrder(runLength);
        std::iota(runOrder.begin(), runOrder.end(), 0u);
        std::sort(runOrder.begin(), runOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
          for (std::size_t k = 1; k < columns.size(); ++k) {
            const TieKey& x = tieKeys[a][k - 1];
            const TieKey& y = tieKeys[b][k - 1];
            int c = x.value < y.value ? -1 : (x.value > y.value ? 1 : 0);
            if (c == 0) {
              const int t = x.key.compare(y.key);
              c = t < 0 ? -1 : (t > 0 ? 1 : 0);
            }
            if (c == 0 && x.text != y.text) c = NaturalCompare(x.text, y.text);
            if (c != 0) return ascending ? c < 0 : c > 0;
          }
          return false;
        });
        for (std::size_t i = 0; i < runLength; ++i) order[begin + i] = runRows[runOrder[i]];
      }
      begin = end;
    }
  }

  std::vector<RowData*, BigBlockAllocator<RowData*>> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = FRows[order[i]];
  std::copy(sorted.begin(), sorted.end(), FRows.begin());
  // The rows moved: the last values' rows no longer say where they are.
  FLast.clear();
}

std::size_t TStringTable::MemoryUsage() const {
  // Allocations are counted with a typical allocator overhead of 16 bytes each.
  std::size_t bytes = FRows.capacity() * sizeof(RowData*);
  for (const RowData* r : FRows)
    if (r && !InArena(r)) bytes += (RowBytes(r) + 16 + 15) / 16 * 16;
  if (FArena)
    for (const RowArena::Block& b : FArena->blocks) bytes += b.size;
  bytes += FShared.size() * sizeof(std::string);
  for (const std::string& s : FShared)
    if (s.capacity() > 15) bytes += s.capacity() + 1 + 16;
  bytes += FLast.size() * sizeof(LastValue);
  return bytes;
}

}  // namespace lw
