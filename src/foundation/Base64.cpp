/*
 * Converts bytes to Base64 text and back using the standard 64-character alphabet. The encoder
 * packs each three bytes into a 24-bit value and emits four 6-bit digits, padding a final group of
 * one or two bytes with "=". The decoder does the reverse: it shifts six bits per digit into an
 * accumulator, flushes three bytes after every fourth digit, and emits one or two bytes for a
 * trailing partial group.
 */
#include "foundation/Base64.h"

namespace lw {
namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DigitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(const std::uint8_t* data, std::size_t size) {
  std::string out;
  // Four characters for each started group of three bytes: 5 bytes reserve (7 / 3) * 4 = 8.
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    // The first byte lands in bits 23..16, so the first output digit is its top six bits.
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // rest is 0, 1 or 2: one leftover byte gives two digits and "==", two bytes give three digits
  // and one "=".
  const std::size_t rest = size - i;
  if (rest > 0) {
    std::uint32_t v = data[i] << 16;
    if (rest == 2) v |= data[i + 1] << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t acc = 0;
  int digits = 0;    // digits in the current group of four
  int padding = 0;   // "=" seen
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      // Padding only completes a group of two or three digits.
      if (digits + padding < 2) return std::nullopt;
      ++padding;
      // With two digits, a third "=" (as in "AB===") pushes the group past four and fails.
      if (digits + padding > 4) return std::nullopt;
      continue;
    }
    const int d = DigitValue(c);
    // A digit after any "=" fails, so padding can only end the text, blanks aside.
    if (d < 0 || padding > 0) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(d);
    if (++digits == 4) {
      out.push_back(static_cast<std::uint8_t>(acc >> 16));
      out.push_back(static_cast<std::uint8_t>(acc >> 8));
      out.push_back(static_cast<std::uint8_t>(acc));
      acc = 0;
      digits = 0;
    }
  }
  // Padding, when present, must complete the group exactly: "AB=" fails, while "AB==" and the
  // unpadded "AB" both pass.
  if (padding > 0 && digits + padding != 4) return std::nullopt;
  switch (digits) {
    case 0: break;
    // A lone leftover digit carries only six bits, which is less than a byte.
    case 1: return std::nullopt;
    // Two digits hold 12 bits: the top 8 form the byte and the low 4 are dropped. Three digits
    // hold 18 bits, which give two bytes.
    case 2: out.push_back(static_cast<std::uint8_t>(acc >> 4)); break;
    case 3:
      out.push_back(static_cast<std::uint8_t>(acc >> 10));
      out.push_back(static_cast<std::uint8_t>(acc >> 2));
      break;
  }
  return out;
}

}  // namespace lw
