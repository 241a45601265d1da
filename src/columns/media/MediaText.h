#pragma once
// Small text helpers of the media readers: values from files and tools made safe to show, and
// numbers written with the program's decimal separator.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lw::media {

/// `text` made fit to show: every byte sequence that is no valid UTF-8 replaced by U+FFFD,
/// control characters other than tab replaced by a blank.
std::string CleanText(std::string_view text);
/// The first `maxCodePoints` code points of the UTF-8 text `text`.
std::string TruncateCodePoints(std::string_view text, std::size_t maxCodePoints);
/// The whole text as a decimal integer (optional sign); false for anything else.
bool ParseWholeInteger(std::string_view text, std::int64_t& value);
/// `value` rounded half away from zero to `decimals` places, with `decimal` as the decimal
/// separator ("25,0"). `dropZeroFraction` leaves out a fraction of only zeros ("2" for 2,0).
std::string FormatFixed(double value, int decimals, std::string_view decimal,
                        bool dropZeroFraction = false);
/// `value` / `divisor` rounded half away from zero (divisor > 0).
std::int64_t DivideRounded(std::int64_t value, std::int64_t divisor);

}  // namespace lw::media
