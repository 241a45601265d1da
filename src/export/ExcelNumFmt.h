#pragma once
// The number formats of workbook cells, shared by the export field model (every field carries
// one, derived from its content type) and the workbook writer. Order fixed; identifiers
// ("nfDate1") are what settings store.

#include <cstdint>
#include <string_view>

#include "foundation/LmTypes.h"

namespace lw {

/// Number formats of workbook cells (29 values, order fixed).
enum TLmExcelNumFmt : std::uint8_t {
  nfAuto,
  nfUser,
  nfText,
  nfInteger1,
  nfInteger2,
  nfFloat1,
  nfFloat2,
  nfFloat3,
  nfFloat4,
  nfFloat5,
  nfFloat6,
  nfPercent1,
  nfPercent2,
  nfScientific1,
  nfScientific2,
  nfFraction1,
  nfFraction2,
  nfDateTime,
  nfDate1,
  nfDate2,
  nfDate3,
  nfDate4,
  nfTime1,
  nfTime2,
  nfTime3,
  nfTime4,
  nfTime5,
  nfTime6,
  nfTime7,
};
constexpr int kExcelNumFmtCount = nfTime7 + 1;

const char* ExcelNumFmtToStr(TLmExcelNumFmt format);
TLmExcelNumFmt StrToExcelNumFmt(std::string_view text, TLmExcelNumFmt def);
/// The number format of a content type: ctInteger nfInteger2, ctDate nfDate1, ctTime nfTime4,
/// ctFloat and ctCurrency nfFloat5, ctTimeStamp and ctDateTime nfDateTime, else nfAuto.
TLmExcelNumFmt ContentTypeToExcelNumFmt(TContentType type);

}  // namespace lw
