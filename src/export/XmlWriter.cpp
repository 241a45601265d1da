/*
 * Writes the records as an XML data packet. Begin writes the header and one FIELD per output
 * field, keeping the field ids in FIds. Each record then becomes a ROW element: LineBegin opens
 * it, Cell and TextCells add one attribute per value, and LineEnd closes it. Footer closes the
 * packet. Begin must run before any line, because the attribute names come from FIds.
 */
#include "export/XmlWriter.h"

#include "export/Escape.h"
#include "export/ExportAssi.h"

namespace lw {

std::string XmlFieldType(const TExpField& field) {
  return ContentTypeToXML(field.GetContentTypeUsed());
}

void XmlWriter::Begin(ExportRunState& run) {
  run.Sink->OutputLn(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<DATAPACKET Version=\"2.0\">\r\n<METADATA>\r\n<FIELDS>");
  FIds.clear();
  std::string line;
  for (const TExpField* field : run.Output.Fields) {
    FIds.push_back(field->GetId());
    line = "<FIELD FieldName=\"";
    AppendXmlText(line, FIds.back(), true);
    line += "\" DisplayLabel=\"";
    AppendXmlText(line, field->GetCaption(), true);
    line += "\" FieldType=";
    line += XmlFieldType(*field);
    line += " FieldClass=\"TField\"/>";
    run.Sink->OutputLn(line);
  }
  run.Sink->OutputLn("</FIELDS>\r\n</METADATA>\r\n<ROWDATA>");
}

void XmlWriter::LineBegin(ExportRunState&, std::string& line, bool) {
  line += "<ROW";
  // Restarting the column count makes the row's first attribute take FIds[0].
  FColumn = 0;
}

void XmlWriter::AppendAttribute(std::string& line, const TExpField& field,
                                std::string_view value) {
  line += ' ';
  // The name is the id Begin kept for this column; a cell beyond the output fields falls back to
  // its own field's id.
  line += FColumn < FIds.size() ? FIds[FColumn] : field.GetId();
  ++FColumn;
  line += "=\"";
  // In an attribute every CR and LF is a reference, so CR LF is kept as "&#13;&#10;".
  AppendXmlText(line, value, true);
  line += '"';
}

void XmlWriter::Cell(ExportRunState&, std::string& line, TExpField& field,
                     const TExpCellValue& cell) {
  AppendAttribute(line, field, cell.Value);
}

void XmlWriter::TextCells(ExportRunState&, std::string& line, std::span<TExpField* const> fields,
                          std::span<const std::string_view> texts) {
  // Fields and texts pair by index, so texts needs at least as many entries as fields.
  for (std::size_t i = 0; i < fields.size(); ++i) AppendAttribute(line, *fields[i], texts[i]);
}

void XmlWriter::LineEnd(ExportRunState&, std::string& line) { line += "/>"; }

void XmlWriter::Footer(ExportRunState& run, const std::string&) {
  run.Sink->OutputLn("</ROWDATA>\r\n</DATAPACKET>");
}

}  // namespace lw
