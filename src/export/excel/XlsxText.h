#pragma once
// The small text rules of the workbook package: cell references, numbers written the same
// in every locale, escaping for element content and attributes, colours.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lw::xlsx {

/// Column letters of a 0-based column: 0 A, 25 Z, 26 AA, 701 ZZ, 702 AAA.
std::string ColumnLetters(int col);
/// A1 reference of a 0-based column and row.
std::string CellReference(int col, int row);

/// Writes a number in plain decimal notation with "." as the decimal separator, no thousands
/// separator and no exponent, with at most maxDecimals decimals and 15 significant digits,
/// trailing zeros dropped ("0.###"-style): 1/3 with 15 decimals gives 0.333333333333333,
/// -1.5 gives -1.5, 1e20 gives 100000000000000000000. Non-finite values give "0".
/// Appends to out.
void AppendNumber(std::string& out, double value, int maxDecimals);
/// AppendNumber into a new string.
std::string FormatNumber(double value, int maxDecimals);
/// Appends a non-negative or negative integer in decimal.
void AppendInt(std::string& out, std::int64_t value);

/// The most characters (UTF-16 code units, as spreadsheet programs count them) a cell text
/// may have.
inline constexpr std::size_t MaxCellTextUnits = 32767;
/// The longest prefix of utf8 that holds at most maxUnits UTF-16 code units, cut at a
/// character boundary. Bytes that are not valid UTF-8 count one unit each.
std::string_view TruncateToUtf16Units(std::string_view utf8, std::size_t maxUnits);

/// Appends text for element content or an attribute value: "&", "<", ">" and the double
/// quote become entities. Bytes that are not valid UTF-8, and characters XML 1.0 cannot
/// carry (control characters other than tab, LF and CR; U+FFFE, U+FFFF), become U+FFFD.
void AppendEscaped(std::string& out, std::string_view utf8);
/// Appends text of a shared string: as AppendEscaped, but characters XML 1.0 cannot carry
/// are written as _xHHHH_ (the escape spreadsheet programs decode in shared strings), and an
/// underscore that would otherwise start such an escape is itself written as _x005F_, so the
/// text reads back unchanged.
void AppendSharedStringText(std::string& out, std::string_view utf8);

/// RRGGBB (upper-case hexadecimal) of a 0x00BBGGRR colour; system colours (top byte 0x80)
/// resolve through the classic desktop palette, and "no colour" gives black.
std::string ColorHex(std::uint32_t color);

/// A sheet name a spreadsheet program accepts: the characters [ ] : * ? / \ become "_", a
/// leading or trailing apostrophe becomes "_", and the name is cut to 31 characters. An
/// empty result gives fallback.
std::string SafeSheetName(std::string_view name, std::string_view fallback);

}  // namespace lw::xlsx
