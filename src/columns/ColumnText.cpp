#include "columns/ColumnText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lw {
namespace {

// Digits of a non-negative integer with the thousands separator between groups of three.
void AppendGrouped(std::string& out, std::uint64_t value, const std::string& sep) {
  char digits[24];
  const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += digits[i];
  }
}

void AppendTwo(std::string& out, int v) {
  out += static_cast<char>('0' + (v / 10) % 10);
  out += static_cast<char>('0' + v % 10);
}

void AppendNumber(std::string& out, int v, int minDigits) {
  if (v < 0) {
    out += '-';
    v = -v;
  }
  char buf[16];
  const int n = static_cast<int>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
  if (n < minDigits) out.append(static_cast<std::size_t>(minDigits - n), '0');
  out.append(buf, static_cast<std::size_t>(n));
}

bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[pos + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void AppendThousands(std::string& out, std::uint64_t value, const FormatSettings& fs) {
  AppendGrouped(out, value, fs.ThousandSeparator);
}

void AppendThousands(std::string& out, std::int64_t value, const FormatSettings& fs) {
  if (value < 0) {
    out += '-';
    AppendGrouped(out, 0 - static_cast<std::uint64_t>(value), fs.ThousandSeparator);
  } else {
    AppendGrouped(out, static_cast<std::uint64_t>(value), fs.ThousandSeparator);
  }
}

void AppendThousandsOneDecimal(std::string& out, double value, const FormatSettings& fs) {
  const double tenths = std::round(std::fabs(value) * 10.0);  // half away from zero
  if (value < 0 && tenths != 0) out += '-';
  const auto t = static_cast<std::uint64_t>(tenths);
  AppendGrouped(out, t / 10, fs.ThousandSeparator);
  if (t % 10 != 0) {
    out += fs.DecimalSeparator;
    out += static_cast<char>('0' + t % 10);
  }
}

void FormatSizeBiggestUnitTo(std::string& out, std::int64_t size, const FormatSettings& fs) {
  static constexpr const char* kUnits[] = {" Bytes", " KB", " MB", " GB", " TB", " PB", " EB"};
  out.clear();
  // The magnitude as unsigned so that the smallest 64-bit value keeps its size.
  const std::uint64_t v =
      size < 0 ? 0 - static_cast<std::uint64_t>(size) : static_cast<std::uint64_t>(size);
  int unit = 0;
  std::uint64_t limit = 1024;
  while (unit < 6 && v >= limit) {
    ++unit;
    if (unit < 6) limit *= 1024;
  }
  if (size < 0) out += '-';
  const double scaled = static_cast<double>(v) / std::pow(1024.0, unit);
  AppendThousandsOneDecimal(out, scaled, fs);
  out += kUnits[unit];
}

std::string FormatSizeBiggestUnit(std::int64_t size, const FormatSettings& fs) {
  std::string out;
  FormatSizeBiggestUnitTo(out, size, fs);
  return out;
}

void AppendMoment(std::string& out, const LocalMoment& m, std::string_view pattern,
                  const FormatSettings& fs) {
  const bool twelveHour = pattern.find("am/pm") != std::string_view::npos ||
                          pattern.find("AM/PM") != std::string_view::npos ||
                          pattern.find("ampm") != std::string_view::npos ||
                          pattern.find("AMPM") != std::string_view::npos ||
                          pattern.find("a/p") != std::string_view::npos ||
                          pattern.find("A/P") != std::string_view::npos;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char lc = Lower(c);
    if (c == '"' || c == '\'') {
      const std::size_t end = pattern.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
      out.append(pattern.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    if (StartsWithNoCase(pattern, i, "ampm")) {
      out += m.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
      i += 4;
      continue;
    }
    if (StartsWithNoCase(pattern, i, "am/pm")) {
      const bool lower = pattern[i] == 'a';
      out += m.Hour < 12 ? (lower ? "am" : "AM") : (lower ? "pm" : "PM");
      i += 5;
      continue;
    }
    if (StartsWithNoCase(pattern, i, "a/p")) {
      const bool lower = pattern[i] == 'a';
      out += m.Hour < 12 ? (lower ? 'a' : 'A') : (lower ? 'p' : 'P');
      i += 3;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && Lower(pattern[i + run]) == lc) ++run;
    switch (lc) {
      case 'd':
        run = std::min<std::size_t>(run, 2);
        AppendNumber(out, m.Day, static_cast<int>(run));
        break;
      case 'm':
        run = std::min<std::size_t>(run, 2);
        AppendNumber(out, m.Month, static_cast<int>(run));
        break;
      case 'y':
        if (run >= 3) {
          AppendNumber(out, m.Year, 4);
        } else {
          AppendTwo(out, m.Year % 100);
        }
        run = run >= 3 ? std::min<std::size_t>(run, 4) : run;
        break;
      case 'h': {
        run = std::min<std::size_t>(run, 2);
        int h = m.Hour;
        if (twelveHour) {
          h %= 12;
          if (h == 0) h = 12;
        }
        AppendNumber(out, h, static_cast<int>(run));
        break;
      }
      case 'n':
        run = std::min<std::size_t>(run, 2);
        AppendNumber(out, m.Minute, static_cast<int>(run));
        break;
      case 's':
        run = std::min<std::size_t>(run, 2);
        AppendNumber(out, m.Second, static_cast<int>(run));
        break;
      case '/':
        run = 1;
        out += fs.DateSeparator;
        break;
      case ':':
        run = 1;
        out += fs.TimeSeparator;
        break;
      default:
        run = 1;
        out += c;
        break;
    }
    i += run;
  }
}

void AppendShortDate(std::string& out, const LocalMoment& m, const FormatSettings& fs) {
  AppendMoment(out, m, fs.ShortDateFormat, fs);
}

void AppendLongTime(std::string& out, const LocalMoment& m, const FormatSettings& fs) {
  AppendMoment(out, m, fs.LongTimeFormat, fs);
}

void AppendIsoDate(std::string& out, const LocalMoment& m) {
  AppendNumber(out, m.Year, 4);
  out += '-';
  AppendTwo(out, m.Month);
  out += '-';
  AppendTwo(out, m.Day);
}

void AppendIsoTime(std::string& out, const LocalMoment& m) {
  AppendTwo(out, m.Hour);
  out += ':';
  AppendTwo(out, m.Minute);
  out += ':';
  AppendTwo(out, m.Second);
}

void AppendIsoDateTime(std::string& out, const LocalMoment& m) {
  AppendIsoDate(out, m);
  out += ' ';
  AppendIsoTime(out, m);
}

std::string Crc32Text(std::uint32_t crc) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(crc));
  return buf;
}

}  // namespace lw
