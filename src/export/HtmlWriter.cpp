/*
 * Renders the HTML page in the order the export calls it. Begin writes the expanded head template
 * and the caption row, and each data or group line becomes one table row. Footer writes the footer
 * row and then the expanded foot template. Most markup is first placed in FCode and passed through
 * HostMarkup, so the host may replace it before it is appended. Begin sets FGroupClass, which
 * every later row builder reads, so Begin must run first.
 */
#include "export/HtmlWriter.h"

#include "export/Escape.h"
#include "export/ExportAssi.h"

namespace lw {

namespace {

/// Appends escaped text with its leading blanks as "&nbsp;" (unless it is blank throughout).
void AppendWithLeadingSpaces(std::string& out, std::string_view escaped) {
  // Example: "  ab" gives blanks == 2 and becomes "&nbsp;&nbsp;ab"; text with no leading blank, or
  // made only of blanks, is appended unchanged.
  const std::size_t blanks = escaped.find_first_not_of(' ');
  if (blanks == 0 || blanks == std::string_view::npos) {
    out.append(escaped);
    return;
  }
  for (std::size_t i = 0; i < blanks; ++i) out += "&nbsp;";
  out.append(escaped.substr(blanks));
}

}  // namespace

void HtmlWriter::AppendCellText(std::string& out, std::string_view text) {
  if (text.empty()) return;
  // The text is escaped into the reused scratch buffer first, so the leading blanks are counted on
  // the escaped form before they become "&nbsp;".
  FScratch.clear();
  AppendHtmlText(FScratch, text, true);
  AppendWithLeadingSpaces(out, FScratch);
}

void HtmlWriter::HostMarkup(ExportRunState& run, THtmlPart part) {
  // FCode holds the default markup on entry, and the host may overwrite it; the caller appends
  // whatever FCode holds afterwards. A line copy never reaches the host.
  if (FAsksHost) run.Assi.DoGetHtmlCode(part, FCode);
}

std::unique_ptr<ExportWriter> HtmlWriter::LineCopy() const {
  auto copy = std::make_unique<HtmlWriter>(*this);
  // LinesAhead renders lines with this copy on its helper thread, so the copy must never call into
  // the host.
  copy->FAsksHost = false;
  return copy;
}

void HtmlWriter::Begin(ExportRunState& run) {
  FGroupClass = run.HighlightGroupHeader ? "grouphf" : "";
  const std::string head = HtmlHeadText(FSettings.HeadTemplate, FSettings.TemplateID);
  run.Sink->OutputLn(ExpandHtmlHead(head, FSettings.Style));

  // No caption row is written when names are not displayed or the header is forced hidden;
  // otherwise there is one escaped <th> per output field.
  if (FSettings.FieldNamesDisplay == fndNone || FSettings.ForceHideHeader) return;
  std::string line = "<tr>\r\n";
  for (const TExpField* field : run.Output.Fields) {
    line += "<th>";
    AppendHtmlText(line, GetFieldNamesDisplay(*field, FSettings.FieldNamesDisplay), false);
    line += "</th>\r\n";
  }
  line += "</tr>";
  run.Sink->OutputLn(line);
}

void HtmlWriter::DefaultLineBegin(const ExportRunState& run, bool groupHeaderLine,
                                  std::string& out) const {
  // A highlighted group header gets a row of its own class, so a template can style the
  // whole row; it is closed by the ordinary line end.
  if (groupHeaderLine && run.HighlightGroupHeader)
    out = "<tr class=\"" + FGroupClass + "\">\r\n";
  else
    out = run.IsLineOdd() ? "<tr class=\"odd\">\r\n" : "<tr class=\"even\">\r\n";
}

void HtmlWriter::LineBegin(ExportRunState& run, std::string& line, bool groupHeaderLine) {
  DefaultLineBegin(run, groupHeaderLine, FCode);
  HostMarkup(run, hcLineBegin);
  line += FCode;
}

void HtmlWriter::GroupHeader(ExportRunState& run, std::string& line,
                             const std::vector<std::string>& cells) {
  const TExpFieldList& header = run.Assi.FieldsHeader;
  const int columns = run.OutputFieldCount();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int index = static_cast<int>(i);
    line += "<td class=\"";
    // Each cell takes the alignment of the header field at its index, or "lj" past the end of
    // FieldsHeader, and spans all output columns; with zero columns no colspan is written.
    line += index < header.Count() ? HtmlAlignmentClass(header[index]->Alignment) : "lj";
    if (!FGroupClass.empty()) {
      line += ' ';
      line += FGroupClass;
    }
    line += '"';
    if (columns > 0) {
      line += " colspan=\"";
      line += std::to_string(columns);
      line += '"';
    }
    line += '>';
    AppendHtmlText(line, cells[i], true);
    line += "</td>\r\n";
  }
}

void HtmlWriter::CellBegin(ExportRunState& run, std::string& line, const TExpField& field) {
  FCode = "<td class=\"";
  FCode += HtmlAlignmentClass(field.Alignment);
  FCode += "\">";
  HostMarkup(run, hcCellBegin);
  line += FCode;
}

void HtmlWriter::CellEnd(ExportRunState& run, std::string& line) {
  FCode = "</td>\r\n";
  HostMarkup(run, hcCellEnd);
  line += FCode;
}

void HtmlWriter::TextCells(ExportRunState& run, std::string& line,
                           std::span<TExpField* const> fields,
                           std::span<const std::string_view> texts) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    CellBegin(run, line, *fields[i]);
    AppendCellText(line, texts[i]);
    CellEnd(run, line);
  }
}

void HtmlWriter::Cell(ExportRunState& run, std::string& line, TExpField& field,
                      const TExpCellValue& cell) {
  CellBegin(run, line, field);

  AppendCellText(line, cell.Prefix);
  if (!cell.Command.empty()) {
    // The target is made a valid URI and escaped for the attribute, so no file name can
    // close the attribute or the element.
    line += "<a href=\"";
    AppendHtmlText(line, LinkTargetToUri(cell.Command), false);
    line += "\" target=\"_new\">";
    AppendCellText(line, cell.Value);
    line += "</a>";
  } else {
    AppendCellText(line, cell.Value);
  }
  AppendCellText(line, cell.Suffix);
  CellEnd(run, line);
}

void HtmlWriter::LineEnd(ExportRunState& run, std::string& line) {
  FCode = "</tr>";
  HostMarkup(run, hcLineEnd);
  line += FCode;
}

void HtmlWriter::AfterLastRecord(ExportRunState& run) {
  // Nothing is written for an empty listing (RecNo 0 or below), and nothing when the host leaves
  // FCode empty, since the default is empty.
  if (run.Assi.RecNo <= 0) return;
  FCode.clear();
  HostMarkup(run, hcAfterLastRecord);
  if (!FCode.empty()) run.Sink->OutputLn(FCode);
}

void HtmlWriter::Footer(ExportRunState& run, const std::string& footer) {
  // A non-empty footer becomes one row styled like a highlighted group header, with its cell
  // spanning all output columns and host hooks before and after the text; the foot template is
  // written in every case.
  if (!footer.empty()) {
    DefaultLineBegin(run, true, FCode);
    FCode += "<td class=\"lj ";
    FCode += FGroupClass;
    FCode += "\" colspan=\"";
    FCode += std::to_string(run.OutputFieldCount());
    FCode += "\">";
    HostMarkup(run, hcFooterBegin);
    std::string line = FCode;
    AppendHtmlText(line, footer, true);
    FCode = "</td></tr>";
    HostMarkup(run, hcFooterEnd);
    line += FCode;
    run.Sink->OutputLn(line);
  }
  const std::string foot = HtmlFootText(FSettings.FootTemplate, FSettings.TemplateID);
  run.Sink->OutputLn(ExpandHtmlFoot(foot, FSettings.Style));
}

}  // namespace lw
