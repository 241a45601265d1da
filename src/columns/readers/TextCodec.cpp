/*
 * Small text helpers for the file readers: NUL-terminated fields, UTF-16 LE decoding with
 * surrogate pairing, and ASCII-only case folding.
 */
#include "columns/readers/TextCodec.h"

#include "foundation/TextEncoding.h"
#include "foundation/Utf8.h"

namespace lw::readers {
namespace {

// Only A-Z change, so UTF-8 lead and continuation bytes pass through untouched.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

std::string_view UpToNul(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

std::string Cp1252ToUtf8(std::string_view bytes) { return AnsiToUtf8(UpToNul(bytes)); }

std::string Utf16LeToUtf8(const std::uint8_t* data, std::size_t byteCount) {
  std::string out;
  const std::size_t units = byteCount / 2;
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = data[2 * i] | (data[2 * i + 1] << 8);
    if (u == 0) break;
    // A high surrogate joins with a following low one: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. A high surrogate in the last unit stays alone.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const std::uint32_t lo = data[2 * i + 2] | (data[2 * i + 3] << 8);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, u);  // a lone surrogate turns into U+FFFD there
  }
  return out;
}

std::string SanitizeUtf8UpToNul(std::string_view bytes) { return SanitizeUtf8(UpToNul(bytes)); }

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Texts of different lengths never match, so the loop compares bytes pairwise.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace lw::readers
