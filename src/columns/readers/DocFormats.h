#pragma once
// Text rules of the document formats, kept apart so they can be tested on their own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DateTime.h"

namespace lw::readers {

/// A timestamp of the zipped XML formats: "YYYY-MM-DD?HH:NN:SS" (the separator between date
/// and time is not checked, a date alone means midnight). A trailing "Z" or "+hh:mm" /
/// "-hh:mm" marks UTC or an offset; such a moment is converted to local time, a text without
/// one is taken as written. Empty or malformed text gives 0.
TDateTime ParseXmlTimestamp(std::string_view text);

/// Seconds of an ISO 8601 duration such as "PT1H2M3S": digits accumulate, "D" adds the
/// number x 86400, "H" x 3600, "M" x 60, "S" x 1, "P" and "T" discard it; a number that is
/// not an integer counts 0. (A month part before "T" therefore counts as minutes.)
std::int32_t ParseEditingDuration(std::string_view text);

/// A PDF date "D:YYYYMMDDHHmmSS..." as TDateTime, the zone suffix ignored; a missing year
/// part is 1900, every other missing part "01". Text without "D:" or an impossible date gives 0.
TDateTime ParsePdfDate(std::string_view text);

/// A decimal integer with optional sign and blanks around it; fallback when it is none.
std::int64_t ParseInteger(std::string_view text, std::int64_t fallback);

/// One page in points with its rotation in degrees.
struct PageBox {
  double width = 0, height = 0;
  int rotation = 0;
};
/// "W x H" in whole millimetres per page (swapped for 90/270), equal texts once, in order of
/// first appearance, joined with ", ".
std::string PageSizesText(const std::vector<PageBox>& pages);

}  // namespace lw::readers
