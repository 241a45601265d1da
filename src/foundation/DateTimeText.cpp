/*
 * Formats TDateTime values by walking a pattern one letter group at a time, and parses text with a
 * small Scanner. Format decodes the date and time once per call. For ddddd, c, t and tt it
 * recurses into the patterns of FormatSettings, with a depth cap against patterns that name
 * themselves. Parsing reads numbers and separators left to right. ScanDate places the numbers by
 * the first of D, M and Y in fs.ShortDateFormat, and ScanTime accepts an AM/PM marker before or
 * after the time. The public Try functions require the whole text to be used up, apart from
 * blanks.
 */
#include "foundation/DateTimeText.h"

#include <cctype>
#include <cmath>

namespace lw {

const std::array<const char*, 12> kShortMonthNames = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                                      "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
const std::array<const char*, 12> kLongMonthNames = {
    "Januar", "Februar", "März",     "April",   "Mai",      "Juni",
    "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const std::array<const char*, 7> kShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const std::array<const char*, 7> kLongDayNames = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                                  "Donnerstag", "Freitag", "Samstag"};

namespace {

constexpr const char* kLongDateFormat = "dddd, d. mmmm yyyy";

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view what) {
  // An empty `what` never matches, so an empty TimeAMString or TimePMString is never consumed.
  // Callers pass a pos no greater than text.size().
  if (what.empty() || text.size() - pos < what.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i)
    if (Upper(text[pos + i]) != Upper(what[i])) return false;
  return true;
}

void AppendNumber(std::string& out, long long value, int minDigits) {
  // Zeros go between the sign and the digits: value 7 with minDigits 2 gives "07".
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  if (static_cast<int>(digits.size()) < minDigits)
    out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
  out += digits;
}

// Whether the pattern holds a 12-hour marker outside quoted text.
bool Uses12Hour(std::string_view pattern) {
  // Quoted text is skipped, so a literal "am" inside quotes does not switch the hours to the
  // 12-hour clock.
  char quote = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (StartsWithNoCase(pattern, i, "am/pm") || StartsWithNoCase(pattern, i, "a/p") ||
        StartsWithNoCase(pattern, i, "ampm"))
      return true;
  }
  return false;
}

void Format(std::string& out, std::string_view pattern, TDateTime value, const FormatSettings& fs,
            int depth) {
  // Allows the top pattern plus two nested expansions, such as c expanding to ShortDateFormat,
  // which in turn expands ddddd.
  if (depth > 2) return;  // patterns that name themselves (ddddd inside the short date)
  const DateParts date = DecodeDate(value);
  const TimeParts time = DecodeTime(value);
  // Decided per pattern, so a nested time format uses the 12-hour clock only when it holds its own
  // marker.
  const bool twelveHour = Uses12Hour(pattern);
  char lastToken = 0;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char starter = pattern[i];
    char token = Upper(starter);
    if (token >= 'A' && token <= 'Z') {
      // lastToken changes only on letters, so in "hh:mm" the ":" between them keeps the link and
      // mm becomes minutes. In "d.mm", mm stays the month.
      if (token == 'M' && lastToken == 'H') token = 'N';
      lastToken = token;
    }
    // Count repeated letters (same letter, letter case ignored).
    std::size_t count = 1;
    // Only letters form runs; every other character is handled one at a time.
    if (std::isalpha(static_cast<unsigned char>(starter)))
      while (i + count < pattern.size() && Upper(pattern[i + count]) == Upper(starter)) ++count;
    switch (token) {
      case 'Y':
        // yy prints the last two digits padded, so year 1905 gives "05". Three or more y print at
        // least four digits.
        if (count <= 2)
          AppendNumber(out, date.year % 100, 2);
        else
          AppendNumber(out, date.year, 4);
        i += count;
        break;
      case 'M':
        // m and mm pad to count digits. mmm gives the short name and four or more the long name.
        // Month 0, which comes from values before year 1, prints no name.
        if (count <= 2)
          AppendNumber(out, date.month, static_cast<int>(count));
        else if (date.month >= 1 && date.month <= 12)
          out += count == 3 ? kShortMonthNames[static_cast<std::size_t>(date.month - 1)]
                            : kLongMonthNames[static_cast<std::size_t>(date.month - 1)];
        i += count;
        break;
      case 'D': {
        // DayOfTheWeek runs from Monday 1 to Sunday 7; modulo 7 turns Sunday into 0 to index the
        // Sunday-first name arrays.
        const std::size_t wd = static_cast<std::size_t>(DayOfTheWeek(value) % 7);  // Sunday 0
        if (count <= 2)
          AppendNumber(out, date.day, static_cast<int>(count));
        else if (count == 3)
          out += kShortDayNames[wd];
        else if (count == 4)
          out += kLongDayNames[wd];
        else if (count == 5)
          Format(out, fs.ShortDateFormat, value, fs, depth + 1);
        else
          Format(out, kLongDateFormat, value, fs, depth + 1);
        i += count;
        break;
      }
      case 'H': {
        int hour = time.hour;
        if (twelveHour) {
          // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        AppendNumber(out, hour, count >= 2 ? 2 : 1);
        i += count;
        break;
      }
      case 'N':
        AppendNumber(out, time.minute, count >= 2 ? 2 : 1);
        i += count;
        break;
      case 'S':
        AppendNumber(out, time.second, count >= 2 ? 2 : 1);
        i += count;
        break;
      case 'Z':
        // z prints without padding and zzz (or longer) pads to three digits: 5 ms gives "5" or
        // "005".
        AppendNumber(out, time.millisecond, count >= 3 ? 3 : 1);
        i += count;
        break;
      case 'T':
        Format(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs, depth + 1);
        i += count;
        break;
      case 'C': {
        Format(out, fs.ShortDateFormat, value, fs, depth + 1);
        const double fraction = std::fabs(value - std::trunc(value));
        // The time is appended only when the fraction is at least half a millisecond, that is,
        // when it would not print as midnight.
        if (fraction * 86'400'000.0 >= 0.5) {
          out += ' ';
          Format(out, fs.LongTimeFormat, value, fs, depth + 1);
        }
        i += count;
        break;
      }
      case 'A': {
        const bool pm = time.hour >= 12;
        if (StartsWithNoCase(pattern, i, "am/pm")) {
          // The case of the first letter picks lower- or upper-case output. The "ampm" form uses
          // the strings from the settings instead.
          const bool lower = pattern[i] == 'a';
          out += pm ? (lower ? "pm" : "PM") : (lower ? "am" : "AM");
          i += 5;
        } else if (StartsWithNoCase(pattern, i, "a/p")) {
          const bool lower = pattern[i] == 'a';
          out += pm ? (lower ? 'p' : 'P') : (lower ? 'a' : 'A');
          i += 3;
        } else if (StartsWithNoCase(pattern, i, "ampm")) {
          out += pm ? fs.TimePMString : fs.TimeAMString;
          i += 4;
        } else {
          // An "a" that starts no marker is copied as it is.
          out += starter;
          i += 1;
        }
        break;
      }
      case '/':
        out += fs.DateSeparator;
        ++i;
        break;
      case ':':
        out += fs.TimeSeparator;
        ++i;
        break;
      case '"':
      case '\'': {
        const std::size_t end = pattern.find(starter, i + 1);
        // An unterminated quote copies the rest of the pattern.
        if (end == std::string_view::npos) {
          out += pattern.substr(i + 1);
          i = pattern.size();
        } else {
          out += pattern.substr(i + 1, end - i - 1);
          i = end + 1;
        }
        break;
      }
      default:
        out += starter;
        ++i;
        break;
    }
  }
}

// --- parsing

struct Scanner {
  std::string_view s;
  std::size_t pos = 0;

  void SkipBlanks() {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos >= s.size();
  }
  // A number of at most 9 digits; `digits` receives how many digits it had.
  bool Number(int& value, int& digits) {
    SkipBlanks();
    const std::size_t start = pos;
    long long v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      v = v * 10 + (s[pos] - '0');
      ++pos;
      // Nine digits always fit in an int. A tenth digit fails the whole number rather than cutting
      // it short.
      if (pos - start > 9) return false;
    }
    digits = static_cast<int>(pos - start);
    if (digits == 0) return false;
    value = static_cast<int>(v);
    return true;
  }
  bool Literal(std::string_view what) {
    SkipBlanks();
    // An empty separator never matches.
    if (what.empty() || s.substr(pos, what.size()) != what) return false;
    pos += what.size();
    return true;
  }
  bool LiteralNoCase(std::string_view what) {
    SkipBlanks();
    if (!StartsWithNoCase(s, pos, what)) return false;
    pos += what.size();
    return true;
  }
};

enum class DateOrder { DMY, MDY, YMD };

// The first of D, M and Y decides the order: "dd.mm.yyyy" is DMY, "yyyy-mm-dd" is YMD, and a
// format with none of these letters falls back to DMY.
DateOrder OrderOf(std::string_view format) {
  for (const char c : format) {
    const char u = Upper(c);
    if (u == 'D') return DateOrder::DMY;
    if (u == 'M') return DateOrder::MDY;
    if (u == 'Y') return DateOrder::YMD;
  }
  return DateOrder::DMY;
}

int CurrentYear() { return DecodeDate(Now()).year; }

std::optional<TDateTime> ScanDate(Scanner& sc, const FormatSettings& fs) {
  int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
  if (!sc.Number(n1, l1) || !sc.Literal(fs.DateSeparator) || !sc.Number(n2, l2))
    return std::nullopt;
  bool hasThird = false;
  if (sc.Literal(fs.DateSeparator)) {
    if (!sc.Number(n3, l3)) return std::nullopt;
    hasThird = true;
  }
  int day = 0, month = 0, year = 0, yearDigits = 4;
  if (!hasThird) {
    // With only two numbers the year is the current one, and YMD shares MDY's month-then-day
    // order.
    year = CurrentYear();
    switch (OrderOf(fs.ShortDateFormat)) {
      case DateOrder::MDY:
      case DateOrder::YMD: month = n1; day = n2; break;
      case DateOrder::DMY: day = n1; month = n2; break;
    }
  } else {
    switch (OrderOf(fs.ShortDateFormat)) {
      case DateOrder::DMY: day = n1; month = n2; year = n3; yearDigits = l3; break;
      case DateOrder::MDY: month = n1; day = n2; year = n3; yearDigits = l3; break;
      case DateOrder::YMD: year = n1; month = n2; day = n3; yearDigits = l1; break;
    }
    // Covers one- and two-digit years. With base 1990, "30" becomes 1930, which is below the base,
    // so it moves to 2030; "95" stays at 1995.
    if (yearDigits <= 2) {
      // The century that puts the year within 50 years before or after now.
      const int base = CurrentYear() - 50;
      year += base / 100 * 100;
      if (year < base) year += 100;
    }
  }
  return TryEncodeDate(year, month, day);
}

std::optional<TDateTime> ScanTime(Scanner& sc, const FormatSettings& fs) {
  auto scanMarker = [&](int& baseHour) {
    // The settings' strings are tried first, and two-letter markers before single letters, so "PM"
    // is not read as "P" followed by a stray "M".
    if (sc.LiteralNoCase(fs.TimeAMString) || sc.LiteralNoCase("AM"))
      baseHour = 0;
    else if (sc.LiteralNoCase(fs.TimePMString) || sc.LiteralNoCase("PM"))
      baseHour = 12;
    else if (sc.LiteralNoCase("A"))
      baseHour = 0;
    else if (sc.LiteralNoCase("P"))
      baseHour = 12;
  };
  int baseHour = -1;
  // A marker may come before the time.
  scanMarker(baseHour);
  int hour = 0, minute = 0, second = 0, msec = 0, len = 0;
  if (!sc.Number(hour, len) || !sc.Literal(fs.TimeSeparator) || !sc.Number(minute, len))
    return std::nullopt;
  if (sc.Literal(fs.TimeSeparator)) {
    if (!sc.Number(second, len)) return std::nullopt;
    // Either the settings' decimal separator or a period introduces the fraction.
    if (sc.Literal(fs.DecimalSeparator) || sc.Literal(".")) {
      if (!sc.Number(msec, len)) return std::nullopt;
      // Fractions of a second: "5" is 500 ms, "05" 50 ms, "005" 5 ms.
      if (len > 3) return std::nullopt;
      for (int i = len; i < 3; ++i) msec *= 10;
    }
  }
  // A marker after the time is read only when none came before, so at most one is accepted.
  if (baseHour < 0) scanMarker(baseHour);
  if (baseHour >= 0) {
    // With a marker the hour must be 1..12: 12 AM becomes 0, 12 PM becomes 12, and 1 PM becomes
    // 13.
    if (hour == 0 || hour > 12) return std::nullopt;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  return TryEncodeTime(hour, minute, second, msec);
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value, const FormatSettings& fs) {
  std::string out;
  Format(out, pattern, value, fs, 0);
  return out;
}

std::string DateToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime(fs.ShortDateFormat, value, fs);
}

std::string TimeToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime(fs.LongTimeFormat, value, fs);
}

std::string DateTimeToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime("c", value, fs);
}

std::optional<TDateTime> TryStrToDate(std::string_view text, const FormatSettings& fs) {
  Scanner sc{text};
  const auto date = ScanDate(sc, fs);
  if (!date || !sc.AtEnd()) return std::nullopt;
  return date;
}

std::optional<TDateTime> TryStrToTime(std::string_view text, const FormatSettings& fs) {
  Scanner sc{text};
  const auto time = ScanTime(sc, fs);
  if (!time || !sc.AtEnd()) return std::nullopt;
  return time;
}

std::optional<TDateTime> TryStrToDateTime(std::string_view text, const FormatSettings& fs) {
  Scanner sc{text};
  if (const auto date = ScanDate(sc, fs)) {
    // Recorded before AtEnd skips blanks, so the character right after the date's numbers can be
    // checked.
    const std::size_t afterDate = sc.pos;
    if (sc.AtEnd()) return date;
    // The time is separated from the date by at least one blank.
    if (text[afterDate] != ' ' && text[afterDate] != '\t') return std::nullopt;
    const auto time = ScanTime(sc, fs);
    if (!time || !sc.AtEnd()) return std::nullopt;
    // Before 1899-12-30 the day counts down while the time of day still counts up.
    return *date < 0 ? *date - *time : *date + *time;
  }
  // A failed date read has already moved sc, so a fresh scanner reads the text as a time alone.
  return TryStrToTime(text, fs);
}

}  // namespace lw
