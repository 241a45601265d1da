#include "foundation/NaturalCompare.h"

#include <algorithm>

#include "foundation/Utf8.h"

namespace lw {

char32_t FoldCaseChar(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if (c < 0x100) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
  if (c < 0x180) {
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return 's';
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
      return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
      return (c % 2 == 1) ? c + 1 : c;
    return c;
  }
  if (c < 0x250) {
    if ((c >= 0x1CD && c <= 0x1DC) && c % 2 == 1) return c + 1;
    if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233))
      return (c % 2 == 0) ? c + 1 : c;
    return c;
  }
  if (c >= 0x370 && c < 0x400) {
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c == 0x3C2) return 0x3C3;  // final sigma
    return c;
  }
  if (c >= 0x400 && c < 0x530) {
    if (c <= 0x40F) return c + 80;
    if (c <= 0x42F) return c + 32;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
      return (c % 2 == 0) ? c + 1 : c;
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 1) ? c + 1 : c;
    return c;
  }
  if (c >= 0x1E00 && c <= 0x1EFF) {
    if (c == 0x1E9E) return 0xDF;  // capital sharp s
    if (c <= 0x1E95 || c >= 0x1EA0) return (c % 2 == 0) ? c + 1 : c;
    return c;
  }
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;  // full-width A-Z
  return c;
}

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
      ++pos;
      continue;
    }
    AppendDecodedUtf8(out, FoldCaseChar(DecodeUtf8(text, pos)));
  }
  return out;
}

namespace {

// Folded characters of a text, one at a time.
struct FoldedReader {
  std::string_view s;
  std::size_t pos = 0;
  bool AtEnd() const { return pos >= s.size(); }
  char32_t Next() {
    const unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      ++pos;
      return b >= 'A' && b <= 'Z' ? b + 32 : b;
    }
    return FoldCaseChar(DecodeUtf8(s, pos));
  }
};

// --- the first level of the natural order as a byte stream
//
// Units, in ascending order of their first byte:
//   0x01..0x42  ASCII punctuation, blanks and control characters (by code point)
//   0x43 c c c  other punctuation and symbols (by code point)
//   0x50 L digits   a run of ASCII digits without leading zeros, L its length (one byte below
//               255, else 0xFF and eight bytes), then the digits: shorter numbers first
//   'a'..'z'    Latin letters without accents (ß gives "ss", æ "ae", ...)
//   0x80 c c c  letters of other scripts (by folded code point)
constexpr unsigned char kOtherSymbol = 0x43;
constexpr unsigned char kDigitRun = 0x50;
constexpr unsigned char kOtherLetter = 0x80;

// Rank of an ASCII non-alphanumeric character among all of them (0x01...).
unsigned char AsciiSymbolByte(unsigned char c) {
  unsigned char rank = 1;
  if (c <= 0x2F) return static_cast<unsigned char>(rank + c);
  rank += 0x30;
  if (c <= 0x40) return static_cast<unsigned char>(rank + (c - 0x3A));
  rank += 7;
  if (c <= 0x60) return static_cast<unsigned char>(rank + (c - 0x5B));
  rank += 6;
  return static_cast<unsigned char>(rank + (c - 0x7B));
}

// Base letters of Latin Extended-A (U+0100..U+017F); '2' marks two-letter ligatures.
constexpr char kLatinExtA[] =
    "aaaaaacccccccc"  // 0100-010D
    "dddd"            // 010E-0111
    "eeeeeeeeee"      // 0112-011B
    "gggggggg"        // 011C-0123
    "hhhh"            // 0124-0127
    "iiiiiiiiii"      // 0128-0131
    "22"              // 0132-0133 ij
    "jj"              // 0134-0135
    "kkk"             // 0136-0138
    "llllllllll"      // 0139-0142
    "nnnnnnnnn"       // 0143-014B
    "oooooo"          // 014C-0151
    "22"              // 0152-0153 oe
    "rrrrrr"          // 0154-0159
    "ssssssss"        // 015A-0161
    "tttttt"          // 0162-0167
    "uuuuuuuuuuuu"    // 0168-0173
    "ww"              // 0174-0175
    "yyy"             // 0176-0178
    "zzzzzz"          // 0179-017E
    "s";              // 017F
static_assert(sizeof(kLatinExtA) - 1 == 0x80, "one entry per code point");

// Base letters of U+00C0..U+00FF after folding ('2': two letters, ' ': no letter).
constexpr char kLatin1[] =
    "aaaaaa2ceeeeiiii"  // C0-CF
    "dnooooo ouuuuy22"  // D0-DF (D7 multiplication sign, DE thorn, DF sharp s)
    "aaaaaa2ceeeeiiii"  // E0-EF
    "dnooooo ouuuuy2y";  // F0-FF
static_assert(sizeof(kLatin1) - 1 == 0x40, "one entry per code point");

// Writes the primary units of a folded character to `out`; returns the number of bytes.
int PrimaryUnit(char32_t folded, unsigned char* out) {
  auto three = [&](unsigned char lead, char32_t c) {
    out[0] = lead;
    out[1] = static_cast<unsigned char>(c >> 16);
    out[2] = static_cast<unsigned char>(c >> 8);
    out[3] = static_cast<unsigned char>(c);
    return 4;
  };
  auto letters = [&](const char* s) {
    int n = 0;
    for (; s[n]; ++n) out[n] = static_cast<unsigned char>(s[n]);
    return n;
  };
  if (folded < 0x80) {
    out[0] = folded >= 'a' && folded <= 'z' ? static_cast<unsigned char>(folded)
                                             : AsciiSymbolByte(static_cast<unsigned char>(folded));
    return 1;
  }
  if (folded < 0xC0) {
    if (folded == 0xAA) return letters("a");
    if (folded == 0xBA) return letters("o");
    return three(kOtherSymbol, folded);
  }
  if (folded < 0x100) {
    switch (folded) {
      case 0xC6: case 0xE6: return letters("ae");
      case 0xDE: case 0xFE: return letters("th");
      case 0xDF: return letters("ss");
      default: break;
    }
    const char base = kLatin1[folded - 0xC0];
    if (base == ' ') return three(kOtherSymbol, folded);
    out[0] = static_cast<unsigned char>(base);
    return 1;
  }
  if (folded < 0x180) {
    const char base = kLatinExtA[folded - 0x100];
    if (base == '2') return letters(folded <= 0x133 ? "ij" : "oe");
    out[0] = static_cast<unsigned char>(base);
    return 1;
  }
  switch (folded) {  // frequent letters of Latin Extended-B
    case 0x180: return letters("b");
    case 0x192: return letters("f");
    case 0x1CE: return letters("a");
    case 0x1D0: return letters("i");
    case 0x1D2: return letters("o");
    case 0x1D4: case 0x1D6: case 0x1D8: case 0x1DA: case 0x1DC: return letters("u");
    case 0x219: return letters("s");
    case 0x21B: return letters("t");
    default: break;
  }
  if ((folded >= 0x2000 && folded <= 0x2BFF) || (folded >= 0x3000 && folded <= 0x303F) ||
      (folded >= 0xD800 && folded <= 0xDFFF) || (folded >= 0xFF00 && folded <= 0xFF20))
    return three(kOtherSymbol, folded);
  return three(kOtherLetter, folded);
}

class PrimaryStream {
 public:
  explicit PrimaryStream(std::string_view s) : FText(s) {}

  /// The next byte, or -1 at the end.
  int Next() {
    for (;;) {
      if (FBufPos < FBufLen) return FBuf[FBufPos++];
      if (FDigitPos < FDigitEnd) return static_cast<unsigned char>(FText[FDigitPos++]);
      if (FPos >= FText.size()) return -1;
      Fill();
    }
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void Fill() {
    FBufPos = 0;
    FBufLen = 0;
    const char c = FText[FPos];
    if (IsDigit(c)) {
      std::size_t end = FPos;
      while (end < FText.size() && IsDigit(FText[end])) ++end;
      std::size_t start = FPos;
      while (start < end && FText[start] == '0') ++start;
      const std::uint64_t length = end - start;
      FBuf[FBufLen++] = kDigitRun;
      if (length < 0xFF) {
        FBuf[FBufLen++] = static_cast<unsigned char>(length);
      } else {
        FBuf[FBufLen++] = 0xFF;
        for (int shift = 56; shift >= 0; shift -= 8)
          FBuf[FBufLen++] = static_cast<unsigned char>(length >> shift);
      }
      FDigitPos = start;
      FDigitEnd = end;
      FPos = end;
      return;
    }
    FoldedReader reader{FText, FPos};
    const char32_t folded = reader.Next();
    FPos = reader.pos;
    FBufLen = PrimaryUnit(folded, FBuf);
  }

  std::string_view FText;
  std::size_t FPos = 0;
  unsigned char FBuf[12] = {};
  int FBufLen = 0;
  int FBufPos = 0;
  std::size_t FDigitPos = 0;
  std::size_t FDigitEnd = 0;
};

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  FoldedReader ra{a}, rb{b};
  while (!ra.AtEnd() && !rb.AtEnd()) {
    const char32_t ca = ra.Next();
    const char32_t cb = rb.Next();
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (ra.AtEnd() && rb.AtEnd()) return 0;
  return ra.AtEnd() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() == b.size() && a == b) return true;
  return CompareText(a, b) == 0;
}

bool ContainsText(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return true;
  return FoldCase(haystack).find(FoldCase(needle)) != std::string::npos;
}

int NaturalCompare(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  PrimaryStream pa(a), pb(b);
  for (;;) {
    const int x = pa.Next();
    const int y = pb.Next();
    if (x != y) return x < y ? -1 : 1;
    if (x < 0) break;
  }
  if (const int folded = CompareText(a, b)) return folded;
  return Sign(a.compare(b));
}

std::uint64_t NaturalKeyPrefix(std::string_view text) {
  PrimaryStream stream(text);
  std::uint64_t key = 0;
  int i = 0;
  for (; i < 8; ++i) {
    const int byte = stream.Next();
    if (byte < 0) break;
    key = (key << 8) | static_cast<std::uint64_t>(byte);
  }
  return i == 0 ? 0 : key << (8 * (8 - i));
}

void AppendNaturalKey(std::string& out, std::string_view text) {
  PrimaryStream stream(text);
  for (int byte = stream.Next(); byte >= 0; byte = stream.Next())
    out += static_cast<char>(byte);
}

}  // namespace lw
