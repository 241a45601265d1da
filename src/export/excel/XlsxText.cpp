/*
 * Text helpers for the workbook package. Column and cell references use letter-based column
 * numbering. Numbers go through std::to_chars, so they never depend on the locale. AppendEscaped
 * and AppendSharedStringText share one template and differ only in how they treat an underscore
 * and characters XML cannot hold. Also here: cutting text to a count of UTF-16 units, colour hex
 * strings and sheet names. All UTF-8 decoding goes through DecodeAt.
 */
#include "export/excel/XlsxText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "foundation/Utf8.h"

namespace lw::xlsx {

std::string ColumnLetters(int col) {
  if (col < 0) return {};
  char buf[8];
  int pos = 8;
  long n = col;
  // Base 26 with no zero digit. Take 27: 27 % 26 = 1 gives 'B', then n = 27 / 26 - 1 = 0 gives
  // 'A', so the result is "AB". Eight bytes hold the seven letters of the largest int.
  while (n >= 0) {
    buf[--pos] = static_cast<char>('A' + n % 26);
    n = n / 26 - 1;
  }
  return std::string(buf + pos, buf + 8);
}

std::string CellReference(int col, int row) {
  std::string ref = ColumnLetters(col);
  // The 1-based row is computed in 64 bits, so row INT_MAX does not overflow.
  AppendInt(ref, static_cast<std::int64_t>(row) + 1);
  return ref;
}

void AppendInt(std::string& out, std::int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void AppendNumber(std::string& out, double value, int maxDecimals) {
  if (!std::isfinite(value) || value == 0) {
    out += '0';
    return;
  }
  constexpr int kSignificant = 15;
  // Decimal exponent after rounding to 15 significant digits decides how many decimals
  // carry those digits; both roundings start from the exact binary value.
  char sci[40];
  // Scientific notation with 14 decimals shows 15 significant digits. 0.000123 gives an exponent
  // of -4, so 14 + 4 = 18 decimals. 123.456 gives an exponent of 2, so 12 decimals. Both are then
  // capped at maxDecimals.
  const auto s = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific,
                               kSignificant - 1);
  const char* e = std::find(sci, s.ptr, 'e');
  int exponent = 0;
  // from_chars does not accept a leading '+', so a '+' after the 'e' is skipped.
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), s.ptr, exponent);
  const int decimals = std::clamp(kSignificant - 1 - exponent, 0, std::max(maxDecimals, 0));

  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) {
    out += '0';
    return;
  }
  const char* end = r.ptr;
  // Zeros are trimmed only after a decimal point, so an integer such as 100 keeps its zeros.
  if (std::find(static_cast<const char*>(buf), end, '.') != end) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  // A small negative value rounded to nothing shows as "-0". For example, -0.0004 with 3 decimals
  // gives "-0.000", which trims to "-0" and is then written as "0".
  if (text == "-0") text = "0";
  out.append(text);
}

std::string FormatNumber(double value, int maxDecimals) {
  std::string s;
  AppendNumber(s, value, maxDecimals);
  return s;
}

namespace {

/// One decoded character: its code point and byte length, or valid = false for a byte that
/// does not start a well-formed UTF-8 sequence (length 1 then).
struct Utf8Char {
  char32_t cp;
  std::size_t len;
  bool valid;
};

Utf8Char DecodeAt(std::string_view s, std::size_t i) {
  std::size_t next = i;
  // NextUtf8 moves next past the character. A negative result rejects only the first byte, so
  // decoding starts again at the byte after it.
  const long cp = NextUtf8(s, next);
  if (cp < 0) return {kReplacementChar, 1, false};
  return {static_cast<char32_t>(cp), next - i, true};
}

/// Characters XML 1.0 cannot carry in any form.
bool XmlForbidden(char32_t cp) {
  return (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE || cp == 0xFFFF;
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// Whether s at i starts with "_xHHHH_".
bool StartsEscapePattern(std::string_view s, std::size_t i) {
  return i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && IsHex(s[i + 2]) && IsHex(s[i + 3]) &&
         IsHex(s[i + 4]) && IsHex(s[i + 5]) && s[i + 6] == '_';
}

void AppendHex4(std::string& out, unsigned v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "_x";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
  out += '_';
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

template <bool Shared>
void AppendText(std::string& out, std::string_view s) {
  out.reserve(out.size() + s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // Copy the run that needs no attention in one go.
    std::size_t j = i;
    while (j < s.size()) {
      const auto c = static_cast<unsigned char>(s[j]);
      // Only these bytes need a closer look. Bytes from 0x80 up go to the decoder, control bytes
      // are checked against XmlForbidden, and an underscore matters only in shared strings.
      if (c >= 0x80 || c < 0x20 || c == '&' || c == '<' || c == '>' || c == '"' || (Shared && c == '_'))
        break;
      ++j;
    }
    out.append(s.data() + i, j - i);
    i = j;
    if (i >= s.size()) break;
    const char c = s[i];
    switch (c) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      case '"': out += "&quot;"; ++i; continue;
      case '_':
        // The underscore itself is escaped. A literal "_x0041_" becomes "_x005F_x0041_", which a
        // reader decodes back to "_x0041_".
        if (StartsEscapePattern(s, i)) out += "_x005F_";
        else out += '_';
        ++i;
        continue;
      default: break;
    }
    const Utf8Char ch = DecodeAt(s, i);
    if (!ch.valid) {
      out += kReplacement;
    } else if (XmlForbidden(ch.cp)) {
      // In a shared string the character becomes its code point as four hex digits; U+0001 becomes
      // "_x0001_".
      if constexpr (Shared) AppendHex4(out, static_cast<unsigned>(ch.cp));
      else out += kReplacement;
    } else {
      out.append(s.data() + i, ch.len);
    }
    // A byte that is not valid UTF-8 moves on by one byte and gives one U+FFFD.
    i += ch.len;
  }
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view utf8) { AppendText<false>(out, utf8); }

void AppendSharedStringText(std::string& out, std::string_view utf8) { AppendText<true>(out, utf8); }

std::string_view TruncateToUtf16Units(std::string_view utf8, std::size_t maxUnits) {
  // No UTF-16 unit takes less than one UTF-8 byte, so a string of at most maxUnits bytes always
  // fits whole.
  if (utf8.size() <= maxUnits) return utf8;  // every unit takes at least one byte
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8Char ch = DecodeAt(utf8, i);
    // Characters from U+10000 up take four UTF-8 bytes but two UTF-16 units, a surrogate pair. The
    // loop stops before a character that would go past the limit.
    const std::size_t need = ch.valid && ch.cp >= 0x10000 ? 2 : 1;
    if (units + need > maxUnits) break;
    units += need;
    i += ch.len;
  }
  return utf8.substr(0, i);
}

std::string ColorHex(std::uint32_t color) {
  // Classic desktop defaults of the system colour indexes 0..30.
  static constexpr std::uint32_t kSystemRGB[] = {
      0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
      0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
      0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
      0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};
  std::uint32_t r, g, b;
  // A top byte of 0x80 marks a system colour, looked up in the palette; an index past its end
  // gives black. Any other non-zero top byte also gives black.
  if ((color & 0xFF000000u) == 0x80000000u) {
    const std::uint32_t index = color & 0xFF;
    const std::uint32_t rgb = index < std::size(kSystemRGB) ? kSystemRGB[index] : 0;
    r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  } else if ((color & 0xFF000000u) != 0) {
    r = g = b = 0;  // "no colour" and other special values: automatic, black
  } else {
    // The low byte is red, so 0x0000FF gives "FF0000".
    r = color & 0xFF, g = color >> 8 & 0xFF, b = color >> 16 & 0xFF;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s(6, '0');
  const std::uint32_t parts[] = {r, g, b};
  for (int k = 0; k < 3; ++k) {
    s[2 * k] = kHex[parts[k] >> 4];
    s[2 * k + 1] = kHex[parts[k] & 0xF];
  }
  return s;
}

std::string SafeSheetName(std::string_view name, std::string_view fallback) {
  // Cut first, then replace. Each replacement swaps one byte for one byte, so the unit count stays
  // within 31.
  std::string out(TruncateToUtf16Units(name, 31));
  for (char& c : out) {
    if (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\') c = '_';
  }
  if (!out.empty() && out.front() == '\'') out.front() = '_';
  if (!out.empty() && out.back() == '\'') out.back() = '_';
  // The fallback is returned exactly as given, with none of the checks above.
  if (out.empty()) return std::string(fallback);
  return out;
}

}  // namespace lw::xlsx
