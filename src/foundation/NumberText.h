#pragma once
// Numbers as text: strict integer parsing, floating-point and currency text with the decimal
// and thousands separators of a FormatSettings object, grouped and fixed-decimal output.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/FormatSettings.h"

namespace lw {

/// Fixed-point currency: the value times 10 000 (four decimal places).
using TCurrency = std::int64_t;
constexpr TCurrency kCurrencyScale = 10'000;

/// Decimal integer with an optional "+" or "-" sign and nothing else (no blanks, no
/// separators). Nothing when the text is empty, has any other character or is out of range.
std::optional<std::int64_t> TryStrToInt64(std::string_view text);
/// The same for the 32-bit range.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
/// TryStrToInt64, or `def` when that gives nothing.
std::int64_t StrToInt64Def(std::string_view text, std::int64_t def);

/// Floating-point number with fs.DecimalSeparator: optional blanks around it, optional sign,
/// digits with at most one decimal separator, optional exponent ("1,5E3"). Thousands
/// separators are not accepted. Nothing when unreadable, infinite or not a number.
std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings& fs);
/// The same syntax read exactly (no binary rounding) as a currency value, rounded half away
/// from zero to four decimal places. Nothing when unreadable or out of range.
std::optional<TCurrency> TryStrToCurrency(std::string_view text, const FormatSettings& fs);

/// Removes every occurrence of fs.ThousandSeparator ("1.234.567" -> "1234567").
std::string RemoveThousandSeparators(std::string_view text, const FormatSettings& fs);

/// Decimal integer grouped by thousands: IntToStrThousands(1234567, fs) == "1.234.567",
/// IntToStrThousands(-1234, fs) == "-1.234".
std::string IntToStrThousands(std::int64_t value, const FormatSettings& fs);

/// `value` rounded half away from zero to exactly `decimals` decimals (0..18), with
/// fs.DecimalSeparator and, when `grouped`, thousands grouping of the integer part:
/// FloatToStrFixed(1234.5, 2, fs, true) == "1.234,50". Non-finite values give "NAN", "INF" or
/// "-INF".
std::string FloatToStrFixed(double value, int decimals, const FormatSettings& fs,
                            bool grouped = false);
/// General form with up to 15 significant digits (trailing zeros dropped), fs.DecimalSeparator
/// and no grouping: 0.1 -> "0,1", 3 -> "3", 1e20 -> "1E20".
std::string FloatToStr(double value, const FormatSettings& fs);
/// Currency text with exactly `decimals` decimals (0..4), optionally grouped.
std::string CurrToStrFixed(TCurrency value, int decimals, const FormatSettings& fs,
                           bool grouped = false);

}  // namespace lw
