#pragma once
// File name masks: "*" for any run of characters, "?" for exactly one, several masks joined
// with ";". Names are matched with letter case ignored (Unicode letters of the Latin, Greek and
// Cyrillic scripts included); bytes that are not valid UTF-8 count as one character each.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

/// The text as code points with letters folded to upper case; an invalid UTF-8 byte b becomes
/// the code point 0xDC00 + b, so it matches only itself.
void FoldForMatch(std::string_view text, std::u32string& out);
std::u32string FoldForMatch(std::string_view text);
/// Equal with letter case ignored (as FoldForMatch sees letters).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

/// Matches one folded name against one folded mask: "*" any run (also none), "?" exactly one
/// character; the whole name must be consumed; an empty mask matches nothing.
bool WildcardMatch(std::u32string_view mask, std::u32string_view name);

/// A list of masks, prepared once and tested against many names.
class FileMaskList {
 public:
  /// Include masks: `text` split at every ";" without trimming (a blank after ";" belongs to
  /// the next mask; empty pieces match nothing); an empty text means "*.*".
  static FileMaskList Include(std::string_view text);
  /// Exclude masks: split the same way, and the masks "*" and "*.*" are dropped (an exclude
  /// list cannot exclude everything). An empty result excludes nothing.
  static FileMaskList Exclude(std::string_view text);

  bool Empty() const { return FMasks.empty(); }
  std::size_t Count() const { return FMasks.size(); }
  /// True when the name matches at least one mask. A name without "." is matched as if it
  /// ended with "." (so "*." finds names without extension).
  bool Matches(std::string_view name) const;

 private:
  enum class Kind : std::uint8_t { Nothing, All, AsciiSuffix, General };
  struct Mask {
    Kind kind = Kind::General;
    std::u32string folded;
    std::string asciiSuffix;  // upper-case literal after the leading "*" (AsciiSuffix)
  };
  static FileMaskList Split(std::string_view text);

  std::vector<Mask> FMasks;
  bool FMatchesAll = false;
  bool FNeedsGeneral = false;
};

}  // namespace lw
