#pragma once
// Text conversions the file readers need on top of the program's text toolkit (Utf8.h,
// TextEncoding.h): fields that end at a NUL, UTF-16 little endian from files, and ASCII case
// folding for names compared without regard to letter case.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lw::readers {

/// Text fields of binary formats end at their first NUL (fixed-size fields are padded with
/// zeros); the conversions below stop there.
std::string_view UpToNul(std::string_view bytes);

/// Windows-1252 bytes to UTF-8 (AnsiToUtf8), up to the first NUL.
std::string Cp1252ToUtf8(std::string_view bytes);

/// UTF-16 LE code units (byteCount bytes, an odd last byte ignored) to UTF-8, up to the first
/// NUL unit. Every unpaired surrogate becomes U+FFFD: a file's text never carries the raw-byte
/// escapes the settings files' UTF-16 does (TextEncoding.h).
std::string Utf16LeToUtf8(const std::uint8_t* data, std::size_t byteCount);

/// SanitizeUtf8 (invalid sequences become U+FFFD) up to the first NUL.
std::string SanitizeUtf8UpToNul(std::string_view bytes);

/// ASCII lower case of a text (other bytes unchanged).
std::string AsciiLower(std::string_view text);
/// Equal without regard to ASCII letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace lw::readers
