/*
 * Formats values as column text: integers with thousands separators, sizes scaled to the largest
 * binary unit with at most one decimal, date and time patterns, ISO dates and times, and CRC
 * values in hexadecimal. MomentFormat compiles a pattern once into parts: literal text is kept in
 * one string, FTexts, and referenced by offset and length, beside am/pm choices and numeric
 * fields. When every part has a fixed width, MakeFixed also builds a template with zero
 * placeholders. Append fills that template in place and otherwise writes each part in turn.
 * Separators and am/pm words come from the FormatSettings given.
 */
#include "columns/ColumnText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace lw {
namespace {

// Digits of a non-negative integer with the thousands separator between groups of three.
void AppendGrouped(std::string& out, std::uint64_t value, const std::string& sep) {
  // 24 bytes hold the at most 20 digits of a 64-bit value.
  char digits[24];
  const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (n <= 3) {
    out.append(digits, static_cast<std::size_t>(n));
    return;
  }
  // At most 20 digits with 6 separators; a separator of one character is the usual case.
  if (sep.size() == 1) {
    char grouped[32];
    std::size_t k = 0;
    for (int i = 0; i < n; ++i) {
      // A separator goes before digit i when the digits left, n - i, are a multiple of three: for
      // 1234567 (n = 7) that is before i = 1 and i = 4, giving 1.234.567 with "." as separator.
      if (i > 0 && (n - i) % 3 == 0) grouped[k++] = sep[0];
      grouped[k++] = digits[i];
    }
    out.append(grouped, k);
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += digits[i];
  }
}

void AppendTwo(std::string& out, int v) {
  // Only the last two decimal digits are written, so 123 comes out as 23.
  out += static_cast<char>('0' + (v / 10) % 10);
  out += static_cast<char>('0' + v % 10);
}

// An integer with at least `minDigits` digits (zeros in front) into `p` (room for 16
// characters and minDigits); returns the characters written.
std::size_t WriteNumber(char* p, int v, int minDigits) {
  // For example, 7 gives 07 with minDigits 2 and just 7 with minDigits 1.
  if (v >= 0 && v < 100 && minDigits <= 2) {  // the usual day, month, hour, minute, second
    std::size_t n = 0;
    if (v >= 10 || minDigits == 2) p[n++] = static_cast<char>('0' + v / 10);
    p[n++] = static_cast<char>('0' + v % 10);
    return n;
  }
  std::size_t n = 0;
  // The sign is not counted in minDigits: -5 with minDigits 2 gives -05.
  if (v < 0) {
    p[n++] = '-';
    v = -v;
  }
  char digits[16];
  const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
  for (int i = count; i < minDigits; ++i) p[n++] = '0';
  std::memcpy(p + n, digits, static_cast<std::size_t>(count));
  return n + static_cast<std::size_t>(count);
}

void AppendNumber(std::string& out, int v, int minDigits) {
  char buf[24];
  out.append(buf, WriteNumber(buf, v, minDigits));
}

bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view word) {
  // Only `text` is lowercased, so `word` must be given in lowercase.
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
    // Negating in unsigned arithmetic keeps the magnitude of the smallest int64 value, which has
    // no positive int64 counterpart.
    AppendGrouped(out, 0 - static_cast<std::uint64_t>(value), fs.ThousandSeparator);
  } else {
    AppendGrouped(out, static_cast<std::uint64_t>(value), fs.ThousandSeparator);
  }
}

void AppendThousandsOneDecimal(std::string& out, double value, const FormatSettings& fs) {
  const double tenths = std::round(std::fabs(value) * 10.0);  // half away from zero
  // A value that rounds to zero tenths gets no sign, so -0.04 prints as 0.
  if (value < 0 && tenths != 0) out += '-';
  const auto t = static_cast<std::uint64_t>(tenths);
  AppendGrouped(out, t / 10, fs.ThousandSeparator);
  // A zero tenth is left out: 2.04 rounds to 20 tenths and prints as 2, and 1.5 prints as 1, the
  // decimal separator and 5.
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
  // limit stays 1024 to the power unit + 1 and is not raised once unit is 6, since 1024 to the
  // seventh does not fit in 64 bits. Example: 1536 passes 1024 once, so unit 1, scaled 1.5,
  // printed 1, separator, 5, " KB"; 1023 stays in Bytes as 1.023 with "." grouping.
  while (unit < 6 && v >= limit) {
    ++unit;
    if (unit < 6) limit *= 1024;
  }
  // scaled is never negative, so the sign is written only here.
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

MomentFormat::MomentFormat(std::string_view pattern, const FormatSettings& fs) {
  // Decided on the whole pattern before parsing, so every hour field follows a marker wherever it
  // stands.
  FTwelveHour = pattern.find("am/pm") != std::string_view::npos ||
                pattern.find("AM/PM") != std::string_view::npos ||
                pattern.find("ampm") != std::string_view::npos ||
                pattern.find("AMPM") != std::string_view::npos ||
                pattern.find("a/p") != std::string_view::npos ||
                pattern.find("A/P") != std::string_view::npos;
  auto choice = [&](std::string_view am, std::string_view pm) {
    Part p;
    p.kind = Kind::Choice;
    p.first = Keep(am);
    p.firstLength = static_cast<std::uint16_t>(am.size());
    p.second = Keep(pm);
    p.secondLength = static_cast<std::uint16_t>(pm.size());
    FParts.push_back(p);
  };
  auto number = [&](Kind kind, std::size_t digits) {
    Part p;
    p.kind = kind;
    p.digits = static_cast<std::uint8_t>(digits);
    FParts.push_back(p);
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char lc = Lower(c);
    // Quoted text is copied unchanged up to the matching quote; an unclosed quote takes the rest
    // of the pattern and i passes the end.
    if (c == '"' || c == '\'') {
      const std::size_t end = pattern.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
      AddText(pattern.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    // Markers are tested before letter runs so their a, m and p are not read as fields; ampm is
    // tested first and uses the locale's words.
    if (StartsWithNoCase(pattern, i, "ampm")) {
      choice(fs.TimeAMString, fs.TimePMString);
      i += 4;
      continue;
    }
    if (StartsWithNoCase(pattern, i, "am/pm")) {
      // The case of the first letter decides: am/pm writes am or pm, AM/PM writes AM or PM.
      const bool lower = pattern[i] == 'a';
      choice(lower ? "am" : "AM", lower ? "pm" : "PM");
      i += 5;
      continue;
    }
    if (StartsWithNoCase(pattern, i, "a/p")) {
      const bool lower = pattern[i] == 'a';
      choice(lower ? "a" : "A", lower ? "p" : "P");
      i += 3;
      continue;
    }
    // Letters compare without case, so DD and dd are the same field.
    std::size_t run = 1;
    while (i + run < pattern.size() && Lower(pattern[i + run]) == lc) ++run;
    switch (lc) {
      case 'd':
        // A field takes at most two letters; the rest of a longer run is parsed again on the next
        // pass.
        run = std::min<std::size_t>(run, 2);
        number(Kind::Day, run);
        break;
      // m is always the month; minutes use n.
      case 'm':
        run = std::min<std::size_t>(run, 2);
        number(Kind::Month, run);
        break;
      case 'y':
        // Three or four y give a four-digit year, one or two a two-digit year; at most four
        // letters are consumed.
        number(run >= 3 ? Kind::Year4 : Kind::Year2, run >= 3 ? 4 : 2);
        run = run >= 3 ? std::min<std::size_t>(run, 4) : run;
        break;
      case 'h':
        run = std::min<std::size_t>(run, 2);
        number(Kind::Hour, run);
        break;
      case 'n':
        run = std::min<std::size_t>(run, 2);
        number(Kind::Minute, run);
        break;
      case 's':
        run = std::min<std::size_t>(run, 2);
        number(Kind::Second, run);
        break;
      case '/':
        run = 1;
        AddText(fs.DateSeparator);
        break;
      case ':':
        run = 1;
        AddText(fs.TimeSeparator);
        break;
      default:
        run = 1;
        AddText(std::string_view(&c, 1));
        break;
    }
    i += run;
  }
  // FUsesDate is set when any day, month or year field exists.
  for (const Part& p : FParts)
    if (p.kind == Kind::Day || p.kind == Kind::Month || p.kind == Kind::Year4 || p.kind == Kind::Year2)
      FUsesDate = true;
  MakeFixed();
}

void MomentFormat::MakeFixed() {
  std::string fixed;
  std::vector<FixedField> fields;
  for (const Part& p : FParts) {
    // Placeholder offsets are stored in one byte, so a template longer than 200 characters is
    // dropped and FFixed stays empty.
    if (fixed.size() > 200) return;
    switch (p.kind) {
      case Kind::Text:
        fixed.append(FTexts, p.first, p.firstLength);
        break;
      case Kind::Choice:
        // The am/pm words may differ in length, so no template is built.
        return;
      case Kind::Year4:
        fields.push_back({p.kind, static_cast<std::uint8_t>(fixed.size())});
        fixed += "0000";
        break;
      default:
        // One-digit fields vary in width and stop the template; a two-digit year always writes two
        // digits.
        if (p.kind != Kind::Year2 && p.digits != 2) return;
        fields.push_back({p.kind, static_cast<std::uint8_t>(fixed.size())});
        fixed += "00";
        break;
    }
  }
  FFixed = std::move(fixed);
  FFixedFields = std::move(fields);
}

bool MomentFormat::AppendFixed(std::string& out, const LocalMoment& m) const {
  // Values a fixed width cannot show (a year beyond 9999, a broken moment) take the general
  // way, which writes them in full.
  auto inRange = [](int v, int limit) { return static_cast<unsigned>(v) < static_cast<unsigned>(limit); };
  // The unsigned cast turns negatives into huge values, so one comparison rejects both ends. False
  // sends the moment to the general path, which writes it in full.
  if (!inRange(m.Year, 10000) || !inRange(m.Month, 100) || !inRange(m.Day, 100) || !inRange(m.Hour, 100) ||
      !inRange(m.Minute, 100) || !inRange(m.Second, 100))
    return false;
  const std::size_t start = out.size();
  out.append(FFixed);
  // The pointer is taken after the append because the append may move the buffer.
  char* p = out.data() + start;
  auto two = [](char* at, int v) {
    at[0] = static_cast<char>('0' + v / 10);
    at[1] = static_cast<char>('0' + v % 10);
  };
  for (const FixedField& f : FFixedFields) {
    char* at = p + f.at;
    switch (f.kind) {
      case Kind::Day: two(at, m.Day); break;
      case Kind::Month: two(at, m.Month); break;
      case Kind::Year4:
        two(at, m.Year / 100);
        two(at + 2, m.Year % 100);
        break;
      case Kind::Year2: two(at, m.Year % 100); break;
      // In 12-hour mode, hour 0 shows as 12 and hour 13 as 01.
      case Kind::Hour: two(at, FTwelveHour ? (m.Hour % 12 == 0 ? 12 : m.Hour % 12) : m.Hour); break;
      case Kind::Minute: two(at, m.Minute); break;
      case Kind::Second: two(at, m.Second); break;
      default: break;
    }
  }
  return true;
}

std::uint16_t MomentFormat::Keep(std::string_view text) {
  // Offsets are 16-bit, so parts can address only the first 65535 bytes of FTexts.
  const auto at = static_cast<std::uint16_t>(FTexts.size());
  FTexts.append(text);
  return at;
}

void MomentFormat::AddText(std::string_view text) {
  // A text merges into the previous part only when that part is text whose bytes end FTexts;
  // otherwise a new part starts.
  if (text.empty()) return;
  // Texts in a row become one.
  if (!FParts.empty() && FParts.back().kind == Kind::Text &&
      FParts.back().first + FParts.back().firstLength == FTexts.size()) {
    FTexts.append(text);
    FParts.back().firstLength = static_cast<std::uint16_t>(FParts.back().firstLength + text.size());
    return;
  }
  Part p;
  p.first = Keep(text);
  p.firstLength = static_cast<std::uint16_t>(text.size());
  FParts.push_back(p);
}

void MomentFormat::Append(std::string& out, const LocalMoment& m) const {
  // Falls back to writing part by part when there is no template or the moment is out of range for
  // it.
  if (!FFixed.empty() && AppendFixed(out, m)) return;
  // The text is put together on the stack and appended in one piece.
  char buf[64];
  std::size_t n = 0;
  auto text = [&](std::uint16_t at, std::uint16_t length) {
    // A text longer than the space left flushes the buffer and goes straight to `out`.
    if (length > sizeof buf - n) {
      out.append(buf, n);
      n = 0;
      out.append(FTexts, at, length);
      return;
    }
    std::memcpy(buf + n, FTexts.data() + at, length);
    n += length;
  };
  auto number = [&](int v, int minDigits) {
    // At least 24 free bytes are kept before each number, flushing the buffer first when fewer
    // remain.
    if (sizeof buf - n < 24) {
      out.append(buf, n);
      n = 0;
    }
    n += WriteNumber(buf + n, v, minDigits);
  };
  for (const Part& p : FParts) {
    switch (p.kind) {
      case Kind::Text:
        text(p.first, p.firstLength);
        break;
      case Kind::Choice:
        // Hours before 12 take the first, am, text.
        if (m.Hour < 12) text(p.first, p.firstLength);
        else text(p.second, p.secondLength);
        break;
      case Kind::Day:
        number(m.Day, p.digits);
        break;
      case Kind::Month:
        number(m.Month, p.digits);
        break;
      case Kind::Year4:
        number(m.Year, 4);
        break;
      case Kind::Year2: {
        const int v = m.Year % 100;
        if (sizeof buf - n < 2) {
          out.append(buf, n);
          n = 0;
        }
        buf[n++] = static_cast<char>('0' + (v / 10) % 10);
        buf[n++] = static_cast<char>('0' + v % 10);
        break;
      }
      case Kind::Hour: {
        int h = m.Hour;
        if (FTwelveHour) {
          h %= 12;
          if (h == 0) h = 12;
        }
        number(h, p.digits);
        break;
      }
      case Kind::Minute:
        number(m.Minute, p.digits);
        break;
      case Kind::Second:
        number(m.Second, p.digits);
        break;
    }
  }
  out.append(buf, n);
}

void AppendMoment(std::string& out, const LocalMoment& m, std::string_view pattern,
                  const FormatSettings& fs) {
  // Parses the pattern on every call; a MomentFormat kept across calls formats many values with
  // one parse.
  MomentFormat(pattern, fs).Append(out, m);
}

void AppendShortDate(std::string& out, const LocalMoment& m, const FormatSettings& fs) {
  AppendMoment(out, m, fs.ShortDateFormat, fs);
}

void AppendLongTime(std::string& out, const LocalMoment& m, const FormatSettings& fs) {
  AppendMoment(out, m, fs.LongTimeFormat, fs);
}

void AppendIsoDate(std::string& out, const LocalMoment& m) {
  // The year gets at least four digits and more for larger years.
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
  // At least four uppercase hex digits and up to eight for the full 32 bits, so small values are
  // padded with zeros.
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(crc));
  return buf;
}

}  // namespace lw
