#pragma once
// The JSON writer: one document, streamed line by line as the records arrive, so its memory
// does not grow with the listing:
//
//   {"columns": [{"id": ..., "caption": ..., "type": ...}, ...],
//    "records": [{"Path": ..., <id>: <value>, ...}, ...]}
//
// Every record names its file or folder by its full path ("Path") when the host tells it
// (TExportAssi::OnGetRecordPath). Values of number columns are JSON numbers, dates and times
// ISO 8601 text, empty values null. The text is always valid UTF-8: undecodable bytes show as
// U+FFFD as in the other formats, and a path with such bytes comes also as "PathBase64", the
// raw bytes base64-encoded, so the file can be reopened.

#include <string>
#include <string_view>
#include <vector>

#include "export/ExportWriter.h"
#include "foundation/FormatSettings.h"
#include "foundation/LmTypes.h"

namespace lw {

/// Appends `text` as a JSON string (quotes included); invalid UTF-8 is shown visibly.
void AppendJsonString(std::string& out, std::string_view text);
/// Appends a cell's display text as the JSON value its content type asks for: a number, an
/// ISO 8601 date ("2024-03-01"), time ("13:05:09") or date-time ("2024-03-01T13:05:09"),
/// null when empty, and a string when the text does not read as that type.
void AppendJsonValue(std::string& out, std::string_view text, TContentType type,
                     const FormatSettings& fs);

class JsonWriter : public ExportWriter {
 public:
  explicit JsonWriter(FormatSettings fs) : FFormat(std::move(fs)) {}

  bool AsksGroupHeaders() const override { return false; }
  bool AsksFooter() const override { return false; }

  void Begin(ExportRunState& run) override;
  void LineBegin(ExportRunState& run, std::string& line, bool groupHeaderLine) override;
  void Cell(ExportRunState& run, std::string& line, TExpField& field,
            const TExpCellValue& cell) override;
  void TextCells(ExportRunState& run, std::string& line, std::span<TExpField* const> fields,
                 std::span<const std::string_view> texts) override;
  void LineEnd(ExportRunState& run, std::string& line) override;
  void Footer(ExportRunState& run, const std::string& footer) override;

 private:
  void AppendMember(std::string& line, const TExpField& field, std::string_view value);

  FormatSettings FFormat;
  std::vector<std::string> FKeys;
  std::vector<TContentType> FTypes;
  std::size_t FColumn = 0;
  bool FFirstRecord = true;
  std::string FPath;
};

}  // namespace lw
