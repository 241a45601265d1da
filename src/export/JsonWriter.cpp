/*
 * Streams one JSON document. Begin writes the column list and opens the records array; each line
 * becomes one record object built by LineBegin, Cell or TextCells, and LineEnd; Footer closes both
 * arrays. Begin fixes each column's key and content type in FKeys and FTypes. AppendMember looks
 * these up by FColumn, which counts the members written in the current record. AppendJsonValue
 * turns cell text into a number, ISO 8601 text, null or a string.
 */
#include "export/JsonWriter.h"

#include <cstdio>

#include "export/ExportAssi.h"
#include "foundation/Base64.h"
#include "foundation/DateTimeText.h"
#include "foundation/NumberText.h"
#include "foundation/TextEncoding.h"

namespace lw {

namespace {

const char* JsonTypeName(TContentType type) {
  switch (type) {
    case ctInteger: return "integer";
    case ctFloat:
    case ctCurrency: return "number";
    case ctDate: return "date";
    case ctTime: return "time";
    case ctTimeStamp:
    case ctDateTime: return "datetime";
    default: return "string";
  }
}

void AppendTwo(std::string& out, int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  out += text;
}

void AppendIsoDate(std::string& out, TDateTime value) {
  const DateParts d = DecodeDate(value);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  out += text;
}

void AppendIsoTime(std::string& out, TDateTime value) {
  const TimeParts t = DecodeTime(value);
  AppendTwo(out, t.hour);
  out += ':';
  AppendTwo(out, t.minute);
  out += ':';
  AppendTwo(out, t.second);
}

/// The number text in JSON syntax ("-1234.5"), or empty when it is not one.
std::string JsonNumber(std::string_view text, bool integer, const FormatSettings& fs) {
  // Example, float with "," as the decimal separator: " +1234,5 " is trimmed to "+1234,5"; once
  // TryStrToFloat accepts it, the separator becomes "." and the sign is dropped, giving "1234.5".
  std::string plain = RemoveThousandSeparators(text, fs);
  while (!plain.empty() && plain.front() == ' ') plain.erase(plain.begin());
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  if (integer) {
    if (!TryStrToInt64(plain)) return {};
    if (plain.front() == '+') plain.erase(plain.begin());
  } else {
    if (!TryStrToFloat(plain, fs)) return {};
    if (!fs.DecimalSeparator.empty())
      for (std::size_t at; (at = plain.find(fs.DecimalSeparator)) != std::string::npos;)
        plain.replace(at, fs.DecimalSeparator.size(), ".");
    if (plain.front() == '+') plain.erase(plain.begin());
  }
  // JSON has no leading zeros, no bare "." and no trailing "."; give text such numbers.
  std::size_t i = plain.front() == '-' ? 1 : 0;
  // Examples: "0012" and "-.5" fail these checks, and "5." fails the dot check, so each is written
  // as a string; "-0.5" passes.
  if (i >= plain.size() || plain[i] < '0' || plain[i] > '9') return {};
  if (plain[i] == '0' && i + 1 < plain.size() && plain[i + 1] >= '0' && plain[i + 1] <= '9')
    return {};
  const std::size_t dot = plain.find('.');
  if (dot != std::string::npos &&
      (dot + 1 >= plain.size() || plain[dot + 1] < '0' || plain[dot + 1] > '9'))
    return {};
  // JSON allows either exponent letter; lower-case ones are written in upper case, so "1e5"
  // becomes "1E5".
  for (char& c : plain)
    if (c == 'e') c = 'E';
  return plain;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  // Only invalid input is sanitized; valid input is written straight from `text`. Bytes of 0x80
  // and above pass unchanged, so UTF-8 sequences stay intact.
  const std::string valid = IsValidUtf8(text) ? std::string() : SanitizeUtf8(text);
  const std::string_view s = valid.empty() ? text : std::string_view(valid);
  out += '"';
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendJsonValue(std::string& out, std::string_view text, TContentType type,
                     const FormatSettings& fs) {
  if (text.empty()) {
    out += "null";
    return;
  }
  switch (type) {
    case ctInteger:
    case ctFloat:
    case ctCurrency: {
      const std::string number = JsonNumber(text, type == ctInteger, fs);
      if (!number.empty()) {
        out += number;
        return;
      }
      // Each typed case that fails to parse breaks out to the string fallback at the end, so the
      // value is kept as text.
      break;
    }
    case ctDate:
      if (const auto d = TryStrToDate(text, fs)) {
        out += '"';
        AppendIsoDate(out, *d);
        out += '"';
        return;
      }
      break;
    case ctTime:
      if (const auto t = TryStrToTime(text, fs)) {
        out += '"';
        if (*t >= 1.0) out += "24:00:00";  // the end of a day, as ISO 8601 writes it
        else AppendIsoTime(out, *t);
        out += '"';
        return;
      }
      break;
    case ctTimeStamp:
    case ctDateTime:
      // A date alone stays a date; with a time it becomes "YYYY-MM-DDTHH:MM:SS".
      if (text.find(' ') == std::string_view::npos) {
        if (const auto d = TryStrToDate(text, fs)) {
          out += '"';
          AppendIsoDate(out, *d);
          out += '"';
          return;
        }
      } else if (const auto v = TryStrToDateTime(text, fs)) {
        out += '"';
        AppendIsoDate(out, *v);
        out += 'T';
        AppendIsoTime(out, *v);
        out += '"';
        return;
      }
      break;
    default:
      break;
  }
  AppendJsonString(out, text);
}

void JsonWriter::Begin(ExportRunState& run) {
  FKeys.clear();
  FTypes.clear();
  FFirstRecord = true;
  std::string line = "{\"columns\": [";
  bool first = true;
  for (const TExpField* field : run.Output.Fields) {
    FKeys.push_back(field->GetId());
    // A host callback may override the column type; otherwise the field's own content type is
    // used.
    FTypes.push_back(run.Assi.OnGetValueType ? run.Assi.OnGetValueType(run.Assi, *field)
                                             : field->GetContentTypeUsed());
    // Each pass first writes the previous line, so the last column's line is still pending when
    // the loop ends and is written after it. The first pass writes the opening "{"columns": [";
    // with no fields, that opening is written after the loop instead.
    run.Sink->OutputLn(line);
    line = first ? "  {\"id\": " : "  ,{\"id\": ";
    first = false;
    AppendJsonString(line, FKeys.back());
    line += ", \"caption\": ";
    AppendJsonString(line, field->GetCaption());
    line += ", \"type\": \"";
    line += JsonTypeName(FTypes.back());
    line += "\"}";
  }
  run.Sink->OutputLn(line);
  run.Sink->OutputLn("], \"records\": [");
}

void JsonWriter::LineBegin(ExportRunState& run, std::string& line, bool) {
  FColumn = 0;
  line += '{';
  FPath.clear();
  // Path is written only when the callback exists, returns true and fills a non-empty path. A path
  // that is not valid UTF-8 is also written base64-encoded from its raw bytes.
  if (run.Assi.OnGetRecordPath && run.Assi.OnGetRecordPath(run.Assi, FPath) && !FPath.empty()) {
    line += "\"Path\": ";
    AppendJsonString(line, FPath);
    if (!IsValidUtf8(FPath)) {
      line += ", \"PathBase64\": \"";
      line += Base64Encode(std::string_view(FPath));
      line += '"';
    }
    ++FColumn;  // a separator goes before the first column's key
  }
}

void JsonWriter::AppendMember(std::string& line, const TExpField& field, std::string_view value) {
  // When a Path member is present, FColumn runs one ahead, so subtracting one gives the field
  // index: the first field after the path has FColumn 1 and index 0. A field past the recorded
  // columns falls back to its own id and type.
  const std::size_t index = FColumn - (FPath.empty() ? 0 : 1);
  if (FColumn > 0) line += ", ";
  ++FColumn;
  AppendJsonString(line, index < FKeys.size() ? FKeys[index] : field.GetId());
  line += ": ";
  const TContentType type = index < FTypes.size() ? FTypes[index] : field.GetContentTypeUsed();
  AppendJsonValue(line, value, type, FFormat);
}

void JsonWriter::Cell(ExportRunState&, std::string& line, TExpField& field,
                      const TExpCellValue& cell) {
  AppendMember(line, field, cell.Value);
}

void JsonWriter::TextCells(ExportRunState&, std::string& line, std::span<TExpField* const> fields,
                           std::span<const std::string_view> texts) {
  for (std::size_t i = 0; i < fields.size(); ++i) AppendMember(line, *fields[i], texts[i]);
}

void JsonWriter::LineEnd(ExportRunState&, std::string& line) {
  line += '}';
  // The indent and, from the second record on, the leading comma go before the whole record, so no
  // trailing comma is left before the closing "]}".
  line.insert(0, FFirstRecord ? "  " : "  ,");
  FFirstRecord = false;
}

void JsonWriter::Footer(ExportRunState& run, const std::string&) { run.Sink->OutputLn("]}"); }

}  // namespace lw
