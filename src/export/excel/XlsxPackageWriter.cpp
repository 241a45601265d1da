/*
 * Turns a workbook into an xlsx package. Sheet rows are written in ascending order into one
 * deflated temporary part per sheet, either early through WriteRows or all at once by Save. While
 * rows are prepared, merged areas are found, string cells are collected as shared strings, and
 * automatic row heights are measured. Save then closes every sheet, writes the shared strings
 * part, builds the small XML parts as text, and hands everything to a TLmZipFile that writes the
 * file only on Commit. FBusy stays set after a failed write, so every later WriteRows or Save call
 * throws instead of continuing a half-written sheet part.
 */
#include "export/excel/XlsxPackageWriter.h"

#include "export/excel/DeflatedTempFile.h"
#include "export/excel/LmZipFile.h"
#include "export/excel/XlsxSharedStrings.h"
#include "export/excel/XlsxText.h"
#include "platform/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

namespace lw {

using xlsx::AppendEscaped;
using xlsx::AppendInt;
using xlsx::AppendNumber;

namespace {

// Two declaration spellings. kDecl1 is used by the workbook, relationship and content type parts;
// kDecl2 by the styles, worksheet and shared strings parts.
constexpr std::string_view kDecl1 = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view kDecl2 = R"(<?xml version="1.0" encoding="utf-8"?>)";
// Namespaces: the main spreadsheet namespace, the relationships namespace (prefix r, and the base
// of every relationship Type), the package relationships namespace of the .rels parts, and the one
// used by [Content_Types].xml.
constexpr std::string_view kNsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kNsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kNsContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";

/// Decimals of widths and heights ("0.########") and of cell numbers ("0.###############").
constexpr int kSizeDecimals = 8;
constexpr int kValueDecimals = 15;

/// The highest row height a spreadsheet program accepts, in points.
constexpr double kMaxRowHeightPt = 409.0;
/// The grid of a sheet: merges are kept inside it.
constexpr long kMaxCol = 16383;
// Zero-based last indices: column 16383 and row 1048575 are the last cells. PrepareRow clamps
// merges to them, and AppendColumn caches letters only up to kMaxCol.
constexpr long kMaxRow = 1048575;

/// zlib's usual deflate level.
constexpr int kDeflateLevel = 6;
/// Text is handed to the compression in pieces of about this size.
constexpr std::size_t kPieceSize = 256 * 1024;

/// A piece of text escaped on output.
struct Esc {
  // A view, not a copy: the text must stay alive until the Line call that receives it returns.
  std::string_view Text;
};
/// A width or height written with up to eight decimals.
struct Size {
  double Value;
};

/// Writes lines: the indentation level in tabs, the text, CR LF. Open writes and then
/// indents, Close outdents and then writes.
class Lines {
 public:
  // Holds a reference, so out must outlive the Lines object. Indentation starts at level 0.
  explicit Lines(std::string& out) : FOut(out) {}
  ~Lines() = default;

  template <typename... Parts>
  void Line(const Parts&... parts) {
    // The parts are appended left to right by the fold below, each through the Put overload that
    // matches its type.
    FOut.append(static_cast<std::size_t>(FLevel), '\t');
    (Put(parts), ...);
    FOut += "\r\n";
  }
  template <typename... Parts>
  void Open(const Parts&... parts) {
    Line(parts...);
    ++FLevel;
  }
  template <typename... Parts>
  void Close(const Parts&... parts) {
    // Outdenting before writing puts a closing tag at the same indentation as its opening tag.
    --FLevel;
    Line(parts...);
  }
  void SetLevel(int level) { FLevel = level; }

 private:
  // Takes string literals, std::string and string_view parts.
  void Put(std::string_view s) { FOut += s; }
  template <std::integral T>
  void Put(T v) {
    // Every integral part, including bool and char, is widened to int64 and written as a decimal
    // number.
    AppendInt(FOut, static_cast<std::int64_t>(v));
  }
  void Put(Esc e) { AppendEscaped(FOut, e.Text); }
  void Put(Size s) { AppendNumber(FOut, s.Value, kSizeDecimals); }

  std::string& FOut;
  int FLevel = 0;
};

constexpr std::string_view BorderStyleWord(TLmExcelBorderStyle s) {
  constexpr std::string_view kWords[] = {"none", "hair", "dotted", "dashDotDot", "dashDot",
                                         "dashed", "thin", "mediumDashDotDot", "slantDashDot",
                                         "mediumDashDot", "mediumDashed", "medium", "thick", "double"};
  // The enum value indexes the table, so the table order must follow the enum order, e.g. 6 gives
  // "thin". A value past the end gives "none".
  return s < std::size(kWords) ? kWords[s] : kWords[0];
}

constexpr std::string_view HAlignWord(TLmExcelHAlignment a) {
  constexpr std::string_view kWords[] = {"general", "center", "centerContinuous", "distributed",
                                         "fill", "justify", "left", "right"};
  // Same indexing as BorderStyleWord; a value past the end gives "general".
  return a < std::size(kWords) ? kWords[a] : kWords[0];
}

constexpr std::string_view VAlignWord(TLmExcelVAlignment a) {
  constexpr std::string_view kWords[] = {"bottom", "center", "distributed", "justify", "top"};
  // A value past the end gives "bottom".
  return a < std::size(kWords) ? kWords[a] : kWords[0];
}

constexpr std::string_view OrientationWord(TPageOrientationEx o) {
  switch (o) {
    case poePortrait: return "portrait";
    case poeLandscape: return "landscape";
    // Any other orientation is written as "default".
    default: return "default";
  }
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  // Only A–Z are folded. Every byte of a multi-byte UTF-8 letter is left as it is, so case is
  // ignored only for ASCII letters.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

/// The value of a cell as the text that would show in it (for measuring wrapped text).
std::string CellText(const TLmExcelCell& cell) {
  // Used only to measure wrapped cells. A non-finite number and any value that is not a string,
  // double or bool give empty text, which FitRowHeight measures as one plain line. Booleans give
  // "WAHR" or "FALSCH".
  const TLmExcelValue& v = cell.Value();
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* d = std::get_if<double>(&v)) return std::isfinite(*d) ? xlsx::FormatNumber(*d, kValueDecimals) : "";
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "WAHR" : "FALSCH";
  return {};
}

// 96 pixels per inch to 72 points per inch: 20 px gives 15 pt.
double PixelsToPoints(int px) { return px * 72.0 / 96.0; }

}  // namespace

// ---------------------------------------------------------------------------------------------

XlsxPackageWriter::XlsxPackageWriter(TLmExcelWorkbook& book, bool keepRows)
    : FBook(book), FKeepRows(keepRows), FStrings(std::make_unique<XlsxSharedStrings>()) {
  // The truncation count is reset so that it counts only this writer's shared strings. Styles are
  // renumbered before any row can be streamed, since rows and cells write Style->Index() into
  // their s attributes.
  if (FBook.Sheets.Count() == 0) throw std::logic_error("a workbook needs at least one sheet");
  FBook.FTruncatedTextCount = 0;
  FBook.Styles.Renumber();
}

XlsxPackageWriter::~XlsxPackageWriter() = default;

void XlsxPackageWriter::Progress() {
  // Active only during Save, so rows written by earlier WriteRows calls report nothing. Each row
  // reports twice, which matches the 2 * rows total that Save announces.
  if (!FReportProgress) return;
  ++FProgress;
  if (FBook.OnProgress) FBook.OnProgress(FBook, FProgress);
}

void XlsxPackageWriter::CheckStyle(const TLmExcelStyle* style) const {
  // A null style is accepted and writes no s attribute. A style owned by another workbook is
  // refused, because its Index() would point into another styles part.
  if (style && style->Owner() != &FBook.Styles)
    throw std::logic_error("a cell, row or column range uses a style of another workbook");
}

std::uint32_t XlsxPackageWriter::AddSharedString(std::string_view text) {
  // Text longer than MaxCellTextUnits UTF-16 units is cut. Each cut text counts once in
  // FTruncatedTextCount, and the cut text is what gets stored.
  const std::string_view kept = xlsx::TruncateToUtf16Units(text, xlsx::MaxCellTextUnits);
  if (kept.size() < text.size()) ++FBook.FTruncatedTextCount;
  return FStrings->Add(kept);
}

void XlsxPackageWriter::MakeSheetNames() {
  // Sheet names: the caption or "Tabelle <n>", made acceptable and unique (letter case
  // ignored), since a spreadsheet program refuses a workbook with two equal names.
  FSheetNames.clear();
  std::vector<std::string> taken;
  for (int i = 0; i < FBook.Sheets.Count(); ++i) {
    // Numbering starts at 1: the third sheet without a usable caption falls back to "Tabelle 3".
    const std::string fallback = "Tabelle " + std::to_string(i + 1);
    std::string name = xlsx::SafeSheetName(FBook.Sheets[i].Caption, fallback);
    // Tries suffixes " (2)", " (3)", … until the lower-cased name is free. If SafeSheetName yields
    // "Data" for two sheets, the second becomes "Data (2)".
    for (int k = 2; std::find(taken.begin(), taken.end(), LowerAscii(name)) != taken.end(); ++k) {
      const std::string suffix = " (" + std::to_string(k) + ")";
      // The base is cut to 31 units minus the suffix length, so the suffixed name stays within 31.
      // With " (2)" (4 units), at most 27 units of the base remain.
      name = std::string(xlsx::TruncateToUtf16Units(xlsx::SafeSheetName(FBook.Sheets[i].Caption, fallback),
                                                    31 - suffix.size())) + suffix;
    }
    taken.push_back(LowerAscii(name));
    FSheetNames.push_back(std::move(name));
  }
}

XlsxPackageWriter::SheetOutput& XlsxPackageWriter::Output(int sheetIndex) {
  while (FSheets.size() <= static_cast<std::size_t>(sheetIndex)) FSheets.push_back(std::make_unique<SheetOutput>());
  SheetOutput& out = *FSheets[static_cast<std::size_t>(sheetIndex)];
  // On first use the column range styles are checked, the deflated part is created and the merge
  // list is cleared. The sheet head then goes into Pending before any row, so the part always
  // begins with it.
  if (!out.Data) {
    // The sheet's own properties (views, column ranges) go first, with its first rows.
    TLmExcelSheet& sheet = FBook.Sheets[sheetIndex];
    for (const auto& group : sheet.ColGroups) CheckStyle(group.Style);
    out.Data = std::make_unique<DeflatedTempFile>(kDeflateLevel);
    sheet.FMergeCells.clear();
    AppendSheetHead(out.Pending, sheet);
  }
  return out;
}

void XlsxPackageWriter::WriteRows(int sheetIndex, std::int64_t beforeRow) {
  // A previous exception left FBusy true. The sheet part may end in the middle of a row, so no
  // further writing is allowed.
  if (FBusy) throw std::logic_error("an earlier failure left the worksheet incomplete");
  FBusy = true;
  // Every lower sheet is closed first, so sheets are written in increasing order. Once sheet 2
  // receives rows, sheets 0 and 1 accept none.
  for (int i = 0; i < sheetIndex; ++i) CloseSheet(i);
  WriteSheetRows(sheetIndex, beforeRow);
  FBusy = false;
}

void XlsxPackageWriter::WriteSheetRows(int sheetIndex, std::int64_t beforeRow) {
  SheetOutput& out = Output(sheetIndex);
  // A closed sheet ignores further rows.
  if (out.Closed) return;
  TLmExcelSheet& sheet = FBook.Sheets[sheetIndex];
  auto& rows = sheet.FRows;
  if (FKeepRows) {
    // Rows are visited in ascending index and stop at the first index not below beforeRow. With
    // FKeepRows they stay in the sheet after writing.
    for (auto it = rows.begin(); it != rows.end() && it->first < beforeRow; ++it) WriteRow(out, sheet, it->second);
  } else {
    // Rows merged areas reach into are created below the current row (never above it), so
    // the iteration may go on past them; a written row is freed.
    for (auto it = rows.begin(); it != rows.end() && it->first < beforeRow; it = rows.erase(it)) {
      WriteRow(out, sheet, it->second);
      // Records the next index not yet written: after row 41, FWrittenRows is 42.
      sheet.FWrittenRows = it->first + 1;
    }
  }
}

void XlsxPackageWriter::CloseSheet(int sheetIndex) {
  SheetOutput& out = Output(sheetIndex);
  if (out.Closed) return;
  // The largest bound writes every row that is left.
  WriteSheetRows(sheetIndex, std::numeric_limits<std::int64_t>::max());
  TLmExcelSheet& sheet = FBook.Sheets[sheetIndex];
  AppendSheetTail(out.Pending, sheet);
  // The head (if no row was flushed), the remaining rows and the tail reach the part here. Finish
  // completes its deflate stream.
  out.Data->Append(out.Pending);
  out.Data->Finish();
  // The merge tracking is released, since no more rows will be checked against it.
  out.Active.clear();
  out.Active.shrink_to_fit();
  out.Closed = true;
  // Only in streaming mode is the sheet itself marked closed.
  if (!FKeepRows) sheet.FClosed = true;
}

void XlsxPackageWriter::WriteRow(SheetOutput& out, TLmExcelSheet& sheet, TLmExcelRow& row) {
  PrepareRow(out, sheet, row);
  // The first of the two progress steps per row comes after preparing, the second after the row
  // text is appended.
  Progress();
  AppendRow(out.Pending, row);
  // Pending is handed to the part once it reaches kPieceSize, which keeps the buffered text near
  // 256 KiB.
  if (out.Pending.size() >= kPieceSize) out.Data->Append(out.Pending);
  Progress();
}

void XlsxPackageWriter::PrepareRow(SheetOutput& out, TLmExcelSheet& sheet, TLmExcelRow& row) {
  const long y = row.FIndex;
  CheckStyle(row.Style);
  std::vector<Area>& active = out.Active;
  // Areas whose last row lies above this row can contain no more cells, so they are dropped.
  std::erase_if(active, [y](const Area& a) { return a.R1 < y; });
  for (auto& [col, cell] : row.FCells) {
    const long x = col;
    CheckStyle(cell.Style);
    if (cell.FValueType == evtString) {
      if (const auto* text = std::get_if<std::string>(&cell.FValue))
        cell.FSharedIndex = AddSharedString(*text);
    }
    if (cell.ColSpan < 2 && cell.RowSpan < 2) continue;
    // A cell inside a merged area starts no merge of its own.
    if (std::any_of(active.begin(), active.end(), [&](const Area& a) { return a.Contains(x, y); })) continue;
    // Clamped to the last column, unless the cell already lies beyond it. With x = 16380 and
    // ColSpan 10, lastCol is 16383. With x = 16390, lastCol stays 16390.
    const long lastCol = cell.ColSpan >= 2 ? std::min<long>(x + cell.ColSpan - 1, std::max<long>(kMaxCol, x)) : x;
    const long lastRow = cell.RowSpan >= 2 ? std::min<long>(y + cell.RowSpan - 1, std::max<long>(kMaxRow, y)) : y;
    // A span that clamping reduced to the cell itself makes no merge.
    if (lastCol == x && lastRow == y) continue;
    const Area area{x, y, lastCol, lastRow};
    // Overlapping merged areas make a workbook unreadable: the later one is not merged.
    if (std::any_of(active.begin(), active.end(), [&](const Area& a) { return a.Overlaps(area); }))
      continue;
    active.push_back(area);
    // The reference spans from the origin to the clamped corner. The list is written by
    // AppendSheetTail when the sheet closes.
    sheet.FMergeCells.push_back(xlsx::CellReference(col, row.FIndex) + ":" +
                                xlsx::CellReference(static_cast<int>(lastCol), static_cast<int>(lastRow)));
    // The other cells of the area carry the origin's style (borders and fill across the
    // whole area) and no value: a spreadsheet program keeps only the origin's value.
    for (long r = y; r <= lastRow; ++r) {
      for (long c = x; c <= lastCol; ++c) {
        if (r == y && c == x) continue;
        TLmExcelCell& filler = sheet.GetCell(static_cast<int>(c), static_cast<int>(r));
        filler.Style = cell.Style;
        filler.FValue = std::monostate{};
        // Number type with no value makes AppendRow write a self-closing cell that carries only
        // the style.
        filler.FValueType = evtNumber;
      }
    }
  }
  // Measured after the fillers are added, so fillers in this row count as plain lines in their
  // style.
  if (row.AutoHeight) FitRowHeight(sheet, row);
}

double XlsxPackageWriter::PlainLineHeightPt(const TLmExcelStyle& style) {
  // Cached by style index. An entry of -1 means not yet measured, so each style's font is measured
  // once per writer.
  const auto index = static_cast<std::size_t>(style.Index());
  if (index >= FPlainHeightPt.size()) FPlainHeightPt.resize(index + 1, -1.0);
  double& cached = FPlainHeightPt[index];
  if (cached < 0) {
    const int px = FBook.Metrics().LineHeight(TLmExcelWorkbook::FontChoiceOf(style));
    // Scaled by the same 1.13 as wrapped text. A 20 px line gives 15 pt, then 16.95 pt.
    cached = PixelsToPoints(px) * 1.13;
  }
  return cached;
}

void XlsxPackageWriter::FitRowHeight(const TLmExcelSheet& sheet, TLmExcelRow& row) {
  double height = 0;
  bool measured = false;
  // Cells without a style are measured with style 0. With no styles at all they are skipped.
  const TLmExcelStyle* fallback = FBook.Styles.Count() > 0 ? &FBook.Styles[0] : nullptr;
  for (const auto& [x, cell] : row.FCells) {
    const long col = x;
    const TLmExcelStyle* style = cell.Style ? cell.Style : fallback;
    if (!style) continue;
    measured = true;
    const std::string text = style->WordWrap ? CellText(cell) : std::string();
    double h;
    if (!style->WordWrap || text.empty()) {
      h = PlainLineHeightPt(*style);
    } else {
      // The width of the columns the cell spans, each from the last range that holds it.
      double widthCW = 0;
      const long span = std::max(cell.ColSpan, 1);
      // The loop runs over one-based column numbers, as used by ColMin and LastCol. A cell at
      // column 0 with ColSpan 2 sums the widths of columns 1 and 2.
      for (long c = col + 1; c <= col + span; ++c) {
        double w = sheet.DefColWidthChars;
        // Ranges are searched from the last one, so a later range that covers the column wins over
        // an earlier one.
        for (auto it = sheet.ColGroups.rbegin(); it != sheet.ColGroups.rend(); ++it) {
          if (c >= it->ColMin && c <= it->LastCol()) {
            if (it->WidthCW > -1) w = it->WidthCW;  // a range without width shows the default
            break;
          }
        }
        widthCW += w;
      }
      const int px = FBook.Metrics().WrappedTextHeight(TLmExcelWorkbook::FontChoiceOf(*style), text,
                                                       FBook.CwToPx(widthCW));
      h = PixelsToPoints(px) * 1.13;
    }
    height = std::max(height, h);
  }
  // A row with nothing measured keeps the sheet's default height rather than height 0,
  // which would hide it.
  row.HeightPt = measured ? std::min(height, kMaxRowHeightPt) : -1.0;
}

// ---------------------------------------------------------------------------------------------
// Parts

std::string XlsxPackageWriter::WorkbookPart() const {
  std::string out;
  Lines w(out);
  w.Line(kDecl1);
  w.Open("<workbook xmlns=\"", kNsMain, "\" xmlns:r=\"", kNsRel, "\">");
  w.Line("<workbookPr date1904=\"0\"/>");
  w.Open("<bookViews>");
  const int sheets = FBook.Sheets.Count();
  // Clamped to the sheets present: ActiveSheetIdx 5 with 3 sheets gives 2, and -1 gives 0.
  const int active = std::clamp(FBook.ActiveSheetIdx, 0, std::max(sheets - 1, 0));
  w.Line("<workbookView activeTab=\"", active,
         "\" showHorizontalScroll=\"1\" showVerticalScroll=\"1\" showSheetTabs=\"1\"/>");
  w.Close("</bookViews>");
  w.Open("<sheets>");
  // sheetId and rIdN are both one-based. Sheet N must match "rIdN" in WorkbookRelsPart.
  for (int n = 1; n <= sheets; ++n)
    w.Line("<sheet name=\"", Esc{FSheetNames[static_cast<std::size_t>(n - 1)]}, "\" sheetId=\"", n,
           "\" r:id=\"rId", n, "\"/>");
  w.Close("</sheets>");
  // The element is written even when no sheet has print titles.
  w.Open("<definedNames>");
  for (int i = 0; i < sheets; ++i) {
    const TLmExcelSheet& sheet = FBook.Sheets[i];
    // Both row bounds must be positive, otherwise the sheet gets no print titles.
    if (sheet.PrintTileRowStart <= 0 || sheet.PrintTileRowEnd <= 0) continue;
    // Inside the quoted sheet name of a reference an apostrophe is doubled.
    std::string quoted;
    for (char c : FSheetNames[static_cast<std::size_t>(i)]) {
      quoted += c;
      if (c == '\'') quoted += c;
    }
    std::string name;
    AppendEscaped(name, quoted);
    std::string apos;
    // Apostrophes left after escaping are spelled as &apos;. For sheet "Q1" with rows 1 to 2 the
    // text is &apos;Q1&apos;!$1:$2. localSheetId is the zero-based sheet position.
    for (char c : name) {
      if (c == '\'') apos += "&apos;";
      else apos += c;
    }
    w.Line("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"", i, "\">&apos;", apos,
           "&apos;!$", sheet.PrintTileRowStart, ":$", sheet.PrintTileRowEnd, "</definedName>");
  }
  w.Close("</definedNames>");
  w.Line("<calcPr refMode=\"A1\"/>");
  w.Close("</workbook>");
  return out;
}

std::string XlsxPackageWriter::StylesPart() const {
  const TLmExcelStyles& styles = FBook.Styles;
  const int n = styles.Count();
  // Fills and borders start with two entries from a default style, so style i uses fillId and
  // borderId i + 2, while fontId and the xf index are i itself. The xf index is what s attributes
  // refer to.
  const TLmExcelStyle plain;  // supplies the two leading fills and borders

  std::string out;
  Lines w(out);
  w.Line(kDecl2);
  w.Open("<styleSheet xmlns=\"", kNsMain, "\">");

  const auto& masks = styles.UserNumFormats();
  w.Open("<numFmts count=\"", static_cast<int>(masks.size()), "\">");
  // Each user mask is listed with its own id, the same id NumFmtUserId gives the styles that use
  // it.
  for (const auto& [mask, id] : masks) w.Line("<numFmt numFmtId=\"", id, "\" formatCode=\"", Esc{mask}, "\" />");
  w.Close("</numFmts>");

  w.Open("<fonts count=\"", n, "\">");
  for (int i = 0; i < n; ++i) {
    const TLmExcelFont& f = styles[i].Font;
    w.Open("<font>");
    w.Line("<sz val=\"", f.Size, "\" />");
    if (f.Bold) w.Line("<b/>");
    if (f.Italic) w.Line("<i/>");
    if (f.Underline) w.Line("<u/>");
    if (f.StrikeOut) w.Line("<strike/>");
    w.Line("<name val=\"", Esc{f.Name}, "\" /> ");
    w.Line("<color rgb=\"FF", xlsx::ColorHex(f.Color), "\" /> ");
    w.Close("</font>");
  }
  w.Close("</fonts>");

  auto fill = [&](const TLmExcelStyle& s) {
    w.Open("<fill>");
    // A style without background gets a pattern of type none instead of a solid fill.
    if (s.BackgroundColor == ExcelColorNone) {
      w.Line("<patternFill patternType=\"none\">");
    } else {
      w.Line("<patternFill patternType=\"solid\">");
      w.Line("<fgColor rgb=\"FF", xlsx::ColorHex(s.BackgroundColor), "\" />");
    }
    w.Line("</patternFill>");
    w.Close("</fill>");
  };
  w.Open("<fills count=\"", n + 2, "\">");
  fill(plain);
  fill(plain);
  for (int i = 0; i < n; ++i) fill(styles[i]);
  w.Close("</fills>");

  auto border = [&](const TLmExcelStyle& s) {
    w.Open("<border>");
    const std::pair<std::string_view, const TLmExcelBorder*> sides[] = {
        {"left", &s.Border.Left}, {"right", &s.Border.Right}, {"top", &s.Border.Top}, {"bottom", &s.Border.Bottom}};
    for (const auto& [word, side] : sides) {
      w.Open("<", word, " style=\"", BorderStyleWord(side->Style), "\">");
      w.Line("<color rgb=\"FF", xlsx::ColorHex(side->Color), "\" />");
      w.Close("</", word, ">");
    }
    w.Close("</border>");
  };
  w.Open("<borders count=\"", n + 2, "\">");
  border(plain);
  border(plain);
  for (int i = 0; i < n; ++i) border(styles[i]);
  w.Close("</borders>");

  w.Open("<cellStyleXfs count=\"1\">");
  // One base format record, which the per-style records below refer to as it stands.
  w.Line("<xf borderId=\"0\" fillId=\"0\" fontId=\"0\" numFmtId=\"0\" />");
  w.Close("</cellStyleXfs>");

  w.Open("<cellXfs count=\"", n, "\">");
  for (int i = 0; i < n; ++i) {
    const TLmExcelStyle& s = styles[i];
    // User formats use their id from numFmts; built-in formats are mapped to their fixed id.
    const int numFmtId = s.NumFmt == nfUser ? s.NumFmtUserId() : ExcelNumFmtToID(s.NumFmt);
    // Whether the alignment applies is a property of the format record; the alignment
    // element itself carries only the alignment.
    const bool aligned = s.HAlignmentUse || s.VAlignmentUse || s.WordWrap;
    w.Open("<xf fontId=\"", i, "\" fillId=\"", i + 2, "\" borderId=\"", i + 2, "\" numFmtId=\"", numFmtId,
           aligned ? "\" applyAlignment=\"1\">" : "\">");
    std::string attrs;
    if (s.HAlignmentUse) attrs += " horizontal=\"" + std::string(HAlignWord(s.HAlignment)) + "\"";
    if (s.VAlignmentUse) attrs += " vertical=\"" + std::string(VAlignWord(s.VAlignment)) + "\"";
    if (s.WordWrap) attrs += " wrapText=\"1\"";
    // The alignment element is always written, even with no attributes.
    w.Line("<alignment", attrs, " />");
    w.Close("</xf>");
  }
  w.Close("</cellXfs>");
  w.Close("</styleSheet>");
  return out;
}

void XlsxPackageWriter::AppendSheetHead(std::string& out, const TLmExcelSheet& sheet) const {
  Lines w(out);
  w.Line(kDecl2);
  w.Open("<worksheet xmlns:r=\"", kNsRel, "\" xmlns=\"", kNsMain, "\">");
  w.Open("<sheetViews>");
  w.Open("<sheetView workbookViewId=\"0\" tabSelected=\"", sheet.TabSelected ? "true" : "false",
         "\" showZeros=\"true\" showFormulas=\"false\" showGridLines=\"true\" showRowColHeaders=\"true\">");
  if (!sheet.ActiveCell.empty())
    w.Line("<selection sqref=\"", Esc{sheet.ActiveCell}, "\" activeCell=\"", Esc{sheet.ActiveCell}, "\" />");
  w.Close("</sheetView>");
  w.Close("</sheetViews>");

  std::string format = "<sheetFormatPr ";
  // A positive DefColWidth is written as defaultColWidth. Otherwise the whole-character width goes
  // into baseColWidth.
  if (sheet.DefColWidth > 0) {
    format += " defaultColWidth=\"";
    AppendNumber(format, sheet.DefColWidth, kSizeDecimals);
  } else {
    format += " baseColWidth=\"";
    AppendInt(format, sheet.DefColWidthChars);
  }
  format += "\" customHeight=\"";
  format += sheet.RowsHaveCustomHeight ? "true" : "false";
  format += "\" defaultRowHeight=\"";
  AppendNumber(format, sheet.DefRowHeightPt, kSizeDecimals);
  format += "\" />";
  w.Line(format);

  if (!sheet.ColGroups.empty()) {
    w.Open("<cols>");
    for (const auto& g : sheet.ColGroups) {
      std::string line = "<col min=\"";
      AppendInt(line, g.ColMin);
      line += "\" max=\"";
      AppendInt(line, g.LastCol());
      line += '"';
      // Best fit takes precedence over a set width and writes a fixed width of 3. A range with
      // WidthCW of -1 or less gets no width attribute.
      if (g.BestFitNumbers) {
        line += " width=\"3\" bestFit=\"true\" customWidth=\"true\"";
      } else if (g.WidthCW > -1) {
        line += " width=\"";
        AppendNumber(line, g.WidthCW, kSizeDecimals);
        line += "\" customWidth=\"true\"";
      }
      if (g.Style) {
        line += " style=\"";
        AppendInt(line, g.Style->Index());
        line += '"';
      }
      line += " />";
      w.Line(line);
    }
    w.Close("</cols>");
  }
  // Opens the rows element. Rows are appended directly after it at two tabs, and AppendSheetTail
  // closes it.
  w.Line("<sheetData>");
}

void XlsxPackageWriter::AppendColumn(std::string& out, int col) {
  // Columns past the grid are spelled each time without caching, so one far-out column does not
  // grow the cache.
  if (col > kMaxCol) {
    out += xlsx::ColumnLetters(col);
    return;
  }
  // The cache grows up to col in one pass: a first request for 27 fills every missing entry up to
  // 27.
  if (FColumnLetters.size() <= static_cast<std::size_t>(col)) {
    const std::size_t from = FColumnLetters.size();
    FColumnLetters.resize(static_cast<std::size_t>(col) + 1);
    for (std::size_t c = from; c < FColumnLetters.size(); ++c)
      FColumnLetters[c] = xlsx::ColumnLetters(static_cast<int>(c));
  }
  out += FColumnLetters[static_cast<std::size_t>(col)];
}

void XlsxPackageWriter::AppendRow(std::string& out, const TLmExcelRow& row) {
  // Row indices are zero-based and row numbers one-based: index 0 is row 1. The int64 keeps the
  // addition from overflowing.
  const std::int64_t rowNumber = std::int64_t{row.FIndex} + 1;
  out += "\t\t<row r=\"";
  AppendInt(out, rowNumber);
  out += '"';
  if (row.HeightPt > -1) {
    out += " customHeight=\"true\" ht=\"";
    AppendNumber(out, row.HeightPt, kSizeDecimals);
    out += '"';
  }
  // customFormat is written on every row, with or without a row style.
  out += " customFormat=\"true\"";
  if (row.Style) {
    out += " s=\"";
    AppendInt(out, row.Style->Index());
    out += '"';
  }
  out += ">\r\n";

  for (const auto& [col, cell] : row.FCells) {
    out += "\t\t\t<c r=\"";
    AppendColumn(out, col);
    AppendInt(out, rowNumber);
    out += '"';
    if (cell.Style) {
      out += " s=\"";
      AppendInt(out, cell.Style->Index());
      out += '"';
    }
    // Numbers need no t attribute. Booleans use "b", and strings use "s" with the shared string
    // index as value.
    if (cell.FValueType == evtBoolean) out += " t=\"b\"";
    else if (cell.FValueType == evtString) out += " t=\"s\"";

    const std::size_t before = out.size();
    out += ">\r\n\t\t\t\t<v>";
    const std::size_t valueStart = out.size();
    switch (cell.FValueType) {
      case evtString:
        if (std::holds_alternative<std::string>(cell.FValue)) AppendInt(out, cell.FSharedIndex);
        break;
      case evtBoolean:
        if (const auto* b = std::get_if<bool>(&cell.FValue)) out += *b ? '1' : '0';
        break;
      case evtNumber:
        // Not-a-number and infinities have no spelling in a cell: such a cell stays empty.
        if (const auto* d = std::get_if<double>(&cell.FValue); d && std::isfinite(*d))
          AppendNumber(out, *d, kValueDecimals);
        break;
    }
    // No value was written, so everything from the tag's closing > is cut back and the cell
    // becomes self-closing, e.g. a merge filler becomes <c r="D6" s="3" />.
    if (out.size() == valueStart) {
      out.resize(before);
      out += " />\r\n";
    } else {
      out += "</v>\r\n\t\t\t</c>\r\n";
    }
  }
  out += "\t\t</row>\r\n";
}

void XlsxPackageWriter::AppendSheetTail(std::string& out, const TLmExcelSheet& sheet) const {
  Lines w(out);
  // Level 2 is the level of the rows, so Close writes </sheetData> at level 1 like its opening
  // tag, the following elements stay at level 1, and </worksheet> ends at level 0.
  w.SetLevel(2);
  w.Close("</sheetData>");
  const auto& merges = sheet.MergeCells();
  if (!merges.empty()) {
    w.Open("<mergeCells>");
    for (const auto& ref : merges) w.Line("<mergeCell ref=\"", ref, "\" />");
    w.Close("</mergeCells>");
  }
  // fitToHeight and fitToWidth of 0 are written on every sheet.
  w.Line("<pageSetup orientation=\"", OrientationWord(sheet.PageOrientation),
         "\" fitToHeight=\"0\" fitToWidth=\"0\" />");
  w.Close("</worksheet>");
}

std::string XlsxPackageWriter::SheetRelsPart() const {
  std::string out;
  Lines w(out);
  w.Line(kDecl1);
  // Every worksheet gets the same empty relationship list.
  w.Line("<Relationships xmlns=\"", kNsPkgRel, "\"/>");
  return out;
}

std::string XlsxPackageWriter::WorkbookRelsPart() const {
  const int n = FBook.Sheets.Count();
  std::string out;
  Lines w(out);
  w.Line(kDecl1);
  w.Open("<Relationships xmlns=\"", kNsPkgRel, "\">");
  // Sheets take rId1..n, styles n + 1 and shared strings n + 2: with 3 sheets, styles is rId4 and
  // shared strings rId5.
  for (int i = 1; i <= n; ++i)
    w.Line("<Relationship Id=\"rId", i, "\" Type=\"", kNsRel, "/worksheet\" Target=\"worksheets/sheet", i, ".xml\"/>");
  w.Line("<Relationship Id=\"rId", n + 1, "\" Type=\"", kNsRel, "/styles\" Target=\"styles.xml\"/>");
  w.Line("<Relationship Id=\"rId", n + 2, "\" Type=\"", kNsRel, "/sharedStrings\" Target=\"sharedStrings.xml\"/>");
  w.Close("</Relationships>");
  return out;
}

std::string XlsxPackageWriter::ContentTypesPart() const {
  std::string out;
  Lines w(out);
  w.Line(kDecl1);
  w.Line("<Types xmlns=\"", kNsContentTypes, "\">");
  // Each part gets an override with its own content type. The Defaults cover the .rels parts and
  // any other xml.
  w.Line("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>");
  w.Line("<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
  w.Line("<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
  for (int i = 1; i <= FBook.Sheets.Count(); ++i)
    w.Line("<Override PartName=\"/xl/worksheets/sheet", i,
           ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
  w.Line("<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
  w.Line("<Override PartName=\"/xl/sharedStrings.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
  w.Line("</Types>");
  return out;
}

std::string XlsxPackageWriter::RootRelsPart() const {
  std::string out;
  Lines w(out);
  w.Line(kDecl1);
  w.Open("<Relationships xmlns=\"", kNsPkgRel, "\">");
  // The package root points to the workbook part, which the other relationships start from.
  w.Line("<Relationship Id=\"rId1\" Type=\"", kNsRel, "/officeDocument\" Target=\"xl/workbook.xml\"/>");
  w.Close("</Relationships>");
  return out;
}

void XlsxPackageWriter::WriteSharedStringsPart(DeflatedTempFile& part) const {
  // Must run after every sheet is closed, because preparing rows adds shared strings, and the
  // position in the list is the index written into the cells.
  std::string piece;
  Lines lines(piece);
  lines.Line(kDecl2);
  lines.Line("<sst xmlns=\"", kNsMain, "\">");
  const XlsxSharedStrings& strings = *FStrings;
  for (std::size_t i = 0; i < strings.Count(); ++i) {
    piece += "\t<si>\r\n\t\t<t>";
    xlsx::AppendSharedStringText(piece, strings[i]);
    piece += "</t>\r\n\t</si>\r\n";
    // Flushed in pieces of about kPieceSize, like the sheet rows.
    if (piece.size() >= kPieceSize) part.Append(piece);
  }
  lines.Line("</sst>");
  part.Append(piece);
  part.Finish();
}

// ---------------------------------------------------------------------------------------------

void XlsxPackageWriter::Save(const std::string& fileName) {
  const int sheets = FBook.Sheets.Count();
  if (sheets == 0) throw std::logic_error("a workbook needs at least one sheet");
  // Renumbered again before the styles part and the remaining rows are written.
  FBook.Styles.Renumber();
  MakeSheetNames();

  std::int64_t rows = 0;
  for (int i = 0; i < sheets; ++i) {
    const bool closed = static_cast<std::size_t>(i) < FSheets.size() && FSheets[static_cast<std::size_t>(i)]->Closed;
    // Only sheets not yet closed count, since closed sheets write no more rows. Two open sheets
    // with 100 and 50 rows give 150 rows, announced as 300 steps.
    if (!closed) rows += FBook.Sheets[i].RowCount();
  }
  // Checked before any progress event fires, so a writer left busy by a failure reports nothing.
  if (FBusy) throw std::logic_error("an earlier failure left the worksheet incomplete");
  FReportProgress = FBook.OnProgressStart || FBook.OnProgress;
  FProgress = 0;
  if (FBook.OnProgressStart) FBook.OnProgressStart(FBook, 2 * rows);

  FBusy = true;
  // An exception here leaves FBusy true, so the writer refuses every later call.
  for (int i = 0; i < sheets; ++i) CloseSheet(i);
  FBusy = false;
  FReportProgress = false;

  // Written only now, when closing the sheets has added every string.
  DeflatedTempFile sharedStrings(kDeflateLevel);
  WriteSharedStringsPart(sharedStrings);

  // Names use backslashes, which the archive turns into "/". The deflated parts are copied as they
  // are and stay alive until Commit below. Nothing reaches fileName unless Commit completes.
  TLmZipFile zip(fileName);
  // zlib's usual level: the archive library would otherwise use its strongest (and by far
  // slowest) level, for a few per cent less size.
  zip.SetCompressionLevel(kDeflateLevel);
  zip.AddText("xl\\workbook.xml", WorkbookPart());
  zip.AddText("xl\\styles.xml", StylesPart());
  for (int i = 0; i < sheets; ++i) {
    const std::string n = std::to_string(i + 1);
    zip.AddDeflated("xl\\worksheets\\sheet" + n + ".xml", *FSheets[static_cast<std::size_t>(i)]->Data);
    zip.AddText("xl\\worksheets\\_rels\\sheet" + n + ".xml.rels", SheetRelsPart());
  }
  zip.AddText("xl\\_rels\\workbook.xml.rels", WorkbookRelsPart());
  zip.AddText("[Content_Types].xml", ContentTypesPart());
  zip.AddText("_rels\\.rels", RootRelsPart());
  zip.AddDeflated("xl\\sharedStrings.xml", sharedStrings);
  zip.Commit();
}

}  // namespace lw
