#include "export/Escape.h"

namespace lw {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

/// Length of the well-formed sequence at `pos`, or 1 for a byte that starts none.
std::size_t CharLengthAt(std::string_view text, std::size_t pos) {
  const std::size_t len = SequenceLength(static_cast<unsigned char>(text[pos]));
  if (len == 1 || pos + len > text.size()) return 1;
  for (std::size_t i = 1; i < len; ++i)
    if (!IsContinuation(static_cast<unsigned char>(text[pos + i]))) return 1;
  return len;
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += CharLengthAt(text, pos)) ++count;
  return count;
}

std::string_view FirstUtf8Char(std::string_view text) {
  if (text.empty()) return {};
  return text.substr(0, CharLengthAt(text, 0));
}

void AppendCsvCell(std::string& out, std::string_view value, std::string_view sepField,
                   std::string_view sepText) {
  bool quote = value.find('\r') != std::string_view::npos ||
               value.find('\n') != std::string_view::npos;
  if (!quote && !sepField.empty()) quote = value.find(sepField) != std::string_view::npos;
  const bool hasTextSep = !sepText.empty() && value.find(sepText) != std::string_view::npos;
  quote = quote || hasTextSep;
  if (quote) out += sepText;
  if (hasTextSep) {
    std::size_t start = 0;
    for (std::size_t hit; (hit = value.find(sepText, start)) != std::string_view::npos;
         start = hit + sepText.size()) {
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
  if (!sepField.empty() && line.size() >= sepField.size() &&
      std::string_view(line).substr(line.size() - sepField.size()) == sepField)
    line.resize(line.size() - sepField.size());
}

void ReplaceLineBreaks(std::string_view value, std::string_view replacement, std::string& out) {
  out.clear();
  std::size_t start = 0;
  for (std::size_t hit; (hit = value.find("\r\n", start)) != std::string_view::npos;
       start = hit + 2) {
    out.append(value.substr(start, hit - start));
    out.append(replacement);
  }
  out.append(value.substr(start));
}

std::string QuoteCommaText(std::string_view line) {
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

}  // namespace lw
