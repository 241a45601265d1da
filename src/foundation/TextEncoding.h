#pragma once
// Conversions between the program's internal UTF-8 text and the encodings of the files it
// reads and writes: UTF-16 (little and big endian) and Windows-1252 ("ANSI").
//
// Invalid UTF-8 (raw bytes of file names that are not UTF-8) is carried through UTF-16 in the
// "surrogate escape" form: each undecodable byte 0xXY becomes the lone low surrogate U+DCXY,
// and decoding UTF-16 turns such a lone surrogate back into the byte. A settings file written
// and read by the program therefore keeps such names byte for byte. Other lone surrogates in
// UTF-16 input decode to U+FFFD. Windows-1252 cannot hold such bytes; they are written as "?".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lw {

enum class TextEncoding {
  Ansi,     ///< Windows-1252, never with a byte-order mark
  Utf8,
  Utf16LE,
  Utf16BE,
};

/// The byte-order mark of an encoding (empty for Ansi).
std::string_view ByteOrderMark(TextEncoding encoding);

struct DetectedBom {
  TextEncoding encoding;
  std::size_t length;  ///< bytes of the mark
};
/// Recognises the UTF-8, UTF-16 LE and UTF-16 BE marks at the start of bytes.
std::optional<DetectedBom> DetectByteOrderMark(std::string_view bytes);

/// UTF-16 LE/BE bytes (without mark) to UTF-8. An odd last byte is dropped.
std::string Utf16LEToUtf8(std::string_view bytes);
std::string Utf16BEToUtf8(std::string_view bytes);
/// UTF-8 to UTF-16 LE/BE bytes (without mark).
std::string Utf8ToUtf16LE(std::string_view utf8);
std::string Utf8ToUtf16BE(std::string_view utf8);

/// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D,
/// 0x8F, 0x90, 0x9D) map to the control characters of the same number, as Windows does.
std::string AnsiToUtf8(std::string_view ansi);
/// UTF-8 to Windows-1252; characters the code page cannot hold become "?".
std::string Utf8ToAnsi(std::string_view utf8);

/// Decodes bytes (without mark) of the given encoding to UTF-8.
std::string DecodeText(std::string_view bytes, TextEncoding encoding);
/// Encodes UTF-8 text to bytes of the given encoding, with its mark when withMark is set.
std::string EncodeText(std::string_view utf8, TextEncoding encoding, bool withMark);

/// True when no byte of the text is above 0x7F (it is then valid UTF-8 as it stands).
bool IsAscii(std::string_view text);
/// True when the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
/// Replaces every invalid UTF-8 sequence by U+FFFD (for display).
std::string SanitizeUtf8(std::string_view text);
/// Sanitises text in place when it is not valid UTF-8; true when it changed.
bool MakeValidUtf8(std::string& text);

}  // namespace lw
