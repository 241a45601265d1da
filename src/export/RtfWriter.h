#pragma once
// The RTF writer: a rich-text document holding one table, with the six fonts of the export
// window in its font table, their colours and backgrounds in its colour table, the paper,
// margins and page header/footer of the page settings, an optional caption row, one row per
// data line or group header (a group header is one cell as wide as the table) and an
// optional footer row. The text is 7-bit ASCII; every other character is escaped.

#include <string>
#include <vector>

#include "export/ExportSettings.h"
#include "export/ExportWriter.h"
#include "export/PageHeadFoot.h"

namespace lw {

/// Font numbers of the font table.
enum RtfFontNo : int {
  kRtfFontLinesEven = 0,
  kRtfFontLinesOdd = 1,
  kRtfFontHeader = 2,
  kRtfFontGroupHeader = 3,
  kRtfFontPageHeader = 4,
  kRtfFontPageFooter = 5,
};

struct RtfWriterSettings : TExportFonts, TPageSettings {
  TColor LinkColor = RGBColor(0x1A, 0x0D, 0xAB);
  TFieldNamesDisplayType FieldNamesDisplay = fndCaption;
};

/// Millimetres as twips (mm x 1440 / 25.4), rounded half away from zero.
int MmToTwips(int mm);
/// "\f" + n + "\fs" + twice the size in points, then "\b", "\i", "\ul", "\strike" as the
/// style asks. No colour.
std::string RtfFontCode(const TExportFont& font, int fontNo);
/// "\redR\greenG\blueB;" of the colour (system colours resolved; clNone gives white).
std::string RtfColorEntry(TColor color);
/// "\paperw..\paperh..[\landscape]\margl..\margr..\margt..\margb.." in twips; landscape
/// exchanges the paper's width and height.
std::string RTFPageCode(const TPageGeometry& page);

class RtfWriter : public ExportWriter {
 public:
  explicit RtfWriter(RtfWriterSettings settings) : FSettings(std::move(settings)) {}

  void Begin(ExportRunState& run) override;
  void LineBegin(ExportRunState& run, std::string& line, bool groupHeaderLine) override;
  void GroupHeader(ExportRunState& run, std::string& line,
                   const std::vector<std::string>& cells) override;
  void Cell(ExportRunState& run, std::string& line, TExpField& field,
            const TExpCellValue& cell) override;
  void TextCells(ExportRunState& run, std::string& line, std::span<TExpField* const> fields,
                 std::span<const std::string_view> texts) override;
  void LineEnd(ExportRunState& run, std::string& line) override;
  void Footer(ExportRunState& run, const std::string& footer) override;
  std::unique_ptr<ExportWriter> LineCopy() const override {
    return std::make_unique<RtfWriter>(*this);
  }

 private:
  /// The begin of a one-cell row (group header, footer) in the current line's style.
  void AppendSpanningRowBegin(const ExportRunState& run, std::string& line) const;

  RtfWriterSettings FSettings;
  std::string FEvenPrefix;
  std::string FOddPrefix;
  std::string FLastColumn;
  std::string FRowEnd;
};

}  // namespace lw
