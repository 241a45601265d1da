#pragma once
// Characters of UTF-8 text, one at a time. Texts of the program are UTF-8; names on disk and
// values read from files may hold bytes that are not, and those are never lost by accident:
// the strict decoder reports them, the lossless one carries them as 0xDC00 + byte (the way
// file names with such bytes are carried through case folding and comparison).
// Whole texts (validation, repair, other encodings) are in TextEncoding.h.

#include <string>
#include <string_view>

namespace lw {

/// U+FFFD, which stands for what cannot be shown.
constexpr char32_t kReplacementChar = 0xFFFD;

/// Decodes the well-formed UTF-8 character at `pos` and advances `pos` past it; -1 for a byte
/// that does not begin one (overlong forms, surrogates, values above U+10FFFF, cut-off or
/// broken sequences), with `pos` advanced by that one byte.
long NextUtf8(std::string_view text, std::size_t& pos);

/// As NextUtf8, but a byte that begins no character gives 0xDC00 + the byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

/// Appends the UTF-8 form of a code point; surrogates and values above U+10FFFF give U+FFFD,
/// so what is appended is always well-formed.
void AppendUtf8(std::string& out, char32_t c);

/// Appends what DecodeUtf8 gave: 0xDC80..0xDCFF become the raw byte again, anything else as
/// AppendUtf8.
void AppendDecodedUtf8(std::string& out, char32_t c);

/// The code point of a Windows-1252 byte (above 0x7F: 0x80..0x9F are the typographic
/// characters of that code page, the five bytes it leaves unassigned map to the C1 control of
/// the same number, as Windows does; 0xA0..0xFF are Latin-1).
char32_t Cp1252CodePoint(unsigned char byte);

}  // namespace lw
