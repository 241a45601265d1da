#pragma once
// The content-type vocabulary shared by the column catalogue, the export field model and the
// table sort: what kind of value a column holds, how it is aligned, what XML data type it has,
// how its texts are validated, and how two of its values compare.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/FormatSettings.h"

namespace lw {

/// Content kind of a column or field. Stored in files by identifier; the order is fixed.
enum TContentType : int {
  ctUnknown,
  ctString,
  ctInteger,
  ctDate,
  ctTime,
  ctFloat,
  ctCurrency,
  ctTimeStamp,
  ctDateTime,
  ctBool,
  ctImageFileName,
  ctBlank,
  ctDateInterval,
};
constexpr int kContentTypeCount = ctDateInterval + 1;

/// Where empty or unreadable values go when sorting: noAuto at the low end, noFirst first in
/// both directions, noLast last in both directions.
enum TNullOrder : int { noAuto, noFirst, noLast };

/// Horizontal alignment of a column's values.
enum TAlignment : int { taLeftJustify, taRightJustify, taCenter };

/// Identifiers as stored in files ("ctString", "noFirst").
const char* ContentTypeName(TContentType type);
std::optional<TContentType> ContentTypeFromName(std::string_view name);
const char* NullOrderName(TNullOrder order);
std::optional<TNullOrder> NullOrderFromName(std::string_view name);

/// Right for ctInteger, ctFloat, ctCurrency; centred for ctDate, ctTime, ctBool; left else.
TAlignment ContentTypeToAlignment(TContentType type);

/// The data-type attribute text of the XML export, quotation marks included: "\"date\"",
/// "\"time\"", "\"r8\"", "\"r8\" SubType=\"money\"", "\"boolean\"", else "\"string\"".
std::string ContentTypeToXML(TContentType type);

/// True when every part of `value` split at `listSeparator` reads as the content type:
/// ctInteger as a plain integer (no blanks, no thousands separators); the date and time types
/// as a date, a time or both in fs; ctFloat and ctCurrency as a number with fs's decimal
/// separator; ctBool as "true"/"false", "wahr"/"falsch" (any letter case) or an integer. An
/// empty part fails for these types. Other content types are always valid.
/// Example: IsValidContentType("1;x", ctInteger, ";", fs) == false.
bool IsValidContentType(std::string_view value, TContentType type,
                        std::string_view listSeparator, const FormatSettings& fs);

/// Reads a Boolean word as IsValidContentType accepts it.
std::optional<bool> TryStrToBool(std::string_view text);

/// Compares two values of a column:
///  ctInteger, ctFloat: the numbers after removing the thousands separator;
///  ctDate: dates in the short date format; ctCurrency: four-decimal fixed point;
///  all other types: NaturalCompare.
/// A number or date that does not read (also an empty text) takes a substitute at the low or
/// the high end of the range: with noFirst the low one when ascending and the high one when
/// descending, with noLast the reverse, with noAuto always the low one. The result (-1, 0, 1)
/// is for ascending order, negated for descending.
int CompareContent(std::string_view value1, std::string_view value2, TContentType type,
                   TNullOrder nullOrder, bool ascending, const FormatSettings& fs);

/// Whether CompareContent compares the type by NaturalCompare.
bool ComparesAsText(TContentType type);

/// The number CompareContent orders a value of a numeric or date type by, mapped to an
/// unsigned key with the same order (the substitute when unreadable). Only for types where
/// ComparesAsText is false; the result is meant for ascending comparison.
std::uint64_t ContentSortKey(std::string_view value, TContentType type, TNullOrder nullOrder,
                             bool ascending, const FormatSettings& fs);

}  // namespace lw
