/*
 * Converts the program's UTF-8 text to and from UTF-16 byte strings in either byte order and
 * Windows-1252, and checks and repairs UTF-8. Encoding to UTF-16 turns each byte that NextUtf8
 * rejects into the unit 0xDC00 | byte, and decoding turns the units U+DC80..U+DCFF back into those
 * bytes, so invalid bytes survive a round trip. DecodeText and EncodeText only dispatch on the
 * encoding, and EncodeText writes the mark from ByteOrderMark before the body. IsValidUtf8 checks
 * byte patterns directly with ASCII fast paths, and SanitizeUtf8 decodes with NextUtf8, putting
 * U+FFFD for each rejected byte. No state is shared between calls.
 */
#include "foundation/TextEncoding.h"

#include <cstdint>
#include <cstring>

#include "foundation/NaturalCompare.h"
#include "foundation/Utf8.h"

namespace lw {
namespace {

constexpr char32_t kReplacement = kReplacementChar;

// Windows-1252 bytes 0x80..0x9F; the undefined ones map to the C1 control of the same value.
template <bool BigEndian>
std::string Utf16ToUtf8(std::string_view bytes) {
  std::string out;
  // Only a capacity hint: one byte per unit plus a quarter more, e.g. 100 input bytes reserve 62,
  // since non-ASCII units expand to 2 or 3 bytes.
  out.reserve(bytes.size() / 2 + bytes.size() / 8);
  // Integer division, so with 7 bytes only units 0..2 are read.
  const std::size_t units = bytes.size() / 2;
  auto unitAt = [&](std::size_t k) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[2 * k]);
    const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
    // Bytes 0x41 0x00 give 0x0041 little endian but 0x4100 big endian.
    return BigEndian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char16_t u = unitAt(k);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u >= 0xD800 && u <= 0xDBFF) {
      if (k + 1 < units) {
        const char16_t v = unitAt(k + 1);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          // Example: u = 0xD83D, v = 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x10000 +
          // 0xF400 + 0x200 = 0x1F600.
          AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (v - 0xDC00));
          // Skip the low half already consumed.
          ++k;
          continue;
        }
      }
      // A lone high surrogate at the end or before a non-low unit; the following unit is still
      // decoded on its own in the next iteration.
      AppendUtf8(out, kReplacement);
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      // Reverses the escape Utf8ToUtf16 writes, so the output here need not be valid UTF-8.
      out += static_cast<char>(u & 0xFF);  // an escaped raw byte
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      // Low surrogates U+DC00..U+DC7F cannot stem from an escaped byte, since NextUtf8 never
      // rejects bytes below 0x80.
      AppendUtf8(out, kReplacement);
    } else {
      // Remaining BMP units; AppendUtf8 writes 2 or 3 bytes.
      AppendUtf8(out, u);
    }
  }
  return out;
}

template <bool BigEndian>
std::string Utf8ToUtf16(std::string_view utf8) {
  std::string out;
  // An upper bound: a 1-byte character becomes 2 bytes, 2 and 3 bytes become 2, 4 bytes become a
  // 4-byte pair, and a rejected byte becomes 2.
  out.reserve(utf8.size() * 2);
  auto put = [&](char16_t u) {
    const char lo = static_cast<char>(u & 0xFF);
    const char hi = static_cast<char>(u >> 8);
    if (BigEndian) {
      out += hi;
      out += lo;
    } else {
      out += lo;
      out += hi;
    }
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t start = i;
    const long cp = NextUtf8(utf8, i);
    if (cp < 0) {
      // NextUtf8 has advanced `i` by this one byte; e.g. a stray 0xFF goes out as U+DCFF.
      put(static_cast<char16_t>(0xDC00 | static_cast<unsigned char>(utf8[start])));
    } else if (cp >= 0x10000) {
      // Example: 0x1F600 gives v = 0xF600, high unit 0xD800 + 0x3D = 0xD83D, low unit 0xDC00 +
      // 0x200 = 0xDE00.
      const auto v = static_cast<char32_t>(cp) - 0x10000;
      put(static_cast<char16_t>(0xD800 + (v >> 10)));
      put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      // Cannot be a surrogate: NextUtf8 rejects encoded surrogates.
      put(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace

// Ansi, and any value outside the listed enumerators, give an empty mark.
std::string_view ByteOrderMark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: return "\xEF\xBB\xBF";
    case TextEncoding::Utf16LE: return "\xFF\xFE";
    case TextEncoding::Utf16BE: return "\xFE\xFF";
    case TextEncoding::Ansi: break;
  }
  return {};
}

// substr clamps to the input, so inputs shorter than a mark just fail the comparison.
std::optional<DetectedBom> DetectByteOrderMark(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return DetectedBom{TextEncoding::Utf8, 3};
  if (bytes.substr(0, 2) == "\xFF\xFE") return DetectedBom{TextEncoding::Utf16LE, 2};
  if (bytes.substr(0, 2) == "\xFE\xFF") return DetectedBom{TextEncoding::Utf16BE, 2};
  return std::nullopt;
}

std::string Utf16LEToUtf8(std::string_view bytes) { return Utf16ToUtf8<false>(bytes); }
std::string Utf16BEToUtf8(std::string_view bytes) { return Utf16ToUtf8<true>(bytes); }
std::string Utf8ToUtf16LE(std::string_view utf8) { return Utf8ToUtf16<false>(utf8); }
std::string Utf8ToUtf16BE(std::string_view utf8) { return Utf8ToUtf16<true>(utf8); }

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  // Bytes from 0x80 expand to 2 or 3 UTF-8 bytes, so the eighth extra is only a hint.
  out.reserve(ansi.size() + ansi.size() / 8);
  for (const char ch : ansi) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out += ch;
    else
      AppendUtf8(out, Cp1252CodePoint(b));
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const long cp = NextUtf8(utf8, i);
    // ASCII and U+00A0..U+00FF keep the same byte value in Windows-1252.
    if (cp >= 0 && (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))) {
      out += static_cast<char>(cp);
      continue;
    }
    // Anything else is looked up among the 32 bytes 0x80..0x9F by a linear search; characters not
    // found, and every byte NextUtf8 rejected (cp -1, one '?' per byte), become '?'.
    char mapped = '?';
    if (cp > 0)
      for (int k = 0; k < 32; ++k)
        if (static_cast<long>(Cp1252CodePoint(static_cast<unsigned char>(0x80 + k))) == cp) {
          mapped = static_cast<char>(0x80 + k);
          break;
        }
    out += mapped;
  }
  return out;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
  switch (encoding) {
    // UTF-8 input is copied without validation.
    case TextEncoding::Utf8: return std::string(bytes);
    case TextEncoding::Utf16LE: return Utf16LEToUtf8(bytes);
    case TextEncoding::Utf16BE: return Utf16BEToUtf8(bytes);
    case TextEncoding::Ansi: break;
  }
  return AnsiToUtf8(bytes);
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding, bool withMark) {
  // Ansi has an empty mark, so withMark adds nothing there.
  std::string out(withMark ? ByteOrderMark(encoding) : std::string_view());
  switch (encoding) {
    case TextEncoding::Utf8: out += utf8; break;
    case TextEncoding::Utf16LE: out += Utf8ToUtf16LE(utf8); break;
    case TextEncoding::Utf16BE: out += Utf8ToUtf16BE(utf8); break;
    case TextEncoding::Ansi: out += Utf8ToAnsi(utf8); break;
  }
  return out;
}

// ORs every byte into `bits` and then tests the top bit of each byte lane; an empty text is ASCII.
bool IsAscii(std::string_view text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::uint64_t bits = 0;
  if (size >= 8) {
    // Eight bytes at a time, the last word overlapping the one before.
    std::uint64_t word;
    // Stops with 1 to 8 bytes left; e.g. size 13 reads bytes 0..7 here and 5..12 below, size 8
    // reads only the final word.
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      std::memcpy(&word, data + i, sizeof word);
      bits |= word;
    }
    std::memcpy(&word, data + size - 8, sizeof word);
    bits |= word;
  } else if (size >= 4) {
    // Two overlapping halves.
    std::uint32_t low, high;
    std::memcpy(&low, data, sizeof low);
    std::memcpy(&high, data + size - 4, sizeof high);
    bits = low | high;
  } else if (size > 0) {
    // One to three bytes: the first, the middle and the last are all of them.
    bits = static_cast<unsigned char>(data[0]) | static_cast<unsigned char>(data[size / 2]) |
           static_cast<unsigned char>(data[size - 1]);
  }
  return (bits & 0x8080808080808080ull) == 0;
}

// Checks structure without computing code points, accepting the same sequences NextUtf8 decodes.
bool IsValidUtf8(std::string_view text) {
  // Most names and values are ASCII alone.
  if (IsAscii(text)) return true;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  const auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  while (p < end) {
    // Runs of ASCII, eight bytes at a time: most names and values are nothing else.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      // A word with any high byte leaves the fast loop; the byte path below then handles it.
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p == end) break;
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    // The sequences NextUtf8 accepts: no overlong forms, no surrogates, nothing beyond
    // U+10FFFF.
    if (lead < 0xC2) return false;
    if (lead < 0xE0) {
      if (end - p < 2 || !continuation(p[1])) return false;
      p += 2;
    } else if (lead < 0xF0) {
      if (end - p < 3 || !continuation(p[1]) || !continuation(p[2])) return false;
      // E0 with a second byte below 0xA0 is overlong (E0 9F BF would be 0x7FF); ED with 0xA0 or
      // more encodes U+D800..U+DFFF.
      if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] >= 0xA0)) return false;
      p += 3;
    } else if (lead < 0xF5) {
      if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
        return false;
      // F0 below 0x90 would be under 0x10000; F4 90 80 80 would be 0x110000.
      if ((lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] >= 0x90)) return false;
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

bool MakeValidUtf8(std::string& text) {
  // A valid text is left untouched and false returned.
  if (IsValidUtf8(text)) return false;
  text = SanitizeUtf8(text);
  return true;
}

std::string SanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const long cp = NextUtf8(text, i);
    // Each rejected byte gives its own U+FFFD, so a cut-off sequence such as E2 82 at the end
    // gives two.
    AppendUtf8(out, cp < 0 ? kReplacement : static_cast<char32_t>(cp));
  }
  return out;
}

}  // namespace lw
