/*
 * Holds a process's parameters as strings and answers lookups over them. Both constructors and
 * FromText fill the one vector. Each lookup strips one leading switch sign and compares with
 * SameTextAscii, so flags and keys match regardless of ASCII letter case. Searches over all
 * parameters start at 1, so the program name in parameter 0 is never matched.
 */
#include "foundation/CommandLine.h"

#include <cctype>

namespace lw {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view StripSwitch(std::string_view p) {
  if (!p.empty() && (p.front() == '-' || p.front() == '/')) p.remove_prefix(1);
  return p;
}

bool StartsWithKey(std::string_view word, std::string_view key) {
  // The character right after the key must be "=", so key "out" matches "out=x" and "out=" but not
  // "output=x" or a bare "out".
  if (word.size() <= key.size() || word[key.size()] != '=') return false;
  return SameTextAscii(word.substr(0, key.size()), key);
}

}  // namespace

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

TCommandLine::TCommandLine(int argc, const char* const* argv) {
  // A null argv entry becomes an empty parameter, which no HasParam or HasParamKey lookup matches.
  for (int i = 0; i < argc; ++i) FParams.emplace_back(argv[i] ? argv[i] : "");
}

TCommandLine TCommandLine::FromText(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inQuotes = false, inWord = false;
  for (char c : text) {
    // A quote toggles grouping without being copied and marks a word as begun. So "" on its own
    // yields an empty word, and a"b c"d yields the single word ab cd.
    if (c == '"') {
      inQuotes = !inQuotes;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return TCommandLine(std::move(words));
}

std::string TCommandLine::ParamStr(int i) const {
  if (i < 0 || i >= static_cast<int>(FParams.size())) return {};
  return FParams[static_cast<size_t>(i)];
}

bool TCommandLine::HasParam(int paramNr, std::string_view param) const {
  const std::string p = ParamStr(paramNr);
  return !p.empty() && SameTextAscii(StripSwitch(p), param);
}

bool TCommandLine::HasParam(std::string_view param) const {
  for (int i = 1; i <= ParamCount(); ++i)
    if (HasParam(i, param)) return true;
  return false;
}

bool TCommandLine::HasParamKey(int paramNr, std::string_view paramKey) const {
  const std::string p = ParamStr(paramNr);
  return !p.empty() && StartsWithKey(StripSwitch(p), paramKey);
}

bool TCommandLine::HasParamKey(std::string_view paramKey) const {
  for (int i = 1; i <= ParamCount(); ++i)
    if (HasParamKey(i, paramKey)) return true;
  return false;
}

std::string TCommandLine::ParamValue(std::string_view paramKey, std::string_view def) const {
  for (int i = 1; i <= ParamCount(); ++i) {
    if (!HasParamKey(i, paramKey)) continue;
    // HasParamKey has already checked the index, so direct access is in range.
    const std::string& p = FParams[static_cast<size_t>(i)];
    // Everything after the first "=" is the value: -Out=a=b gives a=b.
    std::string value = p.substr(p.find('=') + 1);
    // Quotes are removed once and only when the same kind encloses the whole value: "x y" becomes
    // x y, while 'x" is kept as it is.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\'')))
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::string(def);
}

}  // namespace lw
