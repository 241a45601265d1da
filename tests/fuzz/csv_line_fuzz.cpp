// Splitting a CSV line of the listing table must accept any bytes, and a row written back with
// LineToCSV must split into the same cells again (absent trailing cells read as empty).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/NaturalCompare.h"
#include "foundation/StringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  lw::TStringTable table;
  table.LineFromCSV(text);
  const std::string line = table.LineToCSV(0);
  lw::TStringTable again;
  again.LineFromCSV(line);
  const int cells = std::max(table.GetLine(0).CellCount(), again.GetLine(0).CellCount());
  for (int c = 0; c < cells; ++c)
    if (table.GetCell(c, 0) != again.GetCell(c, 0)) std::abort();

  // The whole-table form and the natural order must cope with the same bytes.
  lw::TStringTable whole;
  whole.LoadFromCSV(text);
  (void)whole.SaveToCSV();
  if (table.GetLine(0).CellCount() >= 2) {
    const std::string_view a = table.GetCell(0, 0);
    const std::string_view b = table.GetCell(1, 0);
    const int ab = lw::NaturalCompare(a, b);
    if (ab != -lw::NaturalCompare(b, a) || (ab == 0) != (a == b)) std::abort();
    if (lw::NaturalKeyPrefix(a) < lw::NaturalKeyPrefix(b) && ab >= 0) std::abort();
  }
  return 0;
}
