#pragma once
// The HTML writer: a complete page made of the head template (placeholders filled from the
// fonts and colours), an optional row of column captions, one table row per data line or
// group header, the footer row and the foot template. At its hook points (THtmlPart) the
// host may replace the default markup through the component's OnGetHtmlCode; the tree layout
// turns the table into nested lists that way.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportWriter.h"
#include "export/HtmlTemplates.h"

namespace lw {

struct HtmlWriterSettings {
  /// Head and foot templates as stored (one entry per line); empty or blank: the default of
  /// TemplateID.
  std::vector<std::string> HeadTemplate;
  std::vector<std::string> FootTemplate;
  /// The component's HtmlTemplateID.
  int TemplateID = kHtmlTemplateTable;
  /// Fonts, colours, page header and footer.
  HtmlPageStyle Style;
  TFieldNamesDisplayType FieldNamesDisplay = fndCaption;
  /// The component's ForceHideHeader: no caption row.
  bool ForceHideHeader = false;
};

class HtmlWriter : public ExportWriter {
 public:
  explicit HtmlWriter(HtmlWriterSettings settings) : FSettings(std::move(settings)) {}

  void Begin(ExportRunState& run) override;
  void LineBegin(ExportRunState& run, std::string& line, bool groupHeaderLine) override;
  void GroupHeader(ExportRunState& run, std::string& line,
                   const std::vector<std::string>& cells) override;
  void Cell(ExportRunState& run, std::string& line, TExpField& field,
            const TExpCellValue& cell) override;
  void TextCells(ExportRunState& run, std::string& line, std::span<TExpField* const> fields,
                 std::span<const std::string_view> texts) override;
  void LineEnd(ExportRunState& run, std::string& line) override;
  void AfterLastRecord(ExportRunState& run) override;
  void Footer(ExportRunState& run, const std::string& footer) override;
  /// The copy leaves the host's markup hooks out: it is used only where they keep data lines
  /// as they are.
  std::unique_ptr<ExportWriter> LineCopy() const override;

 private:
  /// The default line begin: the group row, or an odd/even row.
  void DefaultLineBegin(const ExportRunState& run, bool groupHeaderLine, std::string& out) const;
  /// Appends prefix/suffix text: escaped, line breaks as <br>, leading blanks as &nbsp;.
  void AppendCellText(std::string& out, std::string_view text);
  /// Lets the host replace the markup in FCode at `part`.
  void HostMarkup(ExportRunState& run, THtmlPart part);
  void CellBegin(ExportRunState& run, std::string& line, const TExpField& field);
  void CellEnd(ExportRunState& run, std::string& line);

  HtmlWriterSettings FSettings;
  /// "grouphf" when group headers are highlighted, else empty.
  std::string FGroupClass;
  std::string FCode;
  std::string FScratch;
  bool FAsksHost = true;
};

}  // namespace lw
