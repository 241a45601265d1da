/*
 * Writes the export as RTF. Begin emits the font and colour tables, the page header and footer,
 * the paper and margins, the column definitions and the caption row. Each data line is one table
 * row whose prefix LineBegin takes from strings built in Begin, and Footer adds a spanning row and
 * closes the document. Colour entries 0 to 5 are the fonts' text colours, 6 to 11 their
 * backgrounds and 12 the link colour. Every row ends by opening the next row's definition.
 */
#include "export/RtfWriter.h"

#include "export/Escape.h"
#include "export/ExportAssi.h"

namespace lw {

namespace {

constexpr const char* kRowStart =
    "\\trowd\\trgaph10\\trleft36\\trpaddl10\\trpaddr10\\trpaddfl3\\trpaddfr3";
constexpr const char* kCellBorders =
    "\\clbrdrl\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs"
    "\\clbrdrb\\brdrw15\\brdrs \\cellx";
constexpr const char* kParagraphStart = "\\pard\\intbl\\nowidctlpar\\li30\\ri30";
/// Colour-table entries of the backgrounds (6 + font number) and of links.
constexpr int kBackgroundColorBase = 6;
constexpr int kLinkColor = 12;
/// Width of a column whose field has none.
constexpr int kDefaultColumnMM = 20;

/// The page header or footer: "{\header " or "{\footer " with its font and background.
std::string HeadFootCode(const char* group, const TExportFont& font, int fontNo,
                         const std::string& text) {
  // Empty text gives no group at all, so the document then has no header or footer.
  if (text.empty()) return {};
  // This is the font's background entry: for the page header, font 4, it is entry 10.
  const std::string bg = std::to_string(kBackgroundColorBase + fontNo);
  std::string out = group;
  out += RtfFontCode(font, fontNo);
  out += "\\chshdng10000\\chcbpat" + bg + "\\chcfpat" + bg + "\\cb" + bg + " ";
  AppendRtfText(out, text);
  out += "}\r\n";
  return out;
}

}  // namespace

int MmToTwips(int mm) {
  // 1440 / 25.4 = 7200 / 127; an exact half cannot occur, so this rounds half away from 0.
  const long long scaled = static_cast<long long>(mm) * 7200;
  // Adding 63 before dividing by 127 rounds a remainder of 64 or more up. For 10 mm, 72000 / 127
  // leaves 118, which gives 567 twips; for 210 mm the remainder is 65, which gives 11906.
  return static_cast<int>(scaled >= 0 ? (scaled + 63) / 127 : (scaled - 63) / 127);
}

std::string RtfFontCode(const TExportFont& font, int fontNo) {
  // RTF font sizes are in half points, so size 10 becomes \fs20.
  std::string out = "\\f" + std::to_string(fontNo) + "\\fs" + std::to_string(2 * font.Size);
  if (font.Bold) out += "\\b";
  if (font.Italic) out += "\\i";
  if (font.Underline) out += "\\ul";
  if (font.StrikeOut) out += "\\strike";
  return out;
}

std::string RtfColorEntry(TColor color) {
  TColor rgb = ResolveColor(color);
  if (rgb == clNone) rgb = clWhite;
  const auto value = static_cast<unsigned>(rgb);
  // TColor keeps red in the low byte, then green, then blue.
  return "\\red" + std::to_string(value & 0xFF) + "\\green" + std::to_string((value >> 8) & 0xFF) +
         "\\blue" + std::to_string((value >> 16) & 0xFF) + ";";
}

std::string RTFPageCode(const TPageGeometry& page) {
  const int width = page.Landscape ? page.PaperHeightMM : page.PaperWidthMM;
  const int height = page.Landscape ? page.PaperWidthMM : page.PaperHeightMM;
  std::string out = "\\paperw" + std::to_string(MmToTwips(width)) + "\\paperh" +
                    std::to_string(MmToTwips(height));
  if (page.Landscape) out += "\\landscape";
  out += "\\margl" + std::to_string(MmToTwips(page.MarginLeftMM));
  out += "\\margr" + std::to_string(MmToTwips(page.MarginRightMM));
  out += "\\margt" + std::to_string(MmToTwips(page.MarginTopMM));
  out += "\\margb" + std::to_string(MmToTwips(page.MarginBottomMM));
  return out;
}

void RtfWriter::Begin(ExportRunState& run) {
  const TExportFont* fonts[] = {&FSettings.FontLinesEven,   &FSettings.FontLinesOdd,
                                &FSettings.FontHeader,      &FSettings.FontGroupHeader,
                                &FSettings.PageHeader,      &FSettings.PageFooter};
  std::string doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl";
  // The six fonts are entered in RtfFontNo order, so \fN in the rows names fonts[N].
  for (int i = 0; i < 6; ++i) {
    doc += "{\\f" + std::to_string(i) + "\\fswiss\\fprq2\\fcharset0 ";
    AppendRtfText(doc, fonts[i]->Name);
    doc += ";}";
  }
  doc += "}\r\n{\\colortbl ";
  for (const TExportFont* font : fonts) doc += RtfColorEntry(font->Color);
  for (const TExportFont* font : fonts) doc += RtfColorEntry(font->Background());
  doc += RtfColorEntry(FSettings.LinkColor);
  doc += "}\r\n";
  doc += HeadFootCode("{\\header ", FSettings.PageHeader, kRtfFontPageHeader,
                      FSettings.HeadFoot.HeaderText);
  doc += HeadFootCode("{\\footer ", FSettings.PageFooter, kRtfFontPageFooter,
                      FSettings.HeadFoot.FooterText);
  doc += "\\viewkind4\\uc1\\f0\\fs" + std::to_string(2 * FSettings.FontLinesEven.Size) + "\r\n";
  doc += RTFPageCode(FSettings.Page);
  doc += "\r\n";
  // The document part ends by opening the first row's definition, which the first line's prefix
  // continues.
  doc += kRowStart;

  // Column definitions: the right edge of every column, in the three row styles.
  const std::string evenFont = RtfFontCode(FSettings.FontLinesEven, kRtfFontLinesEven);
  const std::string oddFont = RtfFontCode(FSettings.FontLinesOdd, kRtfFontLinesOdd);
  const std::string headerFont = RtfFontCode(FSettings.FontHeader, kRtfFontHeader);
  std::string captionPrefix;
  FEvenPrefix.clear();
  FOddPrefix.clear();
  int edgeMM = 0;
  for (const TExpField* field : run.Output.Fields) {
    // The edges add up: widths of 30 mm and none give edges of 30 and 50 mm, that is 1701 and 2835
    // twips.
    edgeMM += field->WidthInMM > 0 ? field->WidthInMM : kDefaultColumnMM;
    // After the loop, FLastColumn holds only the table's right edge, which the single cell of a
    // spanning row uses.
    FLastColumn = kCellBorders + std::to_string(MmToTwips(edgeMM));
    FEvenPrefix += "\\clcbpat6" + evenFont + FLastColumn;
    FOddPrefix += "\\clcbpat7" + oddFont + FLastColumn;
    captionPrefix += "\\clcbpat8" + headerFont + FLastColumn;
  }
  FEvenPrefix += kParagraphStart;
  FOddPrefix += kParagraphStart;
  // Clears any character styles a cell left on, ends the row, and opens the next row's definition
  // at once.
  FRowEnd = std::string("\\b0\\i0\\ul0\\strike0\\row") + kRowStart;
  run.Sink->OutputLn(doc);

  // Without captions no caption row is written, but the even and odd prefixes are built anyway.
  if (FSettings.FieldNamesDisplay == fndNone) return;
  // The caption row is centred and uses colour entry 2, the header font's colour.
  std::string line = captionPrefix + "\\qc";
  for (const TExpField* field : run.Output.Fields) {
    line += "\\cf2 ";
    AppendRtfText(line, GetFieldNamesDisplay(*field, FSettings.FieldNamesDisplay));
    line += "\\cell";
  }
  line += FRowEnd;
  run.Sink->OutputLn(line);
}

void RtfWriter::AppendSpanningRowBegin(const ExportRunState& run, std::string& line) const {
  // A highlighted group header takes the group-header background and font (entry 9, font 3);
  // otherwise the row follows the current line's parity.
  if (run.HighlightGroupHeader) {
    line += "\\clcbpat9" + FLastColumn + kParagraphStart +
            RtfFontCode(FSettings.FontGroupHeader, kRtfFontGroupHeader);
  } else if (run.IsLineOdd()) {
    line += "\\clcbpat7" + FLastColumn + kParagraphStart +
            RtfFontCode(FSettings.FontLinesOdd, kRtfFontLinesOdd);
  } else {
    line += "\\clcbpat6" + FLastColumn + kParagraphStart +
            RtfFontCode(FSettings.FontLinesEven, kRtfFontLinesEven);
  }
}

void RtfWriter::LineBegin(ExportRunState& run, std::string& line, bool groupHeaderLine) {
  // Data rows reuse the per-column prefix built in Begin, chosen by the line's parity.
  if (groupHeaderLine)
    AppendSpanningRowBegin(run, line);
  else
    line += run.IsLineOdd() ? FOddPrefix : FEvenPrefix;
}

void RtfWriter::GroupHeader(ExportRunState&, std::string& line,
                            const std::vector<std::string>& cells) {
  line += ' ';
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ", ";
    AppendRtfText(line, cells[i]);
  }
  line += "\\cf0\\cell";
}

void RtfWriter::Cell(ExportRunState& run, std::string& line, TExpField&,
                     const TExpCellValue& cell) {
  // Entry 1 is the odd-line font's colour and entry 0 the even-line font's.
  line += run.IsLineOdd() ? "\\cf1 " : "\\cf0 ";
  AppendRtfText(line, cell.Prefix);
  if (!cell.Command.empty()) {
    // The target is a valid URI (no quote, backslash or brace left in it) and escaped for
    // RTF, so a file name can neither end the field instruction nor the group.
    line += "{\\field{\\*\\fldinst { HYPERLINK \"";
    AppendRtfText(line, LinkTargetToUri(cell.Command));
    // The shown text is underlined in colour entry 12, the link colour.
    line += "\" }}{\\fldrslt {\\ul\\cf" + std::to_string(kLinkColor) + "{";
    AppendRtfText(line, cell.Value);
    line += "}}}}";
  } else {
    AppendRtfText(line, cell.Value);
  }
  AppendRtfText(line, cell.Suffix);
  line += "\\cf0\\cell";
}

void RtfWriter::TextCells(ExportRunState& run, std::string& line, std::span<TExpField* const>,
                          std::span<const std::string_view> texts) {
  // This is the same cell as in Cell but without prefix, suffix or link; the colour is chosen once
  // for the whole line.
  const char* colour = run.IsLineOdd() ? "\\cf1 " : "\\cf0 ";
  for (const std::string_view text : texts) {
    line += colour;
    AppendRtfText(line, text);
    line += "\\cf0\\cell";
  }
}

void RtfWriter::LineEnd(ExportRunState&, std::string& line) { line += FRowEnd; }

void RtfWriter::Footer(ExportRunState& run, const std::string& footer) {
  if (!footer.empty()) {
    std::string line;
    AppendSpanningRowBegin(run, line);
    line += ' ';
    AppendRtfText(line, footer);
    line += "\\cf0\\cell";
    line += FRowEnd;
    run.Sink->OutputLn(line);
  }
  // The closing brace ends the group opened by \rtf1 in Begin, whether or not a footer row was
  // written.
  run.Sink->OutputLn("}");
}

}  // namespace lw
