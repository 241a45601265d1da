/*
 * Turns one export run into a workbook: free helpers convert the export window's fonts, colours
 * and borders into workbook styles and read display texts as numbers, and ExcelWriter fills a
 * TLmExcelWorkbook as the run calls it. Begin must come first, since every other method uses
 * FBook. Each cell lands on the sheet row given by the run's LineNoInternal2 minus FRowBase. Each
 * LineBegin hands the rows above the current line to the workbook for writing. Finish saves the
 * workbook and releases it whether the save succeeds or fails.
 */
#include "export/excel/ExcelExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "export/ExportAssi.h"
#include "export/ExportRun.h"
#include "export/MarkupWriters.h"
#include "foundation/Messages.h"

namespace lw {

// All four sides are overwritten, so any border set on the style before is replaced; hfbNone and
// any value not named here leave every side at ebsNone.
void HeadFootBorderToExcelStyle(THeadFootBorder border, TLmExcelStyle& style) {
  const bool top = border == hfbTop || border == hfbTopBottom || border == hfbAll;
  const bool bottom = border == hfbBottom || border == hfbTopBottom || border == hfbAll;
  const bool sides = border == hfbAll;
  style.Border.Top.Style = top ? ebsThin : ebsNone;
  style.Border.Bottom.Style = bottom ? ebsThin : ebsNone;
  style.Border.Left.Style = sides ? ebsThin : ebsNone;
  style.Border.Right.Style = sides ? ebsThin : ebsNone;
}

// clNone is tested before ResolveColor, so it is never resolved; any other colour is the resolved
// value cast to TLmExcelColor.
TLmExcelColor ExportColorToExcel(TColor color) {
  if (color == clNone) return ExcelColorNone;
  return static_cast<TLmExcelColor>(ResolveColor(color));
}

void ApplyExportFont(const TExportFont& font, TLmExcelStyle& style) {
  style.Font.Name = font.Name;
  style.Font.Size = font.Size;
  style.Font.Bold = font.Bold;
  style.Font.Italic = font.Italic;
  style.Font.Underline = font.Underline;
  style.Font.StrikeOut = font.StrikeOut;
  style.Font.Color = ExportColorToExcel(font.Color);
  style.BackgroundColor = ExportColorToExcel(font.Background());
}

// The loop rewrites the text into a plain form, and from_chars must then consume all of it. With
// thousands "." and decimal ",", " 1.234,5 " is trimmed, rewritten to "1234.5" and read as 1234.5.
// A separator may be longer than one character, since each is matched with starts_with. A
// thousands separator is dropped wherever it occurs, so "1.2.3" reads as 123.
std::optional<double> ParseDisplayNumber(std::string_view text, const FormatSettings& format) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);

  const std::string_view thousands = format.ThousandSeparator;
  const std::string_view decimal = format.DecimalSeparator;
  // The plain form from_chars reads: digits, sign, exponent and "." as the decimal point.
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    // The thousands separator is skipped only when it differs from the decimal one; when both are
    // equal, every occurrence is read as the decimal point.
    if (!thousands.empty() && thousands != decimal && rest.starts_with(thousands)) {
      i += thousands.size();
      continue;
    }
    if (!decimal.empty() && rest.starts_with(decimal)) {
      plain += '.';
      i += decimal.size();
      continue;
    }
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E'))
      return std::nullopt;
    plain += c;
    ++i;
  }
  std::string_view digits = plain;
  // from_chars takes no leading '+', so a single one is dropped; after "++" or "+-", or as a lone
  // "+", it stays, and from_chars then rejects the text.
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-' && digits[1] != '+')
    digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  // The whole plain form must be consumed: "1-2" reads as 1 and stops at the '-', so it is
  // rejected; a value beyond double's range reports an error and is rejected too.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

ExcelWriter::ExcelWriter(ExcelWriterSettings settings) : FSettings(std::move(settings)) {}

ExcelWriter::~ExcelWriter() = default;

namespace {

/// Millimetres to whole screen pixels at 96 pixels per inch, rounded half away from zero.
int MillimetresToPixels(int mm) {
  // For 25 mm: 96 / 25.4 * 25 = 94.49, rounded to 94 pixels.
  return static_cast<int>(std::lround(96.0 / 25.4 * static_cast<double>(mm)));
}

}  // namespace

// Each call appends a new style, even for a font and alignment seen before; the returned reference
// stays valid while more styles are added, which lets FStyles keep pointers.
TLmExcelStyle& ExcelWriter::AddFontStyle(const TExportFont& font, TLmExcelHAlignment alignment,
                                         bool wordWrap) {
  TLmExcelStyle& style = FBook->Styles.Add();
  ApplyExportFont(font, style);
  style.HAlignment = alignment;
  style.HAlignmentUse = true;
  style.WordWrap = wordWrap;
  return style;
}

void ExcelWriter::AddNamedStyles() {
  FStyles.EvenLeft = &AddFontStyle(FSettings.FontLinesEven, haLeft, false);
  FStyles.OddLeft = &AddFontStyle(FSettings.FontLinesOdd, haLeft, false);
  FStyles.EvenCenter = &AddFontStyle(FSettings.FontLinesEven, haCenter, false);
  FStyles.OddCenter = &AddFontStyle(FSettings.FontLinesOdd, haCenter, false);
  FStyles.EvenRight = &AddFontStyle(FSettings.FontLinesEven, haRight, false);
  FStyles.OddRight = &AddFontStyle(FSettings.FontLinesOdd, haRight, false);
  FStyles.HeaderLeft = &AddFontStyle(FSettings.FontHeader, haLeft, true);
  FStyles.HeaderCenter = &AddFontStyle(FSettings.FontHeader, haCenter, true);
  FStyles.HeaderRight = &AddFontStyle(FSettings.FontHeader, haRight, true);
  FStyles.GroupHeader = &AddFontStyle(FSettings.FontGroupHeader, haLeft, true);
  FStyles.PageHeader = &AddFontStyle(
      FSettings.PageHeader, AlignmentToHAlignment(FSettings.HeadFoot.HeaderAlignment), true);
  HeadFootBorderToExcelStyle(FSettings.HeadFoot.HeaderBorder, *FStyles.PageHeader);
  FStyles.PageFooter = &AddFontStyle(
      FSettings.PageFooter, AlignmentToHAlignment(FSettings.HeadFoot.FooterAlignment), true);
  HeadFootBorderToExcelStyle(FSettings.HeadFoot.FooterBorder, *FStyles.PageFooter);
}

int ExcelWriter::SheetRow(ExportRunState& run) {
  // The limit is at least 2, so a further sheet holds its repeated caption row and the current
  // line.
  const int limit = std::max(FSettings.MaxRowsPerSheet, 2);
  if (run.LineNoInternal2 - FRowBase >= limit) {
    // The sheet is full: go on on a further one with the same columns and the caption row.
    const TLmExcelSheet& first = FBook->Sheets[0];
    FSheet = &FBook->Sheets.Add();
    FSheet->ColGroups = first.ColGroups;
    FRowBase = run.LineNoInternal2;
    if (FCaptionRow) {
      WriteCaptionRow(run, 0);
      --FRowBase;
    }
  }
  return static_cast<int>(run.LineNoInternal2 - FRowBase);
}

void ExcelWriter::WriteCaptionRow(ExportRunState& run, int row) {
  const TExpFieldList& fields = run.Output.Fields;
  for (int i = 0; i < fields.Count(); ++i) {
    const TExpField& field = *fields[i];
    TLmExcelCell& cell = FSheet->GetCell(i, row);
    cell.SetValue(GetFieldNamesDisplay(field, FSettings.FieldNamesDisplay));
    cell.Style = field.Alignment == taRightJustify ? FStyles.HeaderRight
                 : field.Alignment == taCenter     ? FStyles.HeaderCenter
                                                   : FStyles.HeaderLeft;
  }
}

// Only column 0 gets a cell; its ColSpan covers the run's output fields.
TLmExcelCell& ExcelWriter::SpanningCell(ExportRunState& run, const std::string& text,
                                        TLmExcelStyle& style) {
  const int row = SheetRow(run);  // may start a further sheet
  TLmExcelCell& cell = FSheet->GetCell(0, row);
  cell.SetValue(text);
  cell.Style = &style;
  cell.ColSpan = run.OutputFieldCount();
  return cell;
}

// Style 0 must exist before the column loop, because PxToCw measures widths with its font; the
// column styles then take indices 1 to the field count. The field style caches are cleared because
// they hold style indices of an earlier workbook.
void ExcelWriter::Begin(ExportRunState& run) {
  FBook = std::make_unique<TLmExcelWorkbook>(FSettings.Metrics);
  FSheet = &FBook->Sheets.Add();

  // Style 0: the even-line font, plain and black; every width conversion measures its font.
  TLmExcelStyle& base = FBook->Styles.Add();
  ApplyExportFont(FSettings.FontLinesEven, base);
  base.BackgroundColor = ExcelColorNone;
  base.Font.Color = ExcelColorBlack;
  base.Font.Bold = base.Font.Italic = base.Font.Underline = base.Font.StrikeOut = false;

  const TExpFieldList& fields = run.Output.Fields;
  for (int i = 0; i < fields.Count(); ++i) {
    TExpField& field = *fields[i];
    TLmExcelStyle& columnStyle = FBook->Styles.Add();
    columnStyle.Assign(base);
    columnStyle.HAlignment = AlignmentToHAlignment(field.Alignment);
    columnStyle.HAlignmentUse = true;
    columnStyle.BackgroundColor = ExcelColorNone;
    TLmExcelColGroup& range = FSheet->ColGroups.emplace_back();
    // Column ranges count from 1 while cell columns count from 0, so field i covers range i + 1.
    range.ColMin = range.ColMax = i + 1;
    range.WidthCW = FBook->PxToCw(MillimetresToPixels(field.WidthInMM));
    range.Style = &columnStyle;
    field.ExcelStylesOdd.clear();
    field.ExcelStylesEven.clear();
  }

  AddNamedStyles();
  run.LineNoInternal2 = 0;
  FRowBase = 0;
  FCaptionRow = FSettings.FieldNamesDisplay != fndNone && !FSettings.ForceHideHeader;

  if (!FSettings.HeadFoot.HeaderText.empty()) {
    SpanningCell(run, FSettings.HeadFoot.HeaderText, *FStyles.PageHeader);
    run.LineNoInternal2 += 2;
  }
  if (FCaptionRow) {
    WriteCaptionRow(run, SheetRow(run));
    ++run.LineNoInternal2;
  }
}

// The column is reset before anything of the line is written; the flush then writes every row
// above this line.
void ExcelWriter::LineBegin(ExportRunState& run, std::string&, bool) {
  FColumn = 0;
  FlushCompleteRows(run);
}

void ExcelWriter::FlushCompleteRows(const ExportRunState& run) {
  // The rows above the current line are complete: they go into the package now and are
  // freed, so a long listing is never held as cells.
  if (!FSheet) return;
  // Sheet rows are int, so the distance is capped at the int maximum.
  const std::int64_t row = std::min<std::int64_t>(run.LineNoInternal2 - FRowBase, std::numeric_limits<int>::max());
  if (row <= FSheet->WrittenRows()) return;
  try {
    FSheet->FlushRows(static_cast<int>(row));
  } catch (const TLmExcelSaveError&) {
    // Kept by the workbook: the save in Finish reports it.
  }
}

TLmExcelStyle& ExcelWriter::ParityLeftStyle(const ExportRunState& run) const {
  return run.IsLineOdd() ? *FStyles.OddLeft : *FStyles.EvenLeft;
}

void ExcelWriter::GroupHeader(ExportRunState& run, std::string&,
                              const std::vector<std::string>& cells) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += cells[i];
  }
  SpanningCell(run, text, run.HighlightGroupHeader ? *FStyles.GroupHeader : ParityLeftStyle(run));
}

// Both parity caches are filled together on the field's first cell, so testing the odd one
// suffices. Their clNone entry is the base style: the parity and alignment style, or, with a
// number format other than nfAuto, a new copy carrying it. Any other font colour is derived once
// from that base and cached by index: a first red cell on an odd line adds one style, and later
// red odd cells reuse it.
TLmExcelStyle& ExcelWriter::GetExcelCellStyle(const ExportRunState& run, TExpField& field,
                                              TColor fontColor) {
  TLmExcelStyles& styles = FBook->Styles;
  if (field.ExcelStylesOdd.empty()) {
    auto baseOf = [&](TLmExcelStyle& plain) -> int {
      if (field.ExcelNumFmt() == nfAuto) return plain.Index();
      return styles.GetNumStyle(plain, field.ExcelNumFmt(), field.ExcelNumFmtMask()).Index();
    };
    const bool right = field.Alignment == taRightJustify;
    const bool center = field.Alignment == taCenter;
    field.ExcelStylesOdd[clNone] =
        baseOf(right ? *FStyles.OddRight : center ? *FStyles.OddCenter : *FStyles.OddLeft);
    field.ExcelStylesEven[clNone] =
        baseOf(right ? *FStyles.EvenRight : center ? *FStyles.EvenCenter : *FStyles.EvenLeft);
  }
  std::map<TColor, int>& cache = run.IsLineOdd() ? field.ExcelStylesOdd : field.ExcelStylesEven;
  if (const auto found = cache.find(fontColor); found != cache.end()) return styles[found->second];
  TLmExcelStyle& style =
      styles.GetFontColorStyle(styles[cache.at(clNone)], ExportColorToExcel(fontColor));
  cache[fontColor] = style.Index();
  return style;
}

void ExcelWriter::AddCell(ExportRunState& run, TExpField& field, std::string_view text) {
  const int row = SheetRow(run);  // may start a further sheet
  // FColumn advances even for an empty text, so later cells of the line stay under their fields.
  TLmExcelCell& cell = FSheet->GetCell(FColumn++, row);
  // An empty value leaves the cell blank (styled, without a text).
  if (!text.empty()) {
    const TContentType type = field.GetContentTypeUsed();
    std::optional<double> number;
    // Only integer, float and currency fields are parsed; a text such as "12 kg" stays text.
    if (type == ctInteger || type == ctFloat || type == ctCurrency)
      number = ParseDisplayNumber(text, FSettings.Format);
    if (number)
      cell.SetValue(*number);
    else
      cell.SetValue(text);
  }
  cell.Style = &GetExcelCellStyle(run, field, run.Assi.CellFontColor);
}

void ExcelWriter::Cell(ExportRunState& run, std::string&, TExpField& field,
                       const TExpCellValue& value) {
  AddCell(run, field, value.Value);
}

void ExcelWriter::TextCells(ExportRunState& run, std::string&, std::span<TExpField* const> fields,
                            std::span<const std::string_view> texts) {
  // fields and texts are paired by position; texts must hold an entry for each field.
  for (std::size_t i = 0; i < fields.size(); ++i) AddCell(run, *fields[i], texts[i]);
}

// Each non-empty footer gets a style of its own. Starting on line n, the footer takes line n, line
// n + 1 stays empty and the page footer takes line n + 2, leaving the counter at n + 3.
void ExcelWriter::Footer(ExportRunState& run, const std::string& footer) {
  if (!footer.empty()) {
    TLmExcelStyle& style = FBook->Styles.Add();
    style.Assign(run.HighlightGroupHeader ? *FStyles.GroupHeader : ParityLeftStyle(run));
    style.WordWrap = true;
    style.VAlignment = vaTop;
    style.VAlignmentUse = true;
    SpanningCell(run, footer, style);
    ++run.LineNoInternal2;
  }
  if (!FSettings.HeadFoot.FooterText.empty()) {
    ++run.LineNoInternal2;
    SpanningCell(run, FSettings.HeadFoot.FooterText, *FStyles.PageFooter);
    ++run.LineNoInternal2;
  }
}

bool ExcelWriter::Finish(ExportRunState& run) {
  if (!FBook) throw std::logic_error("The workbook is saved before it was begun.");
  if (run.FileName.empty()) throw std::logic_error("An Excel export needs a destination file.");
  // A preview gets no progress hooks; the callbacks capture this, and the workbook holding them is
  // released before Finish returns.
  if (!run.IsPreview) {
    if (FSettings.OnProgressStart) {
      FBook->OnProgressStart = [this](TLmExcelWorkbook&, std::int64_t maximum) {
        FSettings.OnProgressStart(static_cast<int>(
            std::min<std::int64_t>(maximum, std::numeric_limits<int>::max())));
      };
    }
    if (FSettings.OnProgress) {
      FBook->OnProgress = [this](TLmExcelWorkbook&, std::int64_t position) {
        FSettings.OnProgress(static_cast<int>(
            std::min<std::int64_t>(position, std::numeric_limits<int>::max())));
      };
    }
  }
  try {
    FBook->SaveToFile(run.FileName);
  } catch (const TLmExcelSaveError& error) {
    if (run.Messages)
      run.Messages->Error(std::string(export_text::kCannotCreate) + "\n\n" + error.what());
    // The workbook is released on failure as on success, so a further Finish throws the
    // logic_error above.
    FBook.reset();
    FSheet = nullptr;
    return false;
  }
  FBook.reset();
  FSheet = nullptr;
  return true;
}

}  // namespace lw
