#pragma once
// The XML writer: a data packet with the field metadata (id, caption, data type) and one ROW
// element per record, each value an attribute named by its field id. The text is 7-bit: every
// character outside ASCII is written as a character reference.

#include <string>
#include <vector>

#include "export/ExportWriter.h"

namespace lw {

/// The data type of a field in the metadata: ContentTypeToXML of its content type used (a
/// field with a value list, every Boolean field, is "string").
std::string XmlFieldType(const TExpField& field);

class XmlWriter : public ExportWriter {
 public:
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
  std::unique_ptr<ExportWriter> LineCopy() const override {
    return std::make_unique<XmlWriter>(*this);
  }

 private:
  void AppendAttribute(std::string& line, const TExpField& field, std::string_view value);

  /// The ids of the output fields, in order (attribute names of the rows).
  std::vector<std::string> FIds;
  std::size_t FColumn = 0;
};

}  // namespace lw
