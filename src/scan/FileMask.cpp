/*
 * Turns file names and masks into upper-case code point strings and matches them. Split cuts a
 * mask text at each ";" and gives every piece a kind, and Include and Exclude build a FileMaskList
 * from those pieces. Matches first tests a name with the byte comparison of the AsciiSuffix masks.
 * Only if some General mask exists does it fold the name once and run WildcardMatch against each
 * General mask. Nothing masks stay in the list but are never tested.
 */
#include "scan/FileMask.h"

#include "foundation/TextEncoding.h"
#include "foundation/Utf8.h"

namespace lw {

namespace {

// Folds by code point ranges. Below 0x80 only a to z move. Latin-1 letters from 0xE0 move down by
// 0x20, except 0xF7. In the two Latin Extended-A runs starting at 0x139 and 0x179 the lower-case
// letter is the even one; elsewhere in that block it is the odd one. Example: 0x17A is even and
// inside 0x179 to 0x17E, so it becomes 0x179.
char32_t UpperCase(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {  // Latin Extended-A: pairs of upper and lower case
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 0 ? c - 1 : c;
    return c % 2 == 1 ? c - 1 : c;
  }
  if (c >= 0x3AC && c <= 0x3CE) {  // Greek
    if (c == 0x3AC) return 0x386;
    if (c <= 0x3AF) return c - 0x25;
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
    if (c == 0x3CC) return 0x38C;
    if (c >= 0x3CD) return c - 0x3F;
    return c;
  }
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 1) return c - 1;
  return c;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

// DecodeUtf8 advances i past each character, so the loop needs no step of its own. Reserving
// text.size() is enough because each character takes at least one byte.
void FoldForMatch(std::string_view text, std::u32string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(UpperCase(DecodeUtf8(text, i)));
}

std::u32string FoldForMatch(std::string_view text) {
  std::u32string out;
  FoldForMatch(text, out);
  return out;
}

// Non-ASCII texts are folded whole, so texts of different byte lengths can still be equal.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    // One letter per byte on both sides: texts of different lengths never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
  }
  return FoldForMatch(a) == FoldForMatch(b);
}

// Greedy match that backtracks to the last "*" only: on a mismatch the star absorbs one more name
// character and matching resumes after it. Example: mask "*A", name "BA": the star is noted at p
// 0, 'A' fails against 'B', the star absorbs 'B', then 'A' matches and p reaches the end.
bool WildcardMatch(std::u32string_view mask, std::u32string_view name) {
  if (mask.empty()) return false;
  std::size_t p = 0, n = 0;
  std::size_t starP = std::u32string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < mask.size() && mask[p] == U'*') {
      starP = p++;
      starN = n;
    } else if (p < mask.size() && (mask[p] == U'?' || mask[p] == name[n])) {
      ++p;
      ++n;
    } else if (starP != std::u32string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < mask.size() && mask[p] == U'*') ++p;
  return p == mask.size();
}

// Every piece yields one Mask, empty ones included. So "a;;b" gives three masks with a Nothing
// mask in the middle, and a trailing ";" adds a Nothing mask.
FileMaskList FileMaskList::Split(std::string_view text) {
  FileMaskList list;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = text.find(';', start);
    const std::string_view piece =
        text.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    Mask m;
    m.folded = FoldForMatch(piece);
    if (piece.empty()) {
      m.kind = Kind::Nothing;
    } else if (piece == "*" || piece == "*.*") {
      m.kind = Kind::All;
    } else if (piece.size() > 1 && piece[0] == '*' && IsAscii(piece) &&
               piece.find_first_of("*?", 1) == std::string_view::npos) {
      m.kind = Kind::AsciiSuffix;
      for (std::size_t i = 1; i < piece.size(); ++i) m.asciiSuffix.push_back(AsciiUpper(piece[i]));
    } else {
      m.kind = Kind::General;
    }
    list.FMasks.push_back(std::move(m));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return list;
}

// A "*" or "*.*" piece anywhere makes Matches answer true for every name. A General piece switches
// on the folded path in Matches.
FileMaskList FileMaskList::Include(std::string_view text) {
  FileMaskList list = text.empty() ? Split("*.*") : Split(text);
  for (const Mask& m : list.FMasks) {
    if (m.kind == Kind::All) list.FMatchesAll = true;
    if (m.kind == Kind::General) list.FNeedsGeneral = true;
  }
  return list;
}

// Nothing pieces are kept, so Empty holds only when the text was empty or had nothing but "*" and
// "*.*" pieces.
FileMaskList FileMaskList::Exclude(std::string_view text) {
  FileMaskList list;
  if (text.empty()) return list;
  FileMaskList all = Split(text);
  for (Mask& m : all.FMasks) {
    if (m.kind == Kind::All) continue;  // "*" and "*.*" never exclude
    if (m.kind == Kind::General) list.FNeedsGeneral = true;
    list.FMasks.push_back(std::move(m));
  }
  return list;
}

bool FileMaskList::Matches(std::string_view name) const {
  if (FMatchesAll) return true;
  if (FMasks.empty() || name.empty()) return false;
  const bool addDot = name.find('.') == std::string_view::npos;
  // Suffix masks ("*.txt") compare bytes: an ASCII literal can only match ASCII characters.
  for (const Mask& m : FMasks) {
    if (m.kind != Kind::AsciiSuffix) continue;
    const std::string& suf = m.asciiSuffix;
    // The name is viewed as if "." were appended. Example: mask "*." (suffix ".") and name
    // "readme" give nameLen 7; the last compared position, 6, lies past the name, so it reads as
    // '.' and matches.
    const std::size_t nameLen = name.size() + (addDot ? 1 : 0);
    if (suf.size() > nameLen) continue;
    bool ok = true;
    for (std::size_t k = 0; k < suf.size() && ok; ++k) {
      const std::size_t pos = nameLen - suf.size() + k;
      const char c = pos < name.size() ? name[pos] : '.';
      ok = AsciiUpper(c) == suf[k];
    }
    if (ok) return true;
  }
  if (!FNeedsGeneral) return false;
  // One buffer per thread keeps repeated calls from allocating while still letting Matches run on
  // several threads.
  thread_local std::u32string folded;
  FoldForMatch(name, folded);
  if (addDot) folded.push_back(U'.');
  for (const Mask& m : FMasks)
    if (m.kind == Kind::General && WildcardMatch(m.folded, folded)) return true;
  return false;
}

}  // namespace lw
