#pragma once
// Letter-case-free text comparison for UTF-8 strings, and the natural file-name order: the
// order in which a file manager lists "Datei2" before "Datei10".
//
// Case folding covers ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic; other characters
// compare by code point. Invalid UTF-8 bytes are taken one by one as characters of their own.

#include <cstdint>
#include <string>
#include <string_view>

namespace lw {

/// Simple lower-case folding of one code point (Ä -> ä, Σ -> σ, Ж -> ж); others unchanged.
char32_t FoldCaseChar(char32_t c);
/// The text with every character folded (valid UTF-8 in, valid UTF-8 out; invalid bytes are
/// copied unchanged).
std::string FoldCase(std::string_view text);
/// Equal when letter case is ignored ("Straße" and "STRAßE", "Ärger" and "ärger").
bool SameText(std::string_view a, std::string_view b);
/// `needle` occurs in `haystack` when letter case is ignored; an empty needle always does.
bool ContainsText(std::string_view haystack, std::string_view needle);
/// Three-way comparison of folded texts by code point: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);

/// Natural file-name order, a total order (0 only for identical texts):
///  1. letter case and accents are ignored (ä sorts with a, ß as ss), runs of the digits 0-9
///     compare by numeric value whatever their length ("2" < "10" < "0011"), punctuation and
///     blanks sort before digits, digits before letters, Latin letters before other scripts;
///  2. texts equal so far are ordered by their folded characters (accents, leading zeros);
///  3. then by their bytes (letter case).
/// Returns -1, 0 or 1.
int NaturalCompare(std::string_view a, std::string_view b);

/// The first eight bytes of the first level of NaturalCompare as one number, so that
/// NaturalKeyPrefix(a) < NaturalKeyPrefix(b) implies NaturalCompare(a, b) < 0. Equal prefixes
/// say nothing; then NaturalCompare decides. Used to sort many texts quickly.
std::uint64_t NaturalKeyPrefix(std::string_view text);

/// Appends the whole first level of NaturalCompare as bytes: keys compared bytewise (a key
/// that is a prefix of another first) order texts as NaturalCompare does, except that equal
/// keys leave the decision to NaturalCompare. Sorting many texts compares these keys.
void AppendNaturalKey(std::string& out, std::string_view text);

}  // namespace lw
