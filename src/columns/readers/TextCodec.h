#pragma once
// Text conversions the file readers need: Windows-1252 ("ANSI") and UTF-16 little endian to
// UTF-8, and ASCII case folding for names compared without regard to letter case.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lw::readers {

/// Appends the UTF-8 form of a code point (invalid ones as U+FFFD).
void AppendUtf8(std::string& out, std::uint32_t codePoint);

/// Windows-1252 bytes to UTF-8. The five bytes 1252 leaves unassigned map to the C1 control
/// of the same number, as Windows does. Stops at the first NUL when stopAtNul is set.
std::string Cp1252ToUtf8(std::string_view bytes, bool stopAtNul = true);

/// UTF-16 LE code units (byteCount bytes, an odd last byte ignored) to UTF-8. Unpaired
/// surrogates become U+FFFD. Stops at the first NUL unit when stopAtNul is set.
std::string Utf16LeToUtf8(const std::uint8_t* data, std::size_t byteCount, bool stopAtNul = true);

/// Replaces invalid UTF-8 sequences by U+FFFD; stops at the first NUL when stopAtNul is set.
std::string SanitizeUtf8(std::string_view bytes, bool stopAtNul = true);

/// ASCII lower case of a text (other bytes unchanged).
std::string AsciiLower(std::string_view text);
/// Equal without regard to ASCII letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace lw::readers
