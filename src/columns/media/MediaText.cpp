/*
 * Turns raw text and numbers from media files into display strings. The helpers work byte by byte
 * on UTF-8 and round half away from zero. They are free functions that share no state.
 */
#include "columns/media/MediaText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/Utf8.h"

namespace lw::media {

std::string CleanText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      out += (c < 0x20 && c != '\t') || c == 0x7F ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t start = i;
    // The loop relies on NextUtf8 moving i past the bytes it examined; a negative result marks an
    // invalid sequence, which becomes one U+FFFD.
    if (NextUtf8(text, i) < 0)
      AppendUtf8(out, kReplacementChar);
    else
      out.append(text.substr(start, i - start));
  }
  return out;
}

std::string TruncateCodePoints(std::string_view text, std::size_t maxCodePoints) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Lead bytes are those not of the form 10xxxxxx, and the text is cut before the lead byte that
    // would start code point maxCodePoints+1: "äbc" with 2 gives "äb".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == maxCodePoints) return std::string(text.substr(0, i));
      ++count;
    }
  }
  return std::string(text);
}

bool ParseWholeInteger(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars takes a leading minus but not a plus, so the plus is skipped here.
  if (*first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last;
}

std::string FormatFixed(double value, int decimals, std::string_view decimal, bool dropZeroFraction) {
  if (!std::isfinite(value)) return {};
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // Half away from zero on the decimal value: a tiny nudge absorbs binary representation
  // errors such as 2.675 being stored as 2.67499999...
  const double scaled = std::round(std::fabs(value) * scale * (1 + 1e-12));
  if (scaled > 9e18) return {};
  const auto units = static_cast<std::uint64_t>(scaled);
  // Example: 2.675 with 2 decimals and "," gives units 268, whole 2 and fraction 68, so "2,68"; a
  // fraction of 5 would be padded to "05".
  const std::uint64_t whole = units / static_cast<std::uint64_t>(scale);
  const std::uint64_t fraction = units % static_cast<std::uint64_t>(scale);
  std::string out;
  // A negative value that rounds to zero gets no minus sign.
  if (value < 0 && units != 0) out += '-';
  out += std::to_string(whole);
  if (decimals > 0 && !(dropZeroFraction && fraction == 0)) {
    std::string digits = std::to_string(fraction);
    out += decimal;
    out.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
    out += digits;
  }
  return out;
}

std::int64_t DivideRounded(std::int64_t value, std::int64_t divisor) {
  if (divisor <= 0) return 0;
  const std::int64_t q = value / divisor;
  const std::int64_t r = value % divisor;
  // Example: 7/2 gives q 3 and r 1, which rounds to 4; -7/2 gives q -3 and r -1, which rounds to
  // -4.
  if (2 * (r < 0 ? -r : r) >= divisor) return value < 0 ? q - 1 : q + 1;
  return q;
}

}  // namespace lw::media
