/*
 * Converts between numbers and text, using the decimal and thousand separators of a
 * FormatSettings. For parsing, SplitDecimal breaks a text into a sign, all mantissa digits and a
 * power of ten. TryStrToFloat rebuilds that as a plain scientific text for from_chars, and
 * TryStrToCurrency scales it to ten-thousandths in 128-bit arithmetic. For formatting,
 * ToSignificant takes 15 significant digits from snprintf, RoundDigits rounds that digit string,
 * and SignedText joins the sign, the optionally grouped integer part and the fraction.
 */
#include "foundation/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/TextTools.h"

namespace lw {
namespace {

// Groups the decimal digits of `digits` (no sign) by thousands.
std::string GroupDigits(std::string_view digits, const std::string& separator) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 * separator.size());
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A separator goes before digit i when the digits left (n - i) are a multiple of three:
    // "1234567" gets one before '2' (6 left) and one before '5' (3 left).
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

// The parts of a decimal number text: sign, all mantissa digits, and the power of ten that
// the digit string (read as an integer) has to be multiplied with.
struct DecimalText {
  bool negative = false;
  std::string digits;
  long long exponent = 0;
};

std::optional<DecimalText> SplitDecimal(std::string_view text, const FormatSettings& fs) {
  text = TrimBlanks(text);
  DecimalText d;
  std::size_t i = 0;
  // The sign is optional. Thousand separators are not accepted, so grouped texts must pass through
  // RemoveThousandSeparators first.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
  bool anyDigit = false;
  bool seenDecimal = false;
  long long fractionDigits = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      d.digits += c;
      anyDigit = true;
      if (seenDecimal) ++fractionDigits;
      ++i;
    } else if (!seenDecimal && !fs.DecimalSeparator.empty() &&
               text.substr(i, fs.DecimalSeparator.size()) == fs.DecimalSeparator) {
      seenDecimal = true;
      i += fs.DecimalSeparator.size();
    } else {
      break;
    }
  }
  // At least one digit is needed: ",5" parses, while a lone separator or an empty text does not.
  if (!anyDigit) return std::nullopt;
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negExp = text[i++] == '-';
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Digits beyond the cap are read but no longer added, which keeps the exponent from
      // overflowing. Such an exponent already puts any double out of range.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    // An 'e' with no digits after it makes the whole text invalid.
    if (i == start) return std::nullopt;
    if (negExp) exponent = -exponent;
  }
  // Trailing characters other than blanks reject the text.
  if (i != text.size()) return std::nullopt;
  // "12,5e2" gives digits "125", one fraction digit and exponent 2, so 125 * 10^1 = 1250.
  d.exponent = exponent - fractionDigits;
  return d;
}

// Significant decimal digits of |value| (15 of them, trailing zeros removed) and the exponent
// such that |value| = 0.digits * 10^exp10.
struct SignificantDigits {
  std::string digits;
  int exp10 = 0;
};

SignificantDigits ToSignificant(double value) {
  char buf[64];
  // "%.14e" prints one digit before the point and 14 after, 15 in all. For 1234.5 that is
  // "1.23450000000000e+03", which gives digits "12345" and exp10 4.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  SignificantDigits s;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') s.digits += *p;
  const int e = *p == 'e' ? std::atoi(p + 1) : 0;
  s.exp10 = e + 1;
  while (s.digits.size() > 1 && s.digits.back() == '0') s.digits.pop_back();
  if (s.digits == "0") s.exp10 = 1;
  return s;
}

// Rounds the decimal digit string (value 0.digits * 10^exp10) half away from zero to
// `decimals` places and returns the integer part and the fraction digits.
void RoundDigits(const SignificantDigits& s, int decimals, std::string& intPart,
                 std::string& fracPart) {
  // Full digit string with the decimal point after position `point`.
  std::string all = s.digits;
  int point = s.exp10;
  if (point <= 0) {
    // A value below 0.1 gets leading zeros so the point lands after the first digit. For 0.05
    // (digits "5", exp10 -1), "005" with point 1 reads as 0.05.
    all.insert(0, static_cast<std::size_t>(1 - point), '0');
    point = 1;
  }
  const std::size_t keep = static_cast<std::size_t>(point + decimals);
  if (all.size() < keep) all.append(keep - all.size(), '0');
  // Only the first dropped digit decides; as the digits are a magnitude, this rounds half away
  // from zero.
  const bool roundUp = all.size() > keep && all[keep] >= '5';
  all.resize(keep);
  if (roundUp) {
    int i = static_cast<int>(keep) - 1;
    for (; i >= 0; --i) {
      if (all[static_cast<std::size_t>(i)] == '9') {
        all[static_cast<std::size_t>(i)] = '0';
      } else {
        ++all[static_cast<std::size_t>(i)];
        break;
      }
    }
    // A carry out of all nines adds a digit. 9.96 to one place becomes "99", then "00", then "100"
    // with point 2, giving "10,0".
    if (i < 0) {
      all.insert(all.begin(), '1');
      ++point;
    }
  }
  intPart = all.substr(0, static_cast<std::size_t>(point));
  fracPart = all.substr(static_cast<std::size_t>(point));
  const std::size_t nz = intPart.find_first_not_of('0');
  // Strips the padding zeros of the integer part but keeps one zero.
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
}

std::string SignedText(bool negative, const std::string& intPart, const std::string& fracPart,
                       const FormatSettings& fs, bool grouped) {
  std::string out;
  const bool isZero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
  // A value that rounds to zero prints without a minus, so -0.004 with two places gives "0,00".
  if (negative && !isZero) out += '-';
  out += grouped ? GroupDigits(intPart, fs.ThousandSeparator) : intPart;
  if (!fracPart.empty()) out += fs.DecimalSeparator + fracPart;
  return out;
}

}  // namespace

std::optional<std::int64_t> TryStrToInt64(std::string_view text) {
  // Unlike the decimal parsers, no blanks are trimmed here; any non-digit fails.
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(INT64_MAX);
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // This holds exactly when value * 10 + digit stays within limit. For a positive value
    // 922337203685477580, digit 7 passes (INT64_MAX) and digit 8 fails.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // 2^63 cannot be negated as int64, so INT64_MIN is returned directly.
  if (negative) return value == (std::uint64_t{1} << 63) ? INT64_MIN
                                                          : -static_cast<std::int64_t>(value);
  return static_cast<std::int64_t>(value);
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  const auto v = TryStrToInt64(text);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t def) {
  return TryStrToInt64(text).value_or(def);
}

std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings& fs) {
  const auto d = SplitDecimal(text, fs);
  if (!d) return std::nullopt;
  // The text is rebuilt with '.'-free scientific notation, so from_chars does not depend on the
  // decimal separator.
  std::string plain = d->negative ? "-" : "";
  plain += d->digits;
  plain += 'e';
  plain += std::to_string(d->exponent);
  double value = 0;
  const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is no number.
    const std::size_t nz = d->digits.find_first_not_of('0');
    if (nz == std::string::npos) return d->negative ? -0.0 : 0.0;
    // The value is below 10^magnitude, where magnitude is the significant digit count plus the
    // exponent. A negative magnitude means an underflow to zero; anything else out of range is an
    // overflow.
    const long long magnitude =
        static_cast<long long>(d->digits.size() - nz) + d->exponent;
    if (magnitude < 0) return d->negative ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (res.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<TCurrency> TryStrToCurrency(std::string_view text, const FormatSettings& fs) {
  const auto d = SplitDecimal(text, fs);
  if (!d) return std::nullopt;
  std::string digits = d->digits;
  const std::size_t nz = digits.find_first_not_of('0');
  digits = nz == std::string::npos ? std::string() : digits.substr(nz);
  // A TCurrency counts ten-thousandths, so the digits are shifted four places further.
  const long long shift = d->exponent + 4;  // value * 10^4 = digits * 10^shift
  __int128 magnitude = 0;
  // The negative limit is one larger so that INT64_MIN is reachable.
  const __int128 limit = static_cast<__int128>(INT64_MAX) + (d->negative ? 1 : 0);
  if (digits.empty()) return TCurrency{0};
  if (shift >= 0) {
    // More than 19 integer digits always exceed the limit; up to 19 fit in __int128 for the check
    // below.
    if (static_cast<long long>(digits.size()) + shift > 19) return std::nullopt;
    for (const char c : digits) magnitude = magnitude * 10 + (c - '0');
    for (long long i = 0; i < shift; ++i) magnitude *= 10;
  } else {
    // Keeps the digits before the scaled point and rounds on the first dropped digit. "1,23456"
    // gives cut 5, so 12345 rounds up to 12346. A negative cut leaves zero.
    const long long cut = static_cast<long long>(digits.size()) + shift;  // integer digits
    if (cut > 19) return std::nullopt;
    for (long long i = 0; i < cut; ++i) magnitude = magnitude * 10 + (digits[static_cast<std::size_t>(i)] - '0');
    if (cut >= 0 && cut < static_cast<long long>(digits.size()) &&
        digits[static_cast<std::size_t>(cut)] >= '5')
      magnitude += 1;
  }
  if (magnitude > limit) return std::nullopt;
  return d->negative ? static_cast<TCurrency>(-magnitude) : static_cast<TCurrency>(magnitude);
}

std::string RemoveThousandSeparators(std::string_view text, const FormatSettings& fs) {
  const std::string& sep = fs.ThousandSeparator;
  // An empty separator returns the text unchanged; searching for an empty string would otherwise
  // find it at every position without advancing.
  if (sep.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = text.find(sep, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    pos = hit + sep.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string IntToStrThousands(std::int64_t value, const FormatSettings& fs) {
  const std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  std::string out = value < 0 ? "-" : "";
  out += GroupDigits(std::to_string(magnitude), fs.ThousandSeparator);
  return out;
}

std::string FloatToStrFixed(double value, int decimals, const FormatSettings& fs, bool grouped) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  std::string intPart, fracPart;
  RoundDigits(ToSignificant(value), decimals, intPart, fracPart);
  // signbit is also set for -0.0, but SignedText drops the minus for any zero result.
  return SignedText(std::signbit(value), intPart, fracPart, fs, grouped);
}

std::string FloatToStr(double value, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  const SignificantDigits s = ToSignificant(value);
  std::string out = value < 0 ? "-" : "";
  // Values of 1e15 or more, or below 1e-5, are written as scientific. 1.5e20 (digits "15", exp10
  // 21) gives "1,5E20".
  if (s.exp10 > 15 || s.exp10 < -4) {
    // Scientific: d[,ddd]E[-]x
    out += s.digits.substr(0, 1);
    if (s.digits.size() > 1) out += fs.DecimalSeparator + s.digits.substr(1);
    out += 'E';
    out += std::to_string(s.exp10 - 1);
    return out;
  }
  std::string intPart, fracPart;
  // The decimal count is exactly the digits after the point, so nothing is rounded away. 1234.5
  // (digits "12345", exp10 4) keeps one place.
  RoundDigits(s, static_cast<int>(s.digits.size()) - s.exp10 > 0
                     ? static_cast<int>(s.digits.size()) - s.exp10
                     : 0,
              intPart, fracPart);
  return SignedText(value < 0, intPart, fracPart, fs, false);
}

std::string CurrToStrFixed(TCurrency value, int decimals, const FormatSettings& fs, bool grouped) {
  if (decimals < 0) decimals = 0;
  // A TCurrency holds four decimal places, so more cannot be shown.
  if (decimals > 4) decimals = 4;
  const bool negative = value < 0;
  // The value is widened before negation, so the most negative value needs no negation in its own
  // type.
  unsigned __int128 magnitude =
      negative ? static_cast<unsigned __int128>(-static_cast<__int128>(value))
               : static_cast<unsigned __int128>(value);
  std::uint64_t divisor = 1;
  for (int i = decimals; i < 4; ++i) divisor *= 10;
  // The divisor is 10^(4 - decimals). 12345 (1,2345) with two places gives (12345 + 50) / 100 =
  // 123.
  magnitude = (magnitude + divisor / 2) / divisor;  // half away from zero
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const std::uint64_t whole = static_cast<std::uint64_t>(magnitude / scale);
  std::string frac;
  if (decimals > 0) {
    frac = std::to_string(static_cast<std::uint64_t>(magnitude % scale));
    // Pads the fraction with leading zeros: 1,05 gives remainder 5, written "05".
    frac.insert(0, static_cast<std::size_t>(decimals) - frac.size(), '0');
  }
  return SignedText(negative, std::to_string(whole), frac, fs, grouped);
}

}  // namespace lw
