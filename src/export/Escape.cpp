/*
 * Escapes and quotes text for the export formats: CSV cells, comma-text lines, HTML, XML and RTF
 * text, and link URIs. UTF-8 is walked in two ways. A local length check (CharLengthAt) counts
 * characters and cuts off the first one. NextUtf8, through NextChar, feeds the markup escapers and
 * turns an undecodable byte into the replacement character. Each markup format has an Append
 * function that writes into a caller's buffer and a To function that wraps it in a fresh string;
 * no function keeps state between calls.
 */
#include "export/Escape.h"

#include <cctype>
#include <cstdint>

#include "foundation/Utf8.h"

namespace lw {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Continuation bytes (10xxxxxx) and lead bytes 0xF8 and above get 1, so they are counted as lone
// bytes.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

/// Length of the well-formed sequence at `pos`, or 1 for a byte that starts none.
std::size_t CharLengthAt(std::string_view text, std::size_t pos) {
  // A sequence is accepted when its lead byte names 2 to 4 bytes, all of them lie inside the text,
  // and each following byte is a continuation byte. Example: a lone 0xC3 at the end of the text
  // fails the size check and counts as 1.
  const std::size_t len = SequenceLength(static_cast<unsigned char>(text[pos]));
  if (len == 1 || pos + len > text.size()) return 1;
  for (std::size_t i = 1; i < len; ++i)
    if (!IsContinuation(static_cast<unsigned char>(text[pos + i]))) return 1;
  return len;
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  // The step is never below 1, so the loop ends. Example: "\xC3\xA4x" steps 2 then 1, giving a
  // count of 2.
  for (std::size_t pos = 0; pos < text.size(); pos += CharLengthAt(text, pos)) ++count;
  return count;
}

std::string_view FirstUtf8Char(std::string_view text) {
  if (text.empty()) return {};
  return text.substr(0, CharLengthAt(text, 0));
}

void AppendCsvCell(std::string& out, std::string_view value, std::string_view sepField,
                   std::string_view sepText) {
  // When the value needs quoting, the fast path falls through to the general path below, which
  // also handles multi-character separators.
  if (sepField.size() == 1 && sepText.size() == 1) {
    // The usual one-character separators: one look at each character decides; a cell that
    // needs no quotes (nearly all) is copied as it is.
    const char field = sepField.front(), text = sepText.front();
    bool hasTextSep = false, quote = false;
    for (const char c : value) {
      if (c == text) hasTextSep = true;
      else if (c == field || c == '\r' || c == '\n') quote = true;
    }
    if (!hasTextSep && !quote) {
      out.append(value);
      out += field;
      return;
    }
  }
  bool quote = value.find('\r') != std::string_view::npos ||
               value.find('\n') != std::string_view::npos;
  // An empty needle would be found at position 0, so an empty field separator is never searched
  // for.
  if (!quote && !sepField.empty()) quote = value.find(sepField) != std::string_view::npos;
  // The empty check also keeps the doubling loop below from finding an empty separator at the same
  // position forever.
  const bool hasTextSep = !sepText.empty() && value.find(sepText) != std::string_view::npos;
  quote = quote || hasTextSep;
  if (quote) out += sepText;
  if (hasTextSep) {
    std::size_t start = 0;
    for (std::size_t hit; (hit = value.find(sepText, start)) != std::string_view::npos;
         start = hit + sepText.size()) {
      // Copies up to and including the found separator, then appends it once more. Example: value
      // a"b with separator " appends a", then ", then b, giving "a""b" once quoted.
      out.append(value.substr(start, hit + sepText.size() - start));
      out += sepText;
    }
    out.append(value.substr(start));
  } else {
    out.append(value);
  }
  if (quote) out += sepText;
  out += sepField;
}

std::string StrToCSV(std::string_view value, std::string_view sepField,
                     std::string_view sepText) {
  std::string out;
  AppendCsvCell(out, value, sepField, sepText);
  return out;
}

void RemoveTrailingSeparator(std::string& line, std::string_view sepField) {
  // Meant for lines built from AppendCsvCell, which ends every cell with the field separator. Only
  // one separator is removed.
  if (!sepField.empty() && line.size() >= sepField.size() &&
      std::string_view(line).substr(line.size() - sepField.size()) == sepField)
    line.resize(line.size() - sepField.size());
}

void ReplaceLineBreaks(std::string_view value, std::string_view replacement, std::string& out) {
  out.clear();
  std::size_t start = 0;
  // Only CR LF pairs are replaced; a lone CR or LF is copied unchanged.
  for (std::size_t hit; (hit = value.find("\r\n", start)) != std::string_view::npos;
       start = hit + 2) {
    out.append(value.substr(start, hit - start));
    out.append(replacement);
  }
  out.append(value.substr(start));
}

std::string QuoteCommaText(std::string_view line) {
  // An empty line is quoted so that it stays visible as "". Every byte up to and including the
  // blank triggers quoting. Bytes 0x80 and above compare greater than the blank as unsigned and do
  // not.
  bool quote = line.empty();
  for (const char c : line)
    if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') {
      quote = true;
      break;
    }
  if (!quote) return std::string(line);
  std::string out = "\"";
  for (const char c : line) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string UnquoteCommaText(std::string_view text) {
  if (text.empty() || text.front() != '"') return std::string(text);
  std::string out;
  // Starts after the opening quote. A doubled quote gives one quote; a single quote ends the text.
  // Example: "a""b"x gives a"b. Without a closing quote, the rest of the text is taken.
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        out += '"';
        ++i;
        continue;
      }
      break;
    }
    out += text[i];
  }
  return out;
}

// ---------------------------------------------------------------- HTML, XML, RTF

namespace {

/// The next character of UTF-8 text; an undecodable byte gives U+FFFD.
char32_t NextChar(std::string_view text, std::size_t& pos) {
  const long c = NextUtf8(text, pos);
  return c < 0 ? kReplacementChar : static_cast<char32_t>(c);
}

void AppendDecimalReference(std::string& out, char32_t c) {
  out += "&#";
  out += std::to_string(static_cast<std::uint32_t>(c));
  out += ';';
}

/// Characters an XML 1.0 document can carry.
bool IsXmlChar(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

/// "\u" + one UTF-16 code unit as RTF's signed 16-bit number + "?".
void AppendRtfUnit(std::string& out, std::uint32_t unit) {
  // RTF writes 16-bit units as signed numbers. Example: 0xFC00 gives 64512 - 65536 = -1024.
  const long value = unit > 0x7FFF ? static_cast<long>(unit) - 0x10000 : static_cast<long>(unit);
  out += "\\u";
  out += std::to_string(value);
  out += '?';
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void AppendPercent(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  // High nibble, then low nibble. Example: a blank (0x20) gives %20.
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

/// Length of the scheme with its ":" ("file:"), 0 when the target has none. A single letter
/// before ":" is a drive, not a scheme.
std::size_t SchemeLength(std::string_view target) {
  if (target.empty() || !std::isalpha(static_cast<unsigned char>(target[0]))) return 0;
  for (std::size_t i = 1; i < target.size(); ++i) {
    const auto c = static_cast<unsigned char>(target[i]);
    if (c == ':') return i >= 2 ? i + 1 : 0;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

/// Appends a file path with every byte percent-encoded that is not a letter, digit, "-",
/// ".", "_", "~", "/" or ":".
void AppendEncodedPath(std::string& out, std::string_view path) {
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    // The c < 0x80 check keeps every non-ASCII byte encoded, whatever std::isalnum says for it
    // under the current locale.
    if (c < 0x80 && (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
                     c == '/' || c == ':'))
      out += ch;
    else
      AppendPercent(out, c);
  }
}

}  // namespace

void AppendHtmlText(std::string& out, std::string_view text, bool convertLineBreaks) {
  for (std::size_t pos = 0; pos < text.size();) {
    // The start position is kept so that characters 32 to 255 are copied as their original UTF-8
    // bytes.
    const std::size_t start = pos;
    const char32_t c = NextChar(text, pos);
    switch (c) {
      // continue restarts the loop; pos has already moved past the character.
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    // CR LF becomes one <br>, and the LF is skipped. A lone CR or LF is copied as it is.
    if (c == '\r' && convertLineBreaks && pos < text.size() && text[pos] == '\n') {
      out += "<br>";
      ++pos;
    } else if ((c < 32 && c != '\r' && c != '\n') || c > 255) {
      // An undecodable byte arrives as U+FFFD, above 255, and is written as &#65533;.
      AppendDecimalReference(out, c);
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
}

std::string ToHTMLMin(std::string_view text, bool convertLineBreaks) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlText(out, text, convertLineBreaks);
  return out;
}

std::string LeadingSpacesToHTML(std::string_view text) {
  const std::size_t blanks = text.find_first_not_of(' ');
  // blanks is 0 when there is no leading blank and npos when the text is empty or all blanks; both
  // return the text unchanged.
  if (blanks == 0 || blanks == std::string_view::npos) return std::string(text);
  std::string out;
  // Each &nbsp; is 6 bytes in place of 1 blank, so 5 extra bytes are reserved per blank.
  out.reserve(text.size() + 5 * blanks);
  for (std::size_t i = 0; i < blanks; ++i) out += "&nbsp;";
  out.append(text.substr(blanks));
  return out;
}

void AppendXmlText(std::string& out, std::string_view text, bool attributeValue) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = NextChar(text, pos);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\r':
      case '\n':
        if (attributeValue)
          AppendDecimalReference(out, c);
        else
          out += static_cast<char>(c);
        continue;
      default: break;
    }
    // TAB and every other character outside 32 to 127 go to a reference. Characters that IsXmlChar
    // rejects are written as the replacement character instead.
    if (c >= 32 && c <= 127)
      out += static_cast<char>(c);
    else
      AppendDecimalReference(out, IsXmlChar(c) ? c : kReplacementChar);
  }
}

std::string ToXML(std::string_view text, bool attributeValue) {
  std::string out;
  out.reserve(text.size());
  AppendXmlText(out, text, attributeValue);
  return out;
}

void AppendRtfText(std::string& out, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = NextChar(text, pos);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r' && pos < text.size() && text[pos] == '\n') {
      out += "\\par ";
      ++pos;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c > 0xFFFF) {
      const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
      AppendRtfUnit(out, 0xD800 + (v >> 10));
      AppendRtfUnit(out, 0xDC00 + (v & 0x3FF));
    } else {
      AppendRtfUnit(out, static_cast<std::uint32_t>(c));
    }
  }
}

std::string ToRTF(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendRtfText(out, text);
  return out;
}

std::string LinkTargetToUri(std::string_view target) {
  std::string out;
  // Headroom for the scheme and a few percent escapes.
  out.reserve(target.size() + 16);
  const std::size_t scheme = SchemeLength(target);
  if (scheme == 0 && !target.empty() && target[0] == '/') {
    out += "file://";
    AppendEncodedPath(out, target);
    return out;
  }
  if (scheme == 5 && std::tolower(static_cast<unsigned char>(target[0])) == 'f' &&
      std::tolower(static_cast<unsigned char>(target[1])) == 'i' &&
      std::tolower(static_cast<unsigned char>(target[2])) == 'l' &&
      std::tolower(static_cast<unsigned char>(target[3])) == 'e') {
    // The scheme keeps its original letter case.
    out.append(target.substr(0, 5));
    AppendEncodedPath(out, target.substr(5));
    return out;
  }
  static constexpr std::string_view kNeverInUri = " \"<>\\^`{|}";
  for (std::size_t i = 0; i < target.size(); ++i) {
    const auto c = static_cast<unsigned char>(target[i]);
    // A % followed by two hexadecimal digits is kept as an existing escape; any other % becomes
    // %25. Example: "100%" gives "100%25".
    const bool badPercent =
        c == '%' && !(i + 2 < target.size() && IsHexDigit(target[i + 1]) &&
                      IsHexDigit(target[i + 2]));
    if (c < 0x21 || c >= 0x7F || badPercent ||
        kNeverInUri.find(static_cast<char>(c)) != std::string_view::npos)
      AppendPercent(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

}  // namespace lw
