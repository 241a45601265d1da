/*
 * Turns typed INI values into text and back, and gives TCustomIniFile typed reads and writes built
 * only on its string core. Every typed read goes through ReadString and a parser here
 * (ParseIniInteger, ParseIniFloat, ParseDateTimePattern, Base64Decode). Every typed write goes
 * through a formatter here and WriteString, so a back end only has to implement the string
 * members. Dates and times are matched against letter patterns by MatchPattern, which fills
 * PatternFields digit by digit before ParseDateTimePattern encodes them. A date or time that does
 * not fit throws EDateTimePatternError, whereas unreadable numbers fall back to the caller's
 * default.
 */
#include "foundation/IniFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/Base64.h"
#include "foundation/NaturalCompare.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextTools.h"

namespace lw {
namespace {

// Quotes the text as the caller gave it, before trimming, so the message shows what was stored;
// the pattern is kept a second time for Pattern().
[[noreturn]] void ThrowPatternError(std::string_view text, std::string_view pattern) {
  throw EDateTimePatternError("\"" + std::string(text) +
                                  "\" ist kein gültiger Datums- oder Zeitwert. "
                                  "Erwartetes Format: " +
                                  std::string(pattern),
                              std::string(pattern));
}

struct PatternFields {
  // Each field collects the digits matched for its letter; a field whose letter the pattern lacks
  // stays 0.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  // Counts the Y letters consumed, not the year's digits: "YYYY" with "0024" keeps year 24, while
  // "YY" with "24" becomes 2024.
  int yearDigits = 0;
  bool hasDate = false, hasTime = false;
};

// Matches text from position t against the pattern; false when it does not fit.
bool MatchPattern(std::string_view text, std::size_t& t, std::string_view pattern,
                  PatternFields& f) {
  // Every pattern letter consumes exactly one digit and every other character one equal character,
  // so "DD" needs two digits and "1.2.2024" does not fit "DD.MM.YYYY".
  std::size_t p = 0;
  while (p < pattern.size()) {
    const char pc = pattern[p];
    if (pc == '[') {
      const auto close = pattern.find(']', p);
      if (close == std::string_view::npos) return false;
      const std::string_view optional = pattern.substr(p + 1, close - p - 1);
      p = close + 1;
      // An optional part is skipped only when the text has already ended; otherwise it must match
      // in full or the whole match fails, with no retry that leaves it out.
      if (t == text.size()) continue;  // the optional part is absent
      // The nested match works on a copy of the position, so t advances only when the whole
      // bracketed part fits.
      PatternFields saved = f;
      std::size_t tt = t;
      if (!MatchPattern(text, tt, optional, f)) {
        f = saved;
        return false;
      }
      t = tt;
      continue;
    }
    // With "DD.MM.YYYY [HH:NN:SS]" and "01.02.2024" the text ends before " [HH:NN:SS]", whose
    // first non-blank is "[" and last character "]", so the match succeeds; inside the bracket no
    // "[" is left, so "01.02.2024 12:3" fails.
    if (t >= text.size()) {
      // The text may end where only blanks and optional parts are left in the pattern.
      const std::string_view rest = pattern.substr(p);
      const auto next = rest.find_first_not_of(' ');
      return next != std::string_view::npos && rest[next] == '[' && rest.back() == ']';
    }
    int* field = nullptr;
    // Upper- and lower-case letters mean the same field; any other character, a blank included, is
    // a literal.
    switch (pc) {
      case 'Y': case 'y': field = &f.year; f.hasDate = true; ++f.yearDigits; break;
      case 'M': case 'm': field = &f.month; f.hasDate = true; break;
      case 'D': case 'd': field = &f.day; f.hasDate = true; break;
      case 'H': case 'h': field = &f.hour; f.hasTime = true; break;
      case 'N': case 'n': field = &f.minute; f.hasTime = true; break;
      case 'S': case 's': field = &f.second; f.hasTime = true; break;
      case 'Z': case 'z': field = &f.millisecond; f.hasTime = true; break;
      default: break;
    }
    const char tc = text[t];
    if (field) {
      // Digits accumulate decimally: "2024" against "YYYY" gives 2, 20, 202, 2024.
      if (tc < '0' || tc > '9') return false;
      *field = *field * 10 + (tc - '0');
    } else if (tc != pc) {
      return false;
    }
    ++p;
    ++t;
  }
  return true;
}

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

TDateTime ParseDateTimePattern(std::string_view text, std::string_view pattern) {
  const std::string_view trimmed = TrimControls(text);
  PatternFields f;
  std::size_t t = 0;
  // The whole trimmed text must be consumed; characters left after a complete match make it fail.
  if (!MatchPattern(trimmed, t, pattern, f) || t != trimmed.size())
    ThrowPatternError(text, pattern);
  TDateTime result = 0;
  if (f.hasDate) {
    int year = f.year;
    // A pattern with at most two Y letters means 2000 plus the number, so "24" is 2024, and a date
    // pattern with no Y at all gives year 2000.
    if (f.yearDigits <= 2) year += 2000;
    // A year of 0 or less leaves the date part 0 without checking month and day, so "00.00.0000"
    // gives 0 instead of throwing.
    if (year > 0) {
      const auto date = TryEncodeDate(year, f.month, f.day);
      if (!date) ThrowPatternError(text, pattern);
      result = *date;
    }
  }
  if (f.hasTime) {
    const auto time = TryEncodeTime(f.hour, f.minute, f.second, f.millisecond);
    if (!time) ThrowPatternError(text, pattern);
    // For a negative date value the time is subtracted, so the time adds to the magnitude on
    // either side of zero: -1 and 0.5 give -1.5.
    result += result < 0 ? -*time : *time;
  }
  return result;
}

std::string FormatIniDate(TDateTime value) {
  const DateParts d = DecodeDate(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// Only hour, minute and second are written, so any fraction of a second is lost when the value is
// read back.
std::string FormatIniTime(TDateTime value) {
  const TimeParts t = DecodeTime(value);
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string FormatIniDateTime(TDateTime value) {
  return FormatIniDate(value) + " " + FormatIniTime(value);
}

std::string FormatIniFloat(double value, int decimals) {
  // With 30 decimals the largest finite double needs 309 integer digits plus sign, point and
  // decimals, about 341 characters, which fits the 400-byte buffer.
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  // ParseIniFloat rejects non-finite results, so reading these words back yields the caller's
  // default.
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  char buf[400];
  // printf uses the LC_NUMERIC decimal point, which SetLocalFormat sets to "C", so a "." is
  // expected here and swapped for ",".
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string out(buf);
  for (char& c : out)
    if (c == '.') c = ',';
  // After rounding, -0.001 with 2 decimals prints "-0,00"; a text made only of "-", "0" and ","
  // loses its sign.
  if (out.size() > 1 && out[0] == '-' && out.find_first_not_of("-0,") == std::string::npos)
    out.erase(0, 1);  // no "-0,00"
  return out;
}

std::optional<double> ParseIniFloat(std::string_view text) {
  text = TrimControls(text);
  std::string plain;
  plain.reserve(text.size());
  for (const char c : text) {
    // Every "." is taken as grouping and dropped before "," becomes the point: "1.234,5" reads as
    // 1234.5, and "12.5" reads as 125.
    if (c == '.') continue;
    plain += c == ',' ? '.' : c;
  }
  if (plain.empty()) return std::nullopt;
  const char* first = plain.data();
  // from_chars accepts a leading "-" but not "+", so the plus is skipped here.
  if (*first == '+') ++first;
  double value = 0;
  const auto [end, ec] = std::from_chars(first, plain.data() + plain.size(), value,
                                         std::chars_format::fixed | std::chars_format::scientific);
  // The whole text must parse, so "12,5 kg" gives nothing.
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseIniInteger(std::string_view text) {
  text = TrimControls(text);
  bool negative = false;
  // The sign comes before the hex prefix: "-$10" is -16.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  // Parsing into an unsigned magnitude rejects a second sign such as "+-5" and lets
  // "-9223372036854775808" fit.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    // Negating in unsigned arithmetic wraps, so a magnitude of 2^63 becomes INT64_MIN without
    // signed overflow.
    return static_cast<std::int64_t>(0 - magnitude);
  }
  // Only unsigned hexadecimal text may exceed INT64_MAX; decimal "9223372036854775808" gives
  // nothing.
  if (base == 16 && magnitude > static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(magnitude);  // "$FFFFFFFFFFFFFFFF" is -1, as written in hex
  if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

// ---------------------------------------------------------------- TCustomIniFile

bool TCustomIniFile::SectionExists(std::string_view section) {
  // A section that exists but holds no keys counts as absent here, even though ReadSections lists
  // it.
  return !ReadSection(section).empty();
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view key) {
  for (const auto& name : ReadSection(section))
    if (SameText(name, key)) return true;
  return false;
}

std::int64_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view key,
                                         std::int64_t def) {
  // A missing key reads as "", which, like any unreadable text, gives def.
  return ParseIniInteger(ReadString(section, key, "")).value_or(def);
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key,
                                  std::int64_t value) {
  WriteString(section, key, std::to_string(value));
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key, bool def) {
  // Only a present key reaches the comparison: a present but empty value, or "true", reads as
  // false rather than def.
  if (!ValueExists(section, key)) return def;
  return ReadString(section, key, "") == "1";
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

TDateTime TCustomIniFile::ReadDate(std::string_view section, std::string_view key,
                                   TDateTime def) {
  // Unlike the numeric reads, a non-empty text that does not fit its pattern throws
  // EDateTimePatternError instead of returning def.
  const std::string text(TrimControls(ReadString(section, key, "")));
  if (text.empty()) return def;
  // Dots at positions 2 and 5 select the German form "01.02.2024"; anything else must be ISO, and
  // in both forms a time after the date fails.
  if (text.size() > 4 && text.size() >= 6 && text[2] == '.' && text[5] == '.')
    return ParseDateTimePattern(text, "DD.MM.YYYY");
  return ParseDateTimePattern(text, "YYYY-MM-DD");
}

void TCustomIniFile::WriteDate(std::string_view section, std::string_view key,
                               TDateTime value) {
  WriteString(section, key, FormatIniDate(value));
}

TDateTime TCustomIniFile::ReadDateTime(std::string_view section, std::string_view key,
                                       TDateTime def) {
  const std::string text(TrimControls(ReadString(section, key, "")));
  if (text.empty()) return def;
  // The German form may carry a time or not, but the ISO form needs one, so "2024-01-02" alone
  // throws.
  if (text.size() >= 6 && text[2] == '.' && text[5] == '.')
    return ParseDateTimePattern(text, "DD.MM.YYYY [HH:NN:SS]");
  return ParseDateTimePattern(text, "YYYY-MM-DD HH:NN:SS");
}

void TCustomIniFile::WriteDateTime(std::string_view section, std::string_view key,
                                   TDateTime value) {
  WriteString(section, key, FormatIniDateTime(value));
}

TDateTime TCustomIniFile::ReadTime(std::string_view section, std::string_view key,
                                   TDateTime def) {
  const std::string text(TrimControls(ReadString(section, key, "")));
  if (text.empty()) return def;
  // Each letter takes one digit, so "9:05:00" fails and must be stored as "09:05:00".
  return ParseDateTimePattern(text, "HH:NN:SS");
}

void TCustomIniFile::WriteTime(std::string_view section, std::string_view key,
                               TDateTime value) {
  WriteString(section, key, FormatIniTime(value));
}

double TCustomIniFile::ReadFloat(std::string_view section, std::string_view key, double def) {
  return ParseIniFloat(ReadString(section, key, "")).value_or(def);
}

void TCustomIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  // FFloatPrecision goes through FormatIniFloat's clamp to 0..30, so out-of-range settings still
  // write text.
  WriteString(section, key, FormatIniFloat(value, FFloatPrecision));
}

std::size_t TCustomIniFile::ReadBinaryStream(std::string_view section, std::string_view key,
                                             std::vector<std::uint8_t>& data) {
  // Cleared first, so undecodable Base64 leaves data empty and returns 0.
  data.clear();
  auto decoded = Base64Decode(ReadString(section, key, ""));
  if (decoded) data = std::move(*decoded);
  return data.size();
}

void TCustomIniFile::WriteBinaryStream(std::string_view section, std::string_view key,
                                       const std::vector<std::uint8_t>& data) {
  WriteString(section, key, Base64Encode(data));
}

}  // namespace lw
