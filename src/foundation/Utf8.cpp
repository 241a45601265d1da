/*
 * Decodes and encodes single UTF-8 characters and maps Windows-1252 bytes to code points. NextUtf8
 * is the strict decoder; DecodeUtf8 wraps it, turning each rejected byte into 0xDC00 + byte, which
 * AppendDecodedUtf8 turns back into the byte while AppendUtf8 always writes well-formed UTF-8.
 * Cp1252CodePoint reads a 32-entry table for 0x80..0x9F and returns other bytes unchanged.
 */
#include "foundation/Utf8.h"

#include <cstdint>

namespace lw {
namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

}  // namespace

long NextUtf8(std::string_view text, std::size_t& pos) {
  // Precondition: pos < text.size(); the byte is read unchecked.
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t length;
  char32_t cp;
  char32_t minimum;
  // The lead byte fixes length, payload bits and the smallest value that length may encode; C0,
  // C1, F5..FF and stray continuation bytes are rejected.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return -1;
  }
  if (pos + length > text.size()) {
    // A sequence cut off by the end skips only its lead byte, so decoding resumes on the next
    // byte.
    ++pos;
    return -1;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[pos + k]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return -1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Example: E0 80 80 gives 0, below 0x800, and is rejected as overlong; ED A0 80 gives 0xD800.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return -1;
  }
  pos += length;
  return static_cast<long>(cp);
}

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  // Read before NextUtf8 moves pos; a rejected byte is always 0x80 or above, so the result lies in
  // 0xDC80..0xDCFF.
  const auto b0 = static_cast<unsigned char>(text[pos]);
  const long cp = NextUtf8(text, pos);
  return cp < 0 ? 0xDC00 + b0 : static_cast<char32_t>(cp);
}

void AppendUtf8(std::string& out, char32_t c) {
  // After this, c is at most 0x10FFFF, so the 4-byte lead below stays within F0..F4.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendDecodedUtf8(std::string& out, char32_t c) {
  // Only 0xDC80..0xDCFF; other surrogates reach AppendUtf8 and become U+FFFD.
  if (c >= 0xDC80 && c <= 0xDCFF)
    out += static_cast<char>(c - 0xDC00);  // a byte that began no character, kept as it was
  else
    AppendUtf8(out, c);
}

char32_t Cp1252CodePoint(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

}  // namespace lw
