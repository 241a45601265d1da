/*
 * Parses the text forms that document formats use for dates, durations and integers, and formats
 * page sizes for display. Digits and DaysFromCivil are the shared helpers: Digits reads
 * fixed-width decimal fields and DaysFromCivil turns a zoned timestamp into Unix seconds. Every
 * parser returns 0 or the caller's fallback on malformed input instead of throwing.
 */
#include "columns/readers/DocFormats.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace lw::readers {
namespace {

// False when the field runs past the text or holds a non-digit; the range check comes first, so
// the loop never reads out of bounds.
bool Digits(std::string_view s, std::size_t at, std::size_t count, int& value) {
  if (at + count > s.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March so the leap day ends the year; e.g. 1970-03-01 gives era 4, yoe 370,
  // doy 0, doe 135139, so 584388 + 135139 - 719468 = 59 days.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

TDateTime ParseXmlTimestamp(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r'))
    text.remove_prefix(1);
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' ||
      !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day))
    return 0;
  std::size_t pos = 10;
  // The time part is optional, so a partly matching time falls back to midnight rather than
  // rejecting the date.
  if (text.size() >= 19 && Digits(text, 11, 2, hour) && text[13] == ':' &&
      Digits(text, 14, 2, minute) && text[16] == ':' && Digits(text, 17, 2, second)) {
    pos = 19;
  } else {
    hour = minute = second = 0;  // a date alone
  }
  // The date is checked here, before DaysFromCivil uses it, so an impossible month or day never
  // reaches the day arithmetic.
  const auto date = TryEncodeDate(year, month, day);
  const auto time = TryEncodeTime(hour, minute, second);
  if (!date || !time) return 0;
  // Optional fraction, then an optional zone designator.
  if (pos < text.size() && text[pos] == '.')
    for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9';) ++pos;
  int offsetMinutes = 0;
  bool zoned = false;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    zoned = true;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int oh, om = 0;
    if (Digits(text, pos + 1, 2, oh)) {
      std::size_t m = pos + 3;
      if (m < text.size() && text[m] == ':') ++m;
      Digits(text, m, 2, om);
      // E.g. "+02:00" or "+0200" gives +120 minutes, which is subtracted below; "+05" without
      // minutes gives 300, and a sign without two digits leaves the text unzoned.
      offsetMinutes = (oh * 60 + om) * (text[pos] == '-' ? -1 : 1);
      zoned = true;
    }
  }
  if (!zoned) return *date + *time;
  const std::int64_t seconds =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second - offsetMinutes * 60;
  return UnixToLocalDateTime(seconds);
}

std::int64_t ParseInteger(std::string_view text, std::int64_t fallback) {
  std::size_t i = 0, end = text.size();
  while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                     text[end - 1] == '\n'))
    --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == end) return fallback;
  std::int64_t value = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return fallback;
    // Refuses a digit whenever the running value already exceeds (max - 9) / 10, so value * 10 + 9
    // can never overflow; the later negation is therefore always in range.
    if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return fallback;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

std::int32_t ParseEditingDuration(std::string_view text) {
  std::int64_t total = 0;
  std::string number;
  // Numbers of 2^40 or more are ignored, so with factors up to 86400 each addition stays far
  // inside int64.
  auto add = [&](std::int64_t factor) {
    const std::int64_t n = ParseInteger(number, 0);
    if (n > 0 && n < (std::int64_t{1} << 40)) total += n * factor;
    number.clear();
  };
  for (const char c : text) {
    switch (c) {
      case 'P': case 'T': number.clear(); break;
      case 'D': add(86400); break;
      case 'H': add(3600); break;
      case 'M': add(60); break;
      case 'S': add(1); break;
      default: number.push_back(c);
    }
    // Checked after each character, so the clamp takes effect as soon as the total passes the
    // int32 range; e.g. "PT1H2M3S" gives 3600 + 120 + 3 = 3723.
    if (total > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(total);
}

TDateTime ParsePdfDate(std::string_view text) {
  if (text.size() < 2 || text[0] != 'D' || text[1] != ':') return 0;
  const std::string_view s = text.substr(2);
  // A field cut off by the end of the text gets its default; e.g. "D:20230" has no room for a
  // two-digit month, so month is 1. A field present but not numeric gives -1.
  auto part = [&](std::size_t at, std::size_t len, int fallback) {
    int v;
    if (at + len > s.size()) return fallback;
    return Digits(s, at, len, v) ? v : -1;
  };
  const int year = part(0, 4, 1900), month = part(4, 2, 1), day = part(6, 2, 1),
            hour = part(8, 2, 1), minute = part(10, 2, 1), second = part(12, 2, 1);
  const auto date = TryEncodeDate(year, month, day);
  const auto time = TryEncodeTime(hour, minute, second);
  if (!date || !time) return 0;
  return *date + *time;
}

std::string PageSizesText(const std::vector<PageBox>& pages) {
  std::vector<std::string> seen;
  std::string out;
  for (const PageBox& p : pages) {
    constexpr double kMmPerPoint = 25.4 / 72.0;
    // Points become millimetres at 25.4/72; e.g. 595 x 842 points round to 210 x 297, and a
    // rotation of -90 normalises to 270 and swaps them.
    double w = std::round(std::fabs(p.width) * kMmPerPoint);
    double h = std::round(std::fabs(p.height) * kMmPerPoint);
    int rot = p.rotation % 360;
    if (rot < 0) rot += 360;
    if (rot == 90 || rot == 270) std::swap(w, h);
    // The negated comparison also drops NaN sizes, since NaN fails every comparison.
    if (!(w < 1e9) || !(h < 1e9)) continue;
    const std::string text = std::to_string(static_cast<long long>(w)) + " x " +
                             std::to_string(static_cast<long long>(h));
    bool dup = false;
    for (const auto& s : seen) dup = dup || s == text;
    if (dup) continue;
    seen.push_back(text);
    if (!out.empty()) out += ", ";
    out += text;
  }
  return out;
}

}  // namespace lw::readers
