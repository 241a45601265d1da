/*
 * Maps content types and null orders to and from their file identifiers, gives each type an
 * alignment and an XML type text, checks texts against a type, and orders column values.
 * Comparison either uses NaturalCompare or turns both texts into unsigned 64-bit keys whose plain
 * numeric order matches the value order. Unreadable numbers and dates get substitute keys near the
 * low or high end, chosen from the null order and the sort direction. CompareContent then negates
 * the result for descending order.
 */
#include "foundation/LmTypes.h"

#include <array>
#include <cstring>

#include "foundation/DateTimeText.h"
#include "foundation/NaturalCompare.h"
#include "foundation/NumberText.h"

namespace lw {
namespace {

// Indexed by the enum value, so the order must match TContentType, with one name for each of the
// kContentTypeCount values.
constexpr std::array<const char*, kContentTypeCount> kContentTypeNames = {
    "ctUnknown", "ctString",    "ctInteger", "ctDate", "ctTime",          "ctFloat",  "ctCurrency",
    "ctTimeStamp", "ctDateTime", "ctBool",   "ctImageFileName", "ctBlank", "ctDateInterval"};
constexpr std::array<const char*, 3> kNullOrderNames = {"noAuto", "noFirst", "noLast"};

// Substitutes for values that do not read.
constexpr std::int64_t kLowInteger = -9223372036854775807LL;
constexpr std::int64_t kHighInteger = 9223372036854775806LL;
constexpr double kLowDate = -693593.0;   // 0001-01-01
constexpr double kHighDate = 2958464.0;  // 9999-12-30
constexpr TCurrency kLowCurrency = INT64_MIN + 1;
constexpr TCurrency kHighCurrency = INT64_MAX - 1;

// CompareContent negates descending results, so a high key ends up first. That is why noFirst
// picks low only when ascending, while noAuto always picks low.
bool UseLowSubstitute(TNullOrder nullOrder, bool ascending) {
  switch (nullOrder) {
    case noFirst: return ascending;
    case noLast: return !ascending;
    case noAuto: break;
  }
  return true;
}

std::uint64_t IntegerKey(std::int64_t v) {
  // Flipping the sign bit maps int64 order onto uint64 order: INT64_MIN becomes 0, -1 becomes
  // 2^63-1, and 0 becomes 2^63.
  return static_cast<std::uint64_t>(v) ^ (std::uint64_t{1} << 63);
}

std::uint64_t DoubleKey(double v) {
  if (v == 0) v = 0;  // -0 and +0 are the same number
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // Negative doubles have the sign bit set; inverting all their bits reverses their order and puts
  // them below every positive value. Positive doubles get the sign bit added so they sit above the
  // negatives.
  return (bits & (std::uint64_t{1} << 63)) ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Folds only ASCII letters; other bytes, such as those of "ä", must match exactly.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const char* ContentTypeName(TContentType type) {
  // Values outside the enum fall back to "ctUnknown".
  return type >= 0 && type < kContentTypeCount ? kContentTypeNames[static_cast<std::size_t>(type)]
                                               : "ctUnknown";
}

std::optional<TContentType> ContentTypeFromName(std::string_view name) {
  // Matches in any letter case, so "CTSTRING" gives ctString.
  for (int i = 0; i < kContentTypeCount; ++i)
    if (EqualsNoCaseAscii(name, kContentTypeNames[static_cast<std::size_t>(i)]))
      return static_cast<TContentType>(i);
  return std::nullopt;
}

const char* NullOrderName(TNullOrder order) {
  return order >= noAuto && order <= noLast ? kNullOrderNames[static_cast<std::size_t>(order)]
                                            : "noAuto";
}

std::optional<TNullOrder> NullOrderFromName(std::string_view name) {
  for (int i = 0; i < 3; ++i)
    if (EqualsNoCaseAscii(name, kNullOrderNames[static_cast<std::size_t>(i)]))
      return static_cast<TNullOrder>(i);
  return std::nullopt;
}

TAlignment ContentTypeToAlignment(TContentType type) {
  switch (type) {
    case ctInteger:
    case ctFloat:
    case ctCurrency: return taRightJustify;
    case ctDate:
    case ctTime:
    case ctBool: return taCenter;
    default: return taLeftJustify;
  }
}

std::string ContentTypeToXML(TContentType type) {
  switch (type) {
    case ctDate: return "\"date\"";
    case ctTime: return "\"time\"";
    case ctFloat: return "\"r8\"";
    case ctCurrency: return "\"r8\" SubType=\"money\"";
    case ctBool: return "\"boolean\"";
    default: return "\"string\"";
  }
}

std::optional<bool> TryStrToBool(std::string_view text) {
  if (EqualsNoCaseAscii(text, "true") || EqualsNoCaseAscii(text, "wahr")) return true;
  if (EqualsNoCaseAscii(text, "false") || EqualsNoCaseAscii(text, "falsch")) return false;
  // Any integer counts as a Boolean: "0" gives false and "2" gives true.
  if (const auto n = TryStrToInt64(text)) return *n != 0;
  return std::nullopt;
}

bool IsValidContentType(std::string_view value, TContentType type, std::string_view listSeparator,
                        const FormatSettings& fs) {
  auto valid = [&](std::string_view part) {
    switch (type) {
      case ctInteger: return TryStrToInt64(part).has_value();
      case ctDate:
      case ctTime:
      case ctTimeStamp:
      case ctDateTime:
      case ctDateInterval: return TryStrToDateTime(part, fs).has_value();
      case ctFloat:
      case ctCurrency: return TryStrToFloat(part, fs).has_value();
      case ctBool: return TryStrToBool(part).has_value();
      default: return true;
    }
  };
  // Without a separator, the whole value is one part.
  if (listSeparator.empty()) return valid(value);
  std::size_t start = 0;
  for (;;) {
    const std::size_t hit = value.find(listSeparator, start);
    // substr with npos takes the rest of the value. For "1;x" split at ";", the part "1" passes,
    // then "x" fails. A trailing separator leaves an empty last part that is checked too.
    if (!valid(value.substr(start, hit == std::string_view::npos ? hit : hit - start)))
      return false;
    if (hit == std::string_view::npos) return true;
    start = hit + listSeparator.size();
  }
}

bool ComparesAsText(TContentType type) {
  // ctTime, ctTimeStamp, ctDateTime and ctDateInterval fall to text comparison even though they
  // are validated as dates.
  return type != ctInteger && type != ctDate && type != ctFloat && type != ctCurrency;
}

std::uint64_t ContentSortKey(std::string_view value, TContentType type, TNullOrder nullOrder,
                             bool ascending, const FormatSettings& fs) {
  const bool low = UseLowSubstitute(nullOrder, ascending);
  switch (type) {
    case ctInteger: {
      // Thousands separators are removed for the numeric types but not for dates.
      const auto v = TryStrToInt64(RemoveThousandSeparators(value, fs));
      return IntegerKey(v ? *v : (low ? kLowInteger : kHighInteger));
    }
    case ctFloat: {
      const auto v = TryStrToFloat(RemoveThousandSeparators(value, fs), fs);
      // The float substitutes reuse the integer bounds, converted to double.
      return DoubleKey(v ? *v : static_cast<double>(low ? kLowInteger : kHighInteger));
    }
    case ctCurrency: {
      const auto v = TryStrToCurrency(RemoveThousandSeparators(value, fs), fs);
      return IntegerKey(v ? *v : (low ? kLowCurrency : kHighCurrency));
    }
    case ctDate: {
      const auto v = TryStrToDate(value, fs);
      return DoubleKey(v ? *v : (low ? kLowDate : kHighDate));
    }
    default:
      // Text types all get key 0, so they are equal here; CompareContent never calls this for
      // them.
      return 0;
  }
}

int CompareContent(std::string_view value1, std::string_view value2, TContentType type,
                   TNullOrder nullOrder, bool ascending, const FormatSettings& fs) {
  int result;
  if (ComparesAsText(type)) {
    result = NaturalCompare(value1, value2);
  } else {
    const std::uint64_t a = ContentSortKey(value1, type, nullOrder, ascending, fs);
    const std::uint64_t b = ContentSortKey(value2, type, nullOrder, ascending, fs);
    result = a < b ? -1 : (a > b ? 1 : 0);
  }
  // Negating for descending order is what the substitute choice in UseLowSubstitute relies on.
  return ascending ? result : -result;
}

}  // namespace lw
